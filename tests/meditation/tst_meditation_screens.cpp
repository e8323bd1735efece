// The setup, session and reflection screens over a model on fakes.
#include "MeditationRig.h"
#include "NamedButtons.h"
#include "TestSupport.h"
#include "WaveRender.h"
#include "kit/FrameTicker.h"
#include "kit/GuardedNav.h"
#include "kit/NumberField.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/WaveBlocks.h"
#include "meditation/MeditationSessionView.h"
#include "meditation/MeditationSetupView.h"
#include "meditation/MeditationWidgets.h"
#include "meditation/Reflection.h"
#include "meditation/ReflectionView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// Finds a button by name among those that are shown.
PillButton* named(QWidget* root, const char* name) {
    return NamedButtons::shownNamed(root, name);
}

// A widget without an opacity effect is drawn at full strength, so it reads as 1.0.
double opacity(QWidget* w) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// Gives the selection in chip order, which lets one comparison prove both that the right chip is
// on and that the others are off.
QList<bool> selected(const QList<Chip*>& chips) {
    QList<bool> out;
    for (Chip* c : chips)
        out << c->selected();
    return out;
}

} // namespace

// Unlike Session below, the view is not built with the fixture but in show(), so a test can first
// prepare tracks, settings and log entries. The rig is declared before the view because the view
// uses its model and log until it is destroyed.
struct Setup {
    MeditationRig rig;
    int backs = 0, starts = 0, closes = 0;
    std::unique_ptr<MeditationSetupView> view;
    explicit Setup(int tracks = 2)
        : rig(tracks) {}
    // The returned reference belongs to this fixture and ends when show() is called again or the
    // fixture goes away.
    MeditationSetupView& show() {
        view = std::make_unique<MeditationSetupView>(
            rig.model.get(), rig.log.get(), [this] { ++backs; }, [this] { ++starts; }, [this] { ++closes; });
        view->resize(540, 720);
        view->show();
        return *view;
    }
};

// Builds the view at once but leaves it hidden, so tests can start the model with the view already
// attached and decide for themselves when it appears. The callbacks only count, so going back or
// closing leaves the model in its phase.
struct Session {
    MeditationRig rig;
    int backs = 0, closes = 0;
    std::unique_ptr<MeditationSessionView> view;
    explicit Session(bool reduceMotion = false) {
        view = std::make_unique<MeditationSessionView>(
            rig.model.get(), [this] { ++backs; }, [this] { ++closes; }, reduceMotion);
        view->resize(540, 720);
    }
};

