/*
 * Plays the opening on a hand-moved clock and a made-up screen, and checks what the director
 * shows, calls back and logs at each step. Each test builds its own stage, brings it to a phase
 * with ask() or toAura(), then answers, clicks or drags and moves the clock just short of a step
 * and just past it. Nothing waits in real time, so the times in the tests are sums of clock
 * advances counted from the last start, answer or click. Panel frames are in screen space with y
 * up, while view space has y down, and the tests convert between the two by hand.
 */
#include "scenes/OpeningDirector.h"

#include "TestSupport.h"
#include "guidance/DevaQuestion.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "scenes/OpeningStage.h"
#include "scenes/PollLog.h"
#include "scenes/StreetScene.h"
#include "scenes/WaveBackdrop.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

// A 1512 × 982 screen with a menu bar of 37 points and a dock of 25.
const ScreenSpace::Screen kScreen{QRectF(0, 0, 1512, 982), QRectF(0, 25, 1512, 920)};

// One director with all that it borrows. The members are declared in order of need: the
// environment holds bare pointers to clock, screens and defaults, so these stand before the
// director and outlive it.
struct Stage {
    // Gives each stage a defaults file of its own, so the log entries of one test do not reach the
    // next.
    QTemporaryDir dir;
    ManualClock clock;
    ScreenSpace screens{{kScreen}};
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<OpeningDirector> director;
    QStringList calls;
    // The rect handed over with the last yes; stays null until then.
    QRectF yesRect;

    Stage() {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("test.defaults")));
        OpeningEnvironment env;
        env.screens = &screens;
        env.clock = &clock;
        env.defaults = defaults.get();
        // Both kinds of callback write into the one list, so a test can check their order as well
        // as their number.
        director = std::make_unique<OpeningDirector>(
            [this](const QRectF& r) {
                calls << QStringLiteral("yes");
                yesRect = r;
            },
            env);
        director->onSettled = [this] { calls << QStringLiteral("settled"); };
        director->onQuit = [this] { calls << QStringLiteral("quit"); };
    }
    // The callbacks write to calls and yesRect, which are declared after the director and would be
    // destroyed before it. Resetting it here first keeps them alive for as long as it can call.
    ~Stage() { director.reset(); }

    OpeningDirector& d() { return *director; }
    FloatingPanel* sea() { return d().seaPanel(); }
    FloatingPanel* question() { return d().questionPanel(); }
    FloatingPanel* aura() { return d().auraPanel(); }
    QRectF frame(QWidget* w) const { return screens.frameOf(w); }
    // Built from the sea panel's frame and not from the screen, so the sea must have been placed
    // by a start before this is asked for its times.
    StreetGeo street() const {
        const QRectF s = screens.frameOf(director->seaPanel());
        return StreetGeo{s.width(), s.height()};
    }
    // Plays up to the question.
    void ask(bool reduce = false) {
        QVERIFY(d().start(reduce));
        // With reduced motion the question is there within 0.3 s; otherwise it comes at askAt. The
        // extra time leaves the reduced question fully shown.
        clock.advance(reduce ? 0.3 : SeaFrame::askAt);
        QCOMPARE(d().phase(), OpeningDirector::Phase::asking);
    }
    // Up to the orb at rest on the desktop and the rider gone.
    void toAura() {
        ask();
        d().answer(false);
        // Exit time counts from the answer, so the clock must not move between the two lines. The
        // extra 0.01 s puts it just past the step.
        clock.advance(street().exitTime() + 0.01);
        QCOMPARE(d().phase(), OpeningDirector::Phase::aura);
    }
    // All log entries in their order, each without its first space-separated field: "x otwarcie
    // tak" becomes "otwarcie tak".
    QStringList lastWords() const {
        QStringList words;
        for (const QString& e : PollLog::entries(*defaults))
            words << e.section(QLatin1Char(' '), 1);
        return words;
    }
    // Whether the question shown is the repeated one, read from the view inside the panel's
    // hosting view. It is false as well when either cast finds another kind of view.
    bool questionAgain() {
        auto* host = qobject_cast<FirstClickHostingView*>(question()->contentView());
        auto* view = host ? qobject_cast<DevaQuestionView*>(host->rootView()) : nullptr;
        return view && view->again();
    }
};