// Tests reach the screens through their accessors and click real buttons, then read the result
// from the model, the defaults store or the fixture's counters. Expected texts are the Polish ones
// shown to the user.
class TestMeditationScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // Each control writes exactly its own setting, and the screen follows.
    void setupControlsWriteTheModel() {
        Setup s;
        MeditationSetupView& v = s.show();
        // Chips are addressed by position: the fourth length is 20 minutes. One click must reach
        // the model, the defaults store and the chip's own selection.
        v.lengthChips().at(3)->click();
        QCOMPARE(s.rig.model->minutes(), 20);
        QCOMPARE(s.rig.defaults->number(QStringLiteral("medMinutes")), 20.0);
        QCOMPARE(selected(v.lengthChips()), (QList<bool>{false, false, false, true, false}));
        v.patternChips().at(2)->click();
        QCOMPARE(s.rig.model->breathId(), QStringLiteral("478"));
        QCOMPARE(v.patternHint()->text(), QStringLiteral("Wdech 4, zatrzymaj 7, wydech 8"));
        v.bellChips().at(1)->click();
        QCOMPARE(s.rig.model->intervalMinutes(), 5);
        QCOMPARE(selected(v.bellChips()), (QList<bool>{false, true, false}));
        v.soundRows().at(1)->click();
        QCOMPARE(s.rig.model->sound(), QStringLiteral("t2.m4a"));
        // The last row is silence, placed after the tracks, and it stores a null string as the
        // sound.
        v.soundRows().last()->click();
        QCOMPARE(s.rig.model->sound(), QString());
        QVERIFY(!s.rig.music.music->playing()); // choosing plays nothing
        v.startButton()->click();
        // The start button only calls back. The model stays in setup until the owner of the screen
        // calls begin().
        QCOMPARE(s.starts, 1);
        QCOMPARE(s.rig.model->phase(), MeditationModel::Phase::setup);
    }

    void typedMinutesSelectNoChip() {
        Setup s;
        // 12 minutes is valid but matches no chip. No nearest chip lights up; only the number
        // field shows the value.
        s.rig.model->setMinutes(12);
        MeditationSetupView& v = s.show();
        QCOMPARE(selected(v.lengthChips()), (QList<bool>{false, false, false, false, false}));
        QCOMPARE(v.minutesField()->findChild<QLineEdit*>()->text(), QStringLiteral("12"));
    }

    void soundRows() {
        Setup s(0);
        s.rig.music.folder.makeTracks(2);
        s.rig.music.folder.touch(QStringLiteral("plain.m4a"));
        // The playlist decides the rows, not the folder: t2.m4a exists but is not listed, while
        // t1.m4a is listed twice. That gives three track rows plus silence, four in all.
        s.rig.music.folder.writePlaylist(
            "t1.m4a|T1|Band 1|About 1\nplain.m4a|Plain\nt1.m4a|Again|Band 1b|About 1b\n");
        s.rig.music.music->reload();
        s.rig.model->setSound(QString());
        MeditationSetupView& v = s.show();
        const QList<SoundRow*>& rows = v.soundRows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0]->title(), QStringLiteral("Band 1"));
        QCOMPARE(rows[0]->subtitle(), QStringLiteral("About 1"));
        QCOMPARE(rows[1]->title(), QStringLiteral("Plain"));
        // With neither band nor description in the playlist line, the track's title fills both
        // texts.
        QCOMPARE(rows[1]->subtitle(), QStringLiteral("Plain"));
        QCOMPARE(rows[3]->title(), QStringLiteral("Cisza"));
        QCOMPARE(rows[0]->badge(), std::optional<QString>(QStringLiteral("POLECANE")));
        QVERIFY(!rows[1]->badge());
        QCOMPARE(rows[2]->badge(), std::optional<QString>(QStringLiteral("POLECANE")));
        QVERIFY(!rows[3]->badge());
        QList<bool> on;
        for (SoundRow* r : rows)
            on << r->selected();
        QCOMPARE(on, (QList<bool>{false, false, false, true}));
        // Selection goes by file name. Rows 0 and 2 both stand for t1.m4a, so clicking one selects
        // the two together.
        rows[2]->click();
        on.clear();
        for (SoundRow* r : rows)
            on << r->selected();
        QCOMPARE(on, (QList<bool>{true, false, true, false}));
        // A stored sound that no track has selects nothing.
        s.rig.model->setSound(QStringLiteral("gone.m4a"));
        // The same row widgets are read again: a change of the model updates them in place, and
        // silence does not step in for the unknown file.
        for (SoundRow* r : rows)
            QVERIFY(!r->selected());
    }

    void unknownPatternShowsTheFreeHint() {
        Setup s;
        s.rig.model->setBreathId(QStringLiteral("calm"));
        MeditationSetupView& v = s.show();
        // No chip claims the unknown id, yet the hint still describes the pattern the model falls
        // back to.
        QCOMPARE(selected(v.patternChips()), (QList<bool>{false, false, false, false}));
        QCOMPARE(v.patternHint()->text(), QStringLiteral("Oddychaj naturalnie"));
    }

    void summaryLine() {
        Setup s;
        MeditationSetupView& v = s.show();
        // An empty log gives no summary at all. The label appears when the session is added,
        // without building the view again.
        QVERIFY(!v.summaryLabel()->isVisibleTo(&v));
        MeditationSession today;
        // An hour before the rig's present time; this one session counts as a streak of 1 day and
        // its 600 s as 10 minutes.
        today.date = s.rig.clock().now().addSecs(-3600);
        today.seconds = 600;
        today.planned = 600;
        s.rig.log->add(today);
        QVERIFY(v.summaryLabel()->isVisibleTo(&v));
        QCOMPARE(v.summaryLabel()->text(), QStringLiteral("Seria: 1 dzień · łącznie 10 min · 1 medytacja"));
    }

    void previewsRingTheBells() {
        Setup s;
        MeditationSetupView& v = s.show();
        v.startBellButton()->click();
        v.endBellButton()->click();
        v.startBellButton()->click();
        // Each click rings once, including the repeated one, and the bells keep the order of the
        // clicks. A preview leaves the phase alone.
        QCOMPARE(s.rig.bell.rings.size(), size_t(3));
        QCOMPARE(s.rig.bell.rings[1].kind, MeditationBell::Kind::end);
        QCOMPARE(s.rig.model->phase(), MeditationModel::Phase::setup);
    }

    // 540 × 720 with two tracks: every row fits without scrolling.
    void setupFitsTheWave() {
        Setup s;
        MeditationSession past;
        // A session from the day before makes the summary line appear, so the fit is tested with
        // that extra line taking up height.
        past.date = s.rig.clock().now().addSecs(-86400);
        past.seconds = 1500;
        s.rig.log->add(past);
        MeditationSetupView& v = s.show();
        const QImage image = WaveRender::onWave(&v, QSize(540, 720));
        WaveRender::save(image, QStringLiteral("meditation-setup.png"));
        // A maximum of 0 means that the scroll bar has nowhere to go. The check applies only if
        // the view contains a scroll area.
        if (auto* area = v.findChild<QScrollArea*>())
            QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        // The button's geometry is relative to its parent, so it is moved into the view's
        // coordinates before its lower edge is compared. That edge must leave 20 pixels free at
        // the bottom.
        const QRect start =
            v.startButton()->geometry().translated(v.startButton()->parentWidget()->mapTo(&v, QPoint()));
        QVERIFY2(start.bottom() <= 720 - 20, qPrintable(QString::number(start.bottom())));
        QVERIFY(v.summaryLabel()->isVisibleTo(&v));
    }

    // Back and close ask only after more than a minute of meditated time
    // (the border itself is in the lines' table); pauses do not count.
    void confirmationAfterAMinute() {
        Session s;
        s.rig.startRunning();
        // About 59.5 s of meditation and then 120 s of pause: almost three minutes on the wall,
        // yet still under the minute that counts, so back leaves without a question.
        s.rig.advance(59.5);
        s.rig.model->togglePause();
        s.rig.advance(120);
        QVERIFY(s.rig.model->elapsed() < 60);
        s.view->nav()->backButton()->click();
        QVERIFY(!s.view->nav()->pending());
        QCOMPARE(s.backs, 1);
        s.rig.model->togglePause();
        // Adds just enough to cross the border: 59.5 + 0.8 = 60.3 s. The earlier back click was
        // only counted, so the session could be resumed.
        s.rig.advance(0.8);
        QVERIFY(s.rig.model->elapsed() > 60);
        s.view->nav()->closeButton()->click();
        QVERIFY(s.view->nav()->pending());
        QCOMPARE(s.closes, 0);
        named(s.view->nav(), "confirm")->click();
        QCOMPARE(s.closes, 1);
    }

    void phases() {
        Session s;
        // Zero minutes count as one, which is why the clock opens at 1:00.
        s.rig.model->setMinutes(0);
        s.rig.model->begin();
        QCOMPARE(s.view->clock()->text(), QStringLiteral("1:00"));
        // Pausing and finishing wait for the meditation itself: during the preparation both
        // buttons are disabled and dimmed, though back still works.
        QVERIFY(!s.view->pauseButton()->isEnabled() && !s.view->finishButton()->isEnabled());
        QCOMPARE(opacity(s.view->pauseButton()), 0.4);
        s.view->nav()->backButton()->click(); // no question in the preparation
        QCOMPARE(s.backs, 1);
        s.rig.advance(8.2);
        QVERIFY(s.view->pauseButton()->isEnabled());
        QCOMPARE(opacity(s.view->finishButton()), 1.0);
        QCOMPARE(s.view->pauseButton()->text(), QStringLiteral("Pauza"));
        s.view->pauseButton()->click();
        QCOMPARE(s.rig.model->phase(), MeditationModel::Phase::paused);
        QCOMPARE(s.view->pauseButton()->text(), QStringLiteral("Wznów"));
        // The text is kept and compared after 5 s of pause, so the shown clock must stand still as
        // well as the model's time.
        const QString clock = s.view->clock()->text();
        s.rig.advance(5);
        QCOMPARE(s.view->clock()->text(), clock);
        s.view->pauseButton()->click();
        s.view->finishButton()->click();
        QCOMPARE(s.rig.model->phase(), MeditationModel::Phase::done);
    }

    void hiddenClock() {
        Session s;
        s.rig.model->setHideClock(true);
        s.view->show();
        // Hiding the clock takes the progress bar with it but leaves the breathing and the pause
        // button. Both directions work on a view that is already shown.
        QVERIFY(!s.view->clock()->isVisibleTo(s.view.get()));
        QVERIFY(!s.view->bar()->isVisibleTo(s.view.get()));
        QVERIFY(s.view->breathing()->isVisibleTo(s.view.get()));
        QVERIFY(s.view->pauseButton()->isVisibleTo(s.view.get()));
        s.rig.model->setHideClock(false);
        QVERIFY(s.view->clock()->isVisibleTo(s.view.get()));
    }

    // The aura's radius follows the breathing at each frame's own moment;
    // reduced motion stills only its inner waves.
    void auraFrame() {
        Session calm(true);
        calm.view->resize(1280, 800); // the enlarged wave
        calm.view->show();
        calm.rig.startRunning();
        const QDateTime t = calm.rig.model->startedAt()->addMSecs(2000);
        BreathingBlock* b = calm.view->breathing();
        // The radius checked next uses 141, which is 0.3 of this width of 470. Two seconds into
        // the breathing the scale is 0.775, so the radius is 109.275.
        QCOMPARE(b->auraRect().width(), 470.0);
        QVERIFY(qAbs(b->radius(t) - 141 * 0.775) < 1e-9);
        // With reduced motion the animation time stays at zero, while the radius above still
        // follows the breathing.
        QCOMPARE(b->animationTime(t), 0.0);
        Session moving(false);
        QVERIFY(moving.view->breathing()->animationTime(t) > 0);
    }

    // While shown the block repaints at the display's rate, and stops when hidden.
    void breathingRepaintsEveryFrame() {
        Session s;
        FrameTicker* ticker = s.view->breathing()->ticker();
        QVERIFY(!ticker->isRunning());
        s.view->show();
        QVERIFY(ticker->isRunning());
        // 17 ms is the 60 Hz frame time of about 16.7 ms rounded up; a faster display may give a
        // shorter interval.
        QVERIFY(ticker->intervalMs() <= 17);
        s.view->hide();
        // The ticker depends on visibility alone here, since the model was never started. A hidden
        // view must not go on asking for repaints.
        QVERIFY(!ticker->isRunning());
    }

    void sessionPicture() {
        Session s(true);
        s.rig.startRunning();
        // Two seconds into the meditation the aura has grown from its first size.
        s.rig.advance(2);
        const QImage image = WaveRender::onWave(s.view.get(), QSize(540, 720));
        WaveRender::save(image, QStringLiteral("meditation-session.png"));
        // Centre of the aura is drawn, the corner is the wave.
        QVERIFY(image.pixelColor(270, 340) != image.pixelColor(5, 400));
    }

    void reflectionEmpty() {
        QString text;
        int saves = 0, burns = 0, backs = 0, closes = 0;
        ManualClock clock;
        // The view keeps no text source of its own: it reads and writes through the first pair of
        // functions. The text, the counters and the clock are declared earlier because they must
        // outlive the view that refers to them.
        ReflectionView v({[&] { return text; }, [&](QString t) { text = t; }},
                         {[&] { ++saves; }, [&] { ++burns; }, [&] { ++backs; }, [&] { ++closes; }}, &clock);
        v.resize(540, 720);
        v.show();
        QCOMPARE(v.wordCount()->text(), QStringLiteral("0 słów"));
        QCOMPARE(v.editor()->placeholderText(), QStringLiteral("Po medytacji czuję…"));
        QCOMPARE(v.burnButton()->text(), QStringLiteral("Pomiń"));
        QVERIFY(!v.saveButton()->isEnabled());
        QCOMPARE(opacity(v.saveButton()), 0.5);
        // The button is disabled without text, so the click is ignored and the save counter stays
        // at 0.
        v.saveButton()->click();
        QCOMPARE(saves, 0);
        // With nothing written there is nothing to lose, so back and close call back at once.
        v.nav()->backButton()->click();
        v.nav()->closeButton()->click();
        QCOMPARE(backs, 1);
        QCOMPARE(closes, 1);
        // Blanks only: still no text.
        v.editor()->setPlainText(QStringLiteral("  \n\n "));
        QVERIFY(!v.hasText());
        QCOMPARE(v.burnButton()->text(), QStringLiteral("Pomiń"));
        // Without text the burn button reads Pomiń and acts at once, with no confirmation step.
        v.burnButton()->click();
        QCOMPARE(burns, 1);
        // The writing area takes the keyboard 0.3 s after the page shows.
        QVERIFY(clock.pendingTimers() > 0);
    }

    void reflectionWithText() {
        ReflectionModel model;
        int saves = 0, burns = 0, backs = 0, closes = 0;
        ReflectionHost host(
            &model, [&] { ++saves; }, [&] { ++burns; }, [&] { ++backs; }, [&] { ++closes; });
        // The host owns the view and ties it to the model; the model is declared first so that it
        // outlives both.
        ReflectionView* v = host.view();
        host.resize(540, 720);
        v->editor()->setPlainText(QStringLiteral("Oddech zwolnił dziś"));
        QCOMPARE(model.text(), QStringLiteral("Oddech zwolnił dziś"));
        QCOMPARE(v->wordCount()->text(), QStringLiteral("3 słowa"));
        QCOMPARE(v->burnButton()->text(), QStringLiteral("Spal"));
        v->burnButton()->click();
        QVERIFY(v->confirmingBurn());
        // Keeping the text withdraws the question and changes nothing, so burning has to be asked
        // for again from the start.
        v->keepButton()->click();
        QVERIFY(!v->confirmingBurn());
        QCOMPARE(model.text(), QStringLiteral("Oddech zwolnił dziś"));
        QCOMPARE(burns, 0);
        v->burnButton()->click();
        v->confirmBurnButton()->click();
        QCOMPARE(burns, 1);
        // The callback for burning only counts, so the text is still there and leaving must ask
        // first.
        v->nav()->backButton()->click();
        QVERIFY(v->nav()->pending());
        QVERIFY(v->nav()
                    ->findChild<QLabel*>(QStringLiteral("question"))
                    ->text()
                    .contains(QStringLiteral("Wrócić?")));
        QCOMPARE(backs, 0);
        named(v->nav(), "confirm")->click();
        QCOMPARE(backs, 1);
        v->saveButton()->click();
        QCOMPARE(saves, 1);
        // The model is changed from outside the editor, and textChanged() tells the view to take
        // the new text over. Clearing it first shows that an empty text arrives too.
        model.setText(QString());
        v->textChanged();
        QCOMPARE(v->editor()->toPlainText(), QString());
        model.setText(QStringLiteral("Pojawił się obraz morza."));
        v->textChanged();
        const QImage image = WaveRender::onWave(&host, QSize(540, 720));
        WaveRender::save(image, QStringLiteral("meditation-reflection.png"));
    }

    void reflectionFocus() {
        ManualClock clock;
        ReflectionModel model;
        ReflectionHost host(
            &model, [] {}, [] {}, [] {}, [] {}, &clock);
        host.show();
        QVERIFY(!host.view()->editor()->hasFocus());
        QVERIFY(clock.pendingTimers() > 0);
        // Just past the 0.3 s delay. The timer fires once and leaves nothing pending; before that
        // the editor must not hold the focus.
        clock.advance(0.31);
        QCOMPARE(clock.pendingTimers(), 0);
        // The window's own focus: the offscreen platform keeps no active window.
        QCOMPARE(host.focusWidget(), host.view()->editor());
    }
};

// These tests build widgets, so they need the full application object that this macro provides.
QTEST_MAIN(TestMeditationScreens)
#include "tst_meditation_screens.moc"