using Phase = OpeningDirector::Phase;

} // namespace

class TestOpeningDirector : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void playsToTheQuestionAndIgnoresCallsOutOfPhase() {
        Stage s;
        QCOMPARE(s.d().phase(), Phase::idle);
        QVERIFY(!s.d().active());
        // Nothing but start does anything while idle.
        s.d().answer(true);
        s.d().auraClicked();
        s.d().minimizeAura();
        QVERIFY(!s.d().restoreAura());
        QCOMPARE(s.d().phase(), Phase::idle);
        QVERIFY(s.calls.isEmpty());

        QVERIFY(s.d().start(false));
        QCOMPARE(s.d().phase(), Phase::playing);
        QVERIFY(s.d().active());
        QVERIFY(s.sea()->isVisible());
        QVERIFY(s.sea()->passesClicks());
        // A point short of the screen's top edge, so what comes above it stays clickable.
        QCOMPARE(s.frame(s.sea()), QRectF(0, 0, 1512, 981));
        const double started = s.d().state().start();

        s.clock.advance(1);
        QVERIFY(!s.d().start(false)); // a second start while playing changes nothing
        QCOMPARE(s.d().state().start(), started);
        // Together with the second before, this stands at askAt - 0.01; the next advance goes to
        // askAt + 0.01, so the question must come between the two.
        s.clock.advance(SeaFrame::askAt - 1 - 0.01);
        QCOMPARE(s.d().phase(), Phase::playing);
        QVERIFY(!s.question()->isVisible());
        s.clock.advance(0.02);
        QCOMPARE(s.d().phase(), Phase::asking);
        QVERIFY(s.question()->isVisible());
        QVERIFY(!s.questionAgain());
        // The question fades in; 0.21 s after its step it must be fully opaque.
        s.clock.advance(0.2);
        QCOMPARE(s.question()->windowOpacity(), 1.0);
        QVERIFY(!s.d().start(false)); // nor while asking

        s.d().answer(true);
        QCOMPARE(s.d().phase(), Phase::transitioning);
        s.d().answer(false); // a second answer is ignored
        QCOMPARE(s.d().phase(), Phase::transitioning);
        // One entry only: the ignored second answer must not be logged either.
        QCOMPARE(s.lastWords(), QStringList{QStringLiteral("otwarcie tak")});
        QVERIFY(!s.question()->isVisible());
    }

    void theQuestionStandsOverTheRidersHead_data() {
        QTest::addColumn<bool>("street");
        QTest::newRow("over the sea") << false;
        QTest::newRow("on the street, after the ollie") << true;
    }
    void theQuestionStandsOverTheRidersHead() {
        QFETCH(bool, street);
        Stage s;
        if (street) {
            s.toAura();
            s.d().auraClicked();
            s.clock.advance(StreetGeo::backPeak + 0.01);
            QCOMPARE(s.d().phase(), Phase::asking);
            QVERIFY(s.questionAgain());
        } else {
            s.ask();
        }
        const QRectF sea = s.frame(s.sea());
        // Measured down from the sea's top edge. On the street the head is 330 points above the
        // bottom edge: 981 - 330 = 651.
        const double riderTop = street ? sea.height() - 330 : SeaFrame::riderTop(sea.width(), sea.height());
        const QRectF q = s.frame(s.question());
        // Windows stand on whole points.
        QVERIFY(std::abs(q.center().x() - sea.center().x()) <= 1);
        // Its bottom edge 6 points above the head (sea view space is y down).
        QVERIFY(std::abs(q.top() - (sea.bottom() - riderTop + 6)) <= 1);
        // Leaves at least 30 points under the sea's upper edge: no higher than 951 here.
        QVERIFY(q.bottom() <= sea.bottom() - 30);
    }

    void reducedMotionYesHandsOverAtOnce() {
        Stage s;
        s.ask(true);
        QCOMPARE(s.question()->windowOpacity(), 1.0); // no fade
        s.d().answer(true);
        // The clock has not moved since the answer, so both callbacks must have come from within
        // answer() itself, yes before settled.
        QCOMPARE(s.calls, (QStringList{QStringLiteral("yes"), QStringLiteral("settled")}));
        QCOMPARE(s.d().phase(), Phase::idle);
        QVERIFY(!s.sea()->isVisible());
        QVERIFY(s.d().morph()->isVisible());
        QCOMPARE(s.yesRect, OpeningDirector::panelRect(kScreen.visibleFrame));
        // Centred in the visible frame, not in the full screen: 25 + (920 - 720) / 2 = 125, and
        // (1512 - 540) / 2 = 486.
        QCOMPARE(s.yesRect, QRectF(486, 125, 540, 720));
    }

    void yesRidesOffWhileTheWaveGrows() {
        Stage s;
        s.ask();
        s.d().answer(true);
        QCOMPARE(s.d().state().mode().kind, StageMode::Kind::seaRide);
        s.clock.advance(0.51);
        QVERIFY(s.d().morph()->isVisible());
        QVERIFY(s.d().morph()->isGrowing());
        QVERIFY(s.d().morph()->passesClicks());
        // The growing wave lies under the sea.
        const auto order = FloatingPanel::levelOrder();
        // The order runs from back to front, so the panel found earlier lies lower.
        QVERIFY(std::find(order.begin(), order.end(), s.d().morph()) <
                std::find(order.begin(), order.end(), s.sea()));
        // Stands at 2.08 s after the answer; yes is due by 2.1 s.
        s.clock.advance(2.1 - 0.51 - 0.02);
        QVERIFY(s.calls.isEmpty());
        QVERIFY(s.d().active());
        s.clock.advance(0.02);
        QCOMPARE(s.calls, QStringList{QStringLiteral("yes")});
        QVERIFY(!s.d().active());
        // Before the sea's fade.
        QCOMPARE(s.sea()->windowOpacity(), 1.0);
        // Now 2.9 s after the answer, in the middle of the sea's fade: opacity has dropped, but
        // settled must wait until the fade is over.
        s.clock.advance(0.4 + 0.4);
        QVERIFY(s.sea()->windowOpacity() < 1);
        QCOMPARE(s.calls, QStringList{QStringLiteral("yes")});
        s.clock.advance(0.45);
        QCOMPARE(s.calls, (QStringList{QStringLiteral("yes"), QStringLiteral("settled")}));
        QVERIFY(!s.sea()->isVisible());
        // The stage is back in its first mode, ready for another start.
        QCOMPARE(s.d().state().mode(), StageMode::sea());
    }

    // A replay during the sea's fade must not be hidden and settled by the old fade.
    void aReplayDuringTheSeaFadeKeepsItsSea() {
        Stage s;
        s.ask();
        s.d().answer(true);
        // The same moment in the fade as in the test above. The director is no longer active by
        // then, which is why the start below is accepted.
        s.clock.advance(2.9);
        QCOMPARE(s.calls, QStringList{QStringLiteral("yes")});
        QVERIFY(s.d().start(false));
        // Reaches 3.9 s after the old answer, past the 3.35 s by which the old fade would have
        // hidden the sea and called settled.
        s.clock.advance(1.0);
        QVERIFY(s.sea()->isVisible());
        QCOMPARE(s.sea()->windowOpacity(), 1.0);
        QCOMPARE(s.calls, QStringList{QStringLiteral("yes")});
        QCOMPARE(s.d().phase(), Phase::playing);
        s.clock.advance(SeaFrame::askAt);
        QCOMPARE(s.d().phase(), Phase::asking);
    }

    void noLeavesTheOrbOnTheDesktop() {
        Stage s;
        s.ask();
        const StreetGeo g = s.street();
        s.d().answer(false);
        QCOMPARE(s.d().phase(), Phase::away);
        QCOMPARE(s.d().state().mode().kind, StageMode::Kind::away);
        QVERIFY(s.d().state().mode().fromHover);
        s.clock.advance(g.auraSettle() - 0.01);
        QVERIFY(!s.aura()->isVisible());
        s.d().auraClicked(); // not yet landed: ignored
        QCOMPARE(s.d().phase(), Phase::away);
        s.clock.advance(0.02);
        QVERIFY(s.aura()->isVisible());
        QVERIFY(s.d().state().auraPlaced());
        // The orb's window takes over from the drawn one, so it must stand where the picture had
        // it, give or take the rounding to whole points.
        const QPointF off = s.frame(s.aura()).topLeft() - OpeningDirector::auraOrigin(s.frame(s.sea()));
        QVERIFY(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1);
        // The orb lands before the rider is gone, so the phase changes only at the exit time.
        QCOMPARE(s.d().phase(), Phase::away);
        s.clock.advance(g.exitTime() - g.auraSettle());
        QCOMPARE(s.d().phase(), Phase::aura);
        QVERIFY(!s.sea()->isVisible());
        QVERIFY(!s.d().active());
        QCOMPARE(s.lastWords(), QStringList{QStringLiteral("otwarcie nie")});
    }

    void anOrbClickWhileHeRidesAwayBringsHimBack() {
        Stage s;
        s.ask();
        const StreetGeo g = s.street();
        s.d().answer(false);
        s.clock.advance(g.auraSettle() + 0.1);
        s.d().auraClicked();
        QCOMPARE(s.d().phase(), Phase::back);
        QCOMPARE(s.d().state().mode().kind, StageMode::Kind::back);
        // The cancelled exit never hides the sea.
        s.clock.advance(g.exitTime());
        QVERIFY(s.sea()->isVisible());
        QVERIFY(!s.aura()->isVisible());
        QCOMPARE(s.d().phase(), Phase::asking);
        QVERIFY(s.questionAgain());
        s.d().answer(true);
        QCOMPARE(s.d().state().mode().kind, StageMode::Kind::streetRide);
        // The first word tells where the question was answered: at the opening, or after a click
        // on the orb.
        QCOMPARE(s.lastWords(), (QStringList{QStringLiteral("otwarcie nie"), QStringLiteral("aura tak")}));
    }

    void reducedMotionNoAndTheQuickReturn() {
        Stage s;
        s.ask(true);
        s.d().answer(false);
        // No clock advance: with reduced motion the orb takes the sea's place within answer().
        QCOMPARE(s.d().phase(), Phase::aura);
        QVERIFY(!s.sea()->isVisible());
        QVERIFY(s.aura()->isVisible());
        s.d().auraClicked();
        // The quick return takes about 0.2 s, tried from both sides at 0.19 and 0.21.
        s.clock.advance(0.19);
        QCOMPARE(s.d().phase(), Phase::back);
        s.clock.advance(0.02);
        QCOMPARE(s.d().phase(), Phase::asking);
    }

    // The limit is more than 3 points of straight distance, not per axis: (3, 0) is exactly 3 and
    // stays a click, (2, 2) is about 2.83 and does too, (0, 4) is a drag.
    void dragOrClick_data() {
        QTest::addColumn<QPointF>("move");
        QTest::addColumn<bool>("moves");
        QTest::newRow("3 points: a click") << QPointF(3, 0) << false;
        QTest::newRow("diagonal under 3: a click") << QPointF(2, 2) << false;
        QTest::newRow("4 points: a drag") << QPointF(0, 4) << true;
        QTest::newRow("far: a drag") << QPointF(-120, 40) << true;
    }
    void dragOrClick() {
        QFETCH(QPointF, move);
        QFETCH(bool, moves);
        Stage s;
        s.toAura();
        const QPointF origin = s.screens.originOf(s.aura());
        // The pointer in bottom-left space, handed over as a point of the
        // aura view where the panel stands now, as the orb's gesture does.
        const auto drag = [&s](QPointF pointer, bool ended) {
            const QRectF f = s.frame(s.aura());
            // The frame is read anew at each call because the panel moves under the pointer during
            // a drag. A frame kept from the press would give wrong view points after the first
            // move.
            return s.d().auraDrag(QPointF(pointer.x() - f.left(), f.bottom() - pointer.y()), ended);
        };
        const QPointF press = s.frame(s.aura()).center();
        QVERIFY(!drag(press, false));
        // Halfway the answer may differ from the end: (0, 4) has gone only 2 points and is no drag
        // yet, (-120, 40) has gone about 63 and is one already.
        QCOMPARE(drag(press + move / 2, false), std::hypot(move.x() / 2, move.y() / 2) > 3);
        QCOMPARE(drag(press + move, false), moves);
        QCOMPARE(drag(press + move, true), moves);
        // The panel moves by the whole distance, including the first 3 points, and a click leaves
        // it exactly where it was.
        QCOMPARE(s.screens.originOf(s.aura()), moves ? origin + move : origin);
        // A new gesture starts afresh.
        QVERIFY(!drag(press, false));
        QVERIFY(!drag(press, true));
    }

    void hidingAndRestoringTheOrb() {
        Stage s;
        s.toAura();
        QVERIFY(!s.d().restoreAura()); // not hidden
        s.d().minimizeAura();
        QVERIFY(s.d().auraHidden());
        // Restored within the hiding fade: the old fade must not put it out.
        s.clock.advance(0.1);
        QVERIFY(s.d().restoreAura());
        QVERIFY(!s.d().auraHidden());
        // Long enough for the old fade to have ended, had it not been called off.
        s.clock.advance(0.5);
        QVERIFY(s.aura()->isVisible());
        QCOMPARE(s.aura()->windowOpacity(), 1.0);

        s.d().minimizeAura();
        s.clock.advance(0.3);
        QVERIFY(!s.aura()->isVisible());
        QVERIFY(s.d().restoreAura());
        QVERIFY(s.aura()->isVisible());
        QVERIFY(!s.d().restoreAura());
    }

    void startFromTheAuraRestarts() {
        Stage s;
        s.toAura();
        s.d().minimizeAura();
        QVERIFY(s.d().start(false));
        QCOMPARE(s.d().phase(), Phase::playing);
        QVERIFY(!s.aura()->isVisible());
        QVERIFY(s.d().auraHidden()); // kept, as it was
        s.d().cancel();
        QCOMPARE(s.d().phase(), Phase::idle);
        // Unlike start, cancel also forgets that the orb was hidden.
        QVERIFY(!s.d().auraHidden());
        QVERIFY(!s.sea()->isVisible());
    }

    void placeWaveKeepsTheOrderOfAVisibleWave() {
        Stage s;
        const QRectF rect(486, 125, 540, 720);
        s.d().placeWave(rect);
        QVERIFY(s.d().morph()->isVisible()); // hidden: brought front
        // The panel is larger than the wave by the rim on each side, room the rect passed in does
        // not include.
        QCOMPARE(s.frame(s.d().morph()),
                 rect.adjusted(-WaveBackdrop::rim, -WaveBackdrop::rim, WaveBackdrop::rim, WaveBackdrop::rim));
        FloatingPanel above(QSize(50, 50));
        above.orderFront();
        // Moving a visible wave must not raise it over the panel that has come to lie above.
        s.d().placeWave(rect.translated(10, 0));
        auto order = FloatingPanel::levelOrder();
        QVERIFY(std::find(order.begin(), order.end(), s.d().morph()) <
                std::find(order.begin(), order.end(), &above));
        s.d().dismissWave();
        QVERIFY(!s.d().morph()->isVisible());
        QVERIFY(!s.d().morph()->hasWave());

        s.d().showWave(rect, false);
        QCOMPARE(s.d().morph()->windowOpacity(), 0.0);
        // Past the end of the fade-in, which starts from zero opacity.
        s.clock.advance(0.51);
        QVERIFY(s.d().morph()->windowOpacity() > 0.99); // read back in 1/255 steps
        QCOMPARE(s.d().morph()->level(), WindowLevel::floating);
    }

    // The background is left out under the grown wave's water, which paints
    // over it opaque: every frame is the same as with the background there.
    void theGrownWaveCoversItsOpaqueArea() {
        Stage s;
        const QRectF rect(486, 125, 540, 720);
        s.d().placeWave(rect);
        FloatingPanel* wave = s.d().morph();
        // In the panel's own points, not in device pixels; hence the factor dpr in the loops
        // below.
        const QRect water = wave->opaqueArea();
        QVERIFY(!water.isEmpty());
        QVERIFY(QRect(QPoint(0, 0), wave->size()).contains(water));
        const auto picture = [&](qreal dpr) {
            QImage image(wave->size() * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            wave->render(&image);
            return image;
        };
        // The clock moves only between rounds, so the two pictures compared within a round show
        // the same moment of the wave.
        for (int frame = 0; frame < 4; ++frame, s.clock.advance(0.37)) {
            for (qreal dpr : {1.0, 2.0}) {
                const QImage with = picture(dpr);
                // Samples a grid of every seventh row and fifth column; the comparison of whole
                // images further down covers the rest.
                for (int y = water.top() * dpr; y <= water.bottom() * dpr; y += 7)
                    for (int x = water.left() * dpr; x <= water.right() * dpr; x += 5)
                        QCOMPARE(qAlpha(with.pixel(x, y)), 255);
                // With no opaque area the background is painted everywhere. Equal pictures prove
                // that leaving it out cannot be seen.
                wave->setOpaqueArea(QRect());
                QCOMPARE(with, picture(dpr));
                // Sets the opaque area again. Otherwise the next round would compare two pictures
                // that both have the full background.
                s.d().placeWave(rect);
            }
        }
        s.d().dismissWave();
        QVERIFY(wave->opaqueArea().isEmpty());
    }

    void withoutAScreenNothingPlays() {
        Stage s;
        s.screens.setScreens({});
        QVERIFY(!s.d().start(false));
        QCOMPARE(s.d().phase(), Phase::idle);
        QVERIFY(!s.sea()->isVisible());
        s.d().showWave(QRectF(0, 0, 100, 100), false);
        s.d().placeWave(QRectF(0, 0, 100, 100));
        // Neither way of showing the wave may bring up its panel when there is no screen to put it
        // on.
        QVERIFY(!s.d().morph()->isVisible());
    }

    void stepsUnderWayOutliveTheScreen_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Tak") << true;
        QTest::newRow("Nie") << false;
    }
    void stepsUnderWayOutliveTheScreen() {
        QFETCH(bool, yes);
        Stage s;
        s.ask();
        const QRectF sea = s.frame(s.sea());
        // The screen goes while the question stands, so the steps after the answer have to work
        // from the sea's panel, which keeps its frame.
        s.screens.setScreens({});
        s.d().answer(yes);
        // Enough for either way to finish: the ride and the fade after yes, or the orb's flight
        // and the rider's exit after no.
        s.clock.advance(5);
        QCOMPARE(s.d().phase(), yes ? Phase::idle : Phase::aura);
        QCOMPARE(s.frame(s.sea()), sea);
        if (yes)
            QCOMPARE(s.calls, (QStringList{QStringLiteral("yes"), QStringLiteral("settled")}));
        else
            QVERIFY(s.aura()->isVisible());
    }
};

QTEST_MAIN(TestOpeningDirector)
#include "tst_opening_director.moc"
