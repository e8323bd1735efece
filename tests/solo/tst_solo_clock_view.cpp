/*
 * Tests the corner clock of a running task: its text and controls in each phase, the question
 * before leaving, dragging and repainting. Clock starts a ten-minute run on a manual clock, so the
 * run's time passes only through advance() and the readings are exact. The painting tests take
 * pictures with frame(), which clears and paints a region as the window would, and compare them
 * with noSeam() or by the share of differing pixels. They hold a partly repainted or kept picture
 * against one painted whole.
 */
#include "SoloFixture.h"
#include "TestImages.h"
#include "TestSupport.h"
#include "WaveRender.h"
#include "kit/VectorLayer.h"
#include "platform/ReduceMotion.h"
#include "solo/SoloClockView.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QtTest>

using Phase = SoloTimerModel::Phase;

class TestSoloClockView : public QObject {
    Q_OBJECT

    struct Clock {
        // The view is declared last and so destroyed first, before the model and the motion
        // setting it points to. Inside the test class the name Clock means this struct, so the
        // platform's class is written ::Clock.
        SoloFixture f;
        ReduceMotionSetting motion;
        int backs = 0, closes = 0;
        QList<QPair<QPointF, bool>> drags;
        std::unique_ptr<SoloClockView> view;
        Clock() {
            f.model->setTask(QStringLiteral("raport"));
            f.model->setMinutes(10);
            f.model->start();
            view = std::make_unique<SoloClockView>(
                f.model.get(),
                [this](const QPointF& p, bool end) {
                    drags.append({p, end});
                },
                [this] { ++backs; }, [this] { ++closes; }, &motion);
        }
        void advance(double s) { f.clock.advance(s); }
        QStringList menu() {
            // buildMenu() hands over a new menu, which the caller deletes. Separators come out as
            // "-", so a test can compare order and grouping at once.
            std::unique_ptr<QMenu> m(view->buildMenu());
            QStringList out;
            for (QAction* a : m->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return out;
        }
        void choose(const QString& item) {
            // A menu built afresh offers what the current phase allows. An item that is not in it
            // triggers nothing and reports nothing, so the checks after the call have to catch
            // that.
            std::unique_ptr<QMenu> m(view->buildMenu());
            for (QAction* a : m->actions())
                if (a->text() == item)
                    a->trigger();
        }
    };

    // The view as its translucent window repaints it: area (all of it when
    // empty) cleared, then painted with the children, over before.
    static QImage frame(QWidget& view, qreal ratio, const QRegion& area = QRegion(),
                        QImage before = QImage()) {
        // before is taken by value, so painting on it leaves the caller's picture as it was.
        // Without one, a clear picture is made in device pixels: 420 x 170 at ratio 2 becomes 840
        // x 340, still addressed in the view's units.
        if (before.isNull()) {
            before = QImage(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            before.setDevicePixelRatio(ratio);
            before.fill(Qt::transparent);
        }
        const QRegion region = area.isEmpty() ? QRegion(view.rect()) : area;
        {
            // The inner block ends this painter before render() opens its own on the same image.
            // Source mode is needed because drawing transparent colour in the default mode would
            // leave the old pixels in place.
            QPainter p(&before);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : region)
                p.fillRect(r, Qt::transparent);
        }
        // render() puts the region's top left at the offset.
        view.render(&before, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return before;
    }

    // Whether the two pictures are the same, pixel for pixel; names the first
    // that is not.
    static bool noSeam(const QImage& painted, const QImage& whole) {
        qint64 differing = 0;
        QPoint first;
        // Both pictures need the same size, as the loops follow whole. The count goes up only
        // where pixels differ, so the first hit in row order is the one kept.
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (painted.pixel(x, y) != whole.pixel(x, y) && differing++ == 0)
                    first = QPoint(x, y);
        if (differing)
            qWarning("%lld device pixels differ, the first at %d, %d", differing, first.x(), first.y());
        return differing == 0;
    }

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void theClockText_data() {
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("clock");
        // Time left is rounded up to a whole second: 599.2 becomes 600, and 0.4 becomes 1, so 0:00
        // does not show while time remains.
        QTest::newRow("599.2 s") << 599.2 << QStringLiteral("10:00");
        QTest::newRow("0.4 s") << 0.4 << QStringLiteral("0:01");
        QTest::newRow("61 s") << 61.0 << QStringLiteral("1:01");
    }
    void theClockText() {
        QFETCH(double, left);
        QFETCH(QString, clock);
        Clock c;
        c.advance(600 - left);
        c.view->refresh();
        QCOMPARE(c.view->shown().clock, clock);
        QVERIFY(!c.view->shown().gold);
        QCOMPARE(c.view->shown().label, QStringLiteral("RAPORT"));
        QCOMPARE(c.view->countdown()->toolTip(), QStringLiteral("raport"));
    }

    void theHalfSecondRedrawReadsTheModel() {
        // No refresh() here: moving the clock is enough for shown() to give the new time.
        Clock c;
        c.advance(0.8);
        QCOMPARE(c.view->shown().clock, QStringLiteral("10:00"));
        c.advance(1.0);
        // 598.2 s left, rounded up, shown at the next redraw.
        QCOMPARE(c.view->shown().clock, QStringLiteral("9:59"));
    }

    void theFacePerPhase() {
        Clock c;
        QCOMPARE(c.menu(), (QStringList{"Odejmij 5 minut", "Dodaj 5 minut", "-", "Wróć do ustawień…",
                                        "Anuluj zadanie…"}));
        QCOMPARE(c.view->firstControl()->toolTip(), QStringLiteral("Pauza"));

        c.view->firstControl()->click();
        QCOMPARE(c.f.model->phase(), Phase::paused);
        QCOMPARE(c.view->firstControl()->toolTip(), QStringLiteral("Wznów"));
        // The 30 seconds pass while paused and cost nothing, and the five minutes are then taken
        // from the full ten.
        c.advance(30);
        QCOMPARE(c.view->shown().clock, QStringLiteral("10:00"));
        c.choose(QStringLiteral("Odejmij 5 minut"));
        QCOMPARE(c.view->shown().clock, QStringLiteral("5:00"));
        c.view->firstControl()->click();

        // The run had 300 seconds left, so it is over by half a second. That half second counts
        // later on, since overtime runs from the planned end and not from the click.
        c.advance(300.5);
        QCOMPARE(c.f.model->phase(), Phase::timeUp);
        QCOMPARE(c.f.sound.count(QStringLiteral("Glass")), 1);
        QCOMPARE(c.view->shown().clock, QStringLiteral("0:00"));
        QVERIFY(c.view->shown().gold);
        QCOMPARE(c.view->shown().symbol, QStringLiteral("bell.fill"));
        QCOMPARE(c.view->shown().used, 1.0);
        QCOMPARE(c.view->firstControl()->toolTip(), QStringLiteral("Kontynuuj ponad plan"));
        QCOMPARE(c.menu(), (QStringList{"Dodaj 5 minut", "-", "Wróć do ustawień…", "Anuluj zadanie…"}));

        c.view->firstControl()->click();
        QCOMPARE(c.f.model->phase(), Phase::overtime);
        QVERIFY(c.view->firstControl()->isHidden());
        QCOMPARE(c.menu(), (QStringList{"-", "Wróć do ustawień…", "Anuluj zadanie…"}));
        // Half a second into overtime already; 61 s more reads +1:02 (61.5 rounded half away).
        c.advance(61);
        QCOMPARE(c.view->shown().clock, QStringLiteral("+1:02"));
        QCOMPARE(c.view->countdown()->accessibleName(), QStringLiteral("raport. Czas ponad plan"));

        c.view->finishButton()->click();
        QCOMPARE(c.f.model->phase(), Phase::done);
        QVERIFY(!c.view->finishButton()->isEnabled());
        QVERIFY(!c.view->agentButton()->isEnabled());
        QVERIFY(!c.view->firstControl()->isEnabled());
        // Of the four controls checked here, the menu is the one still in use once the task is
        // done.
        QVERIFY(c.view->menuButton()->isEnabled());
        QCOMPARE(c.view->shown().clock, QStringLiteral("0:00"));
    }

    void addingInTimeUpRunsAgain() {
        Clock c;
        // Taking five minutes twice from ten ends the run without any time passing.
        c.choose(QStringLiteral("Odejmij 5 minut"));
        c.choose(QStringLiteral("Odejmij 5 minut"));
        QCOMPARE(c.f.model->phase(), Phase::timeUp);
        c.choose(QStringLiteral("Dodaj 5 minut"));
        QCOMPARE(c.f.model->phase(), Phase::running);
        QCOMPARE(c.view->shown().clock, QStringLiteral("5:00"));
    }

    void anEmptyName() {
        SoloFixture f;
        // No task is set, so the name is empty: the face falls back to a general label, and the
        // tooltip, which has no name to show, explains dragging instead.
        f.model->start();
        const auto face = SoloClockView::face(*f.model, f.now());
        QCOMPARE(face.label, QStringLiteral("WŁASNE ZADANIE"));
        SoloClockView view(f.model.get(), {}, {}, {});
        QCOMPARE(view.countdown()->toolTip(), QStringLiteral("Przeciągnij, aby przesunąć zegar"));
        QCOMPARE(view.countdown()->accessibleName(), QStringLiteral("Własne zadanie. Pozostały czas"));
    }

    void leavingIsConfirmed_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<int>("backs");
        QTest::addColumn<int>("closes");
        QTest::newRow("settings, leave") << QStringLiteral("Wróć do ustawień…") << true << 1 << 0;
        QTest::newRow("cancel, leave") << QStringLiteral("Anuluj zadanie…") << true << 0 << 1;
        QTest::newRow("cancel, stay") << QStringLiteral("Anuluj zadanie…") << false << 0 << 0;
        QTest::newRow("settings, stay") << QStringLiteral("Wróć do ustawień…") << false << 0 << 0;
    }
    void leavingIsConfirmed() {
        QFETCH(QString, item);
        QFETCH(bool, leave);
        QFETCH(int, backs);
        QFETCH(int, closes);
        Clock c;
        c.choose(item);
        QVERIFY(c.view->confirming());
        // The menu item only opens the question. Neither callback may run before an answer is
        // given.
        QCOMPARE(c.backs + c.closes, 0);
        (leave ? c.view->confirmLeave() : c.view->confirmStay())->click();
        QVERIFY(!c.view->confirming());
        QCOMPARE(c.backs, backs);
        QCOMPARE(c.closes, closes);
        // The view never changes the run itself.
        QCOMPARE(c.f.model->phase(), Phase::running);
    }

    void dragStartsAfterThreePoints() {
        Clock c;
        c.view->show();
        QWidget* block = c.view->countdown();
        // The move by (2, 1) is about 2.2 long and stays under the threshold of three, while the
        // move by (10, 0) passes it. Both are sent with the left button held, as a drag needs.
        const QPoint at(20, 40);
        QTest::mousePress(block, Qt::LeftButton, {}, at);
        QMouseEvent small(QEvent::MouseMove, QPointF(at + QPoint(2, 1)),
                          block->mapToGlobal(QPointF(at + QPoint(2, 1))), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(block, &small);
        QVERIFY(c.drags.isEmpty());
        QMouseEvent far(QEvent::MouseMove, QPointF(at + QPoint(10, 0)),
                        block->mapToGlobal(QPointF(at + QPoint(10, 0))), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(block, &far);
        QTest::mouseRelease(block, Qt::LeftButton, {}, at + QPoint(12, 0));
        // One call for the far move and one for the release, whose flag marks the end. Positions
        // come in the view's coordinates, so the block's own origin is added.
        QCOMPARE(c.drags.size(), 2);
        const QPointF origin = block->mapTo(c.view.get(), QPoint(0, 0));
        QCOMPARE(c.drags.at(0).first, origin + QPointF(at + QPoint(10, 0)));
        QVERIFY(!c.drags.at(0).second);
        QCOMPARE(c.drags.at(1).first, origin + QPointF(at + QPoint(12, 0)));
        QVERIFY(c.drags.at(1).second);
        // A press on a control never moves the clock.
        QTest::mousePress(c.view->agentButton(), Qt::LeftButton);
        QTest::mouseMove(c.view->agentButton(), QPoint(60, 20));
        QTest::mouseRelease(c.view->agentButton(), Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(c.drags.size(), 2);
    }

    void agentButton() {
        Clock c;
        QCOMPARE(c.view->agentButton()->text(), QStringLiteral("Agent 0:00"));
        c.view->agentButton()->click();
        QVERIFY(c.view->agentButton()->running());
        QCOMPARE(c.view->agentButton()->toolTip(), QStringLiteral("Zatrzymaj stoper agenta"));
        c.advance(90);
        QCOMPARE(c.view->agentButton()->text(), QStringLiteral("Agent 1:30"));
        c.view->agentButton()->click();
        QVERIFY(!c.view->agentButton()->running());
        QCOMPARE(c.view->agentButton()->toolTip(), QStringLiteral("Włącz stoper agenta"));
    }

    void reducedMotionStillsTheWave() {
        Clock c;
        c.view->show();
        QVERIFY(c.view->waveAnimating());
        c.advance(20);
        // The wave's time starts at 3.2, so 20 seconds make 23.2. Reduced motion shows the wave at
        // that starting moment however much time has passed.
        QCOMPARE(c.view->waveTime(), 23.2);
        c.motion.setDesktopReducesMotion(true);
        QVERIFY(!c.view->waveAnimating());
        QCOMPARE(c.view->waveTime(), 3.2);
    }

    void render() {
        Clock c;
        // Holds the wave at one moment, so the saved pictures do not depend on the time advanced
        // below.
        c.motion.setDesktopReducesMotion(true);
        QImage running = WaveRender::onWave(c.view.get(), SoloClockView::panelSize);
        WaveRender::save(running, QStringLiteral("solo-clock-running.png"));
        c.view->firstControl()->click();
        WaveRender::save(WaveRender::onWave(c.view.get(), SoloClockView::panelSize),
                         QStringLiteral("solo-clock-paused.png"));
        c.view->firstControl()->click();
        c.view->agentButton()->click();
        c.advance(601);
        WaveRender::save(WaveRender::onWave(c.view.get(), SoloClockView::panelSize),
                         QStringLiteral("solo-clock-timeup.png"));
        c.view->firstControl()->click();
        c.advance(75);
        WaveRender::save(WaveRender::onWave(c.view.get(), SoloClockView::panelSize),
                         QStringLiteral("solo-clock-overtime.png"));
        c.choose(QStringLiteral("Anuluj zadanie…"));
        QImage asking = WaveRender::onWave(c.view.get(), SoloClockView::panelSize);
        WaveRender::save(asking, QStringLiteral("solo-clock-confirm.png"));
        // On its own the clock leaves its corners clear for the desktop.
        QImage bare(SoloClockView::panelSize, QImage::Format_ARGB32_Premultiplied);
        // A new image holds undefined pixels, so it is cleared first; only then does alpha 0 in
        // the corner mean that the view painted nothing there.
        bare.fill(Qt::transparent);
        c.view->render(&bare, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(qAlpha(bare.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(bare.pixel(40, 67)), 255);
    }

    // Eight rows: two sizes, two ratios and two steps, one of a single frame at 30 a second and
    // one that jumps further.
    void theWaveRepaintsOnlyItsMovingArea_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("step");
        for (QSize size : {SoloClockView::panelSize, QSize(420, 170)})
            for (double ratio : {1.0, 2.0})
                for (double step : {1.0 / 30, 0.4})
                    QTest::addRow("%dx%d at %gx, %.3f s", size.width(), size.height(), ratio, step)
                        << size << ratio << step;
    }

    // Painted only in the moving area over the frame before, the view holds
    // exactly the next frame as painted whole: the shadow, the still water
    // and the content outside the area are the same in both.
    void theWaveRepaintsOnlyItsMovingArea() {
        QFETCH(QSize, size);
        QFETCH(double, ratio);
        QFETCH(double, step);
        Clock c;
        c.view->setFixedSize(size);
        c.advance(0.05);
        const QImage first = frame(*c.view, ratio);
        c.advance(step);
        const QImage whole = frame(*c.view, ratio);
        // If nothing had moved, the last comparison would pass without proving anything.
        QVERIFY(whole != first);
        const QRegion area = SoloClockView::movingArea(size, ratio);
        // The area reaches all four edges yet is not the whole view, so some part really is left
        // unpainted.
        QCOMPARE(area.boundingRect(), c.view->rect());
        QVERIFY(area != QRegion(c.view->rect()));
        QVERIFY(noSeam(frame(*c.view, ratio, area, first), whole));
    }

    void keptContentIsTheDrawing_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("change");
        for (double ratio : {1.0, 2.0})
            for (const char* change : {"the digits", "the agent's stopwatch", "time up", "a pause"})
                QTest::addRow("%gx, %s", ratio, change) << ratio << QString(change);
    }

    // The name, the clock and the agent's button are kept as pictures between
    // their changes; after a change the view is still its plain drawing.
    void keptContentIsTheDrawing() {
        QFETCH(double, ratio);
        QFETCH(QString, change);
        Clock c;
        c.advance(0.2);
        // This first frame lets the kept pictures form. Without it the later frame would draw
        // everything anew, and a stale picture could not show.
        frame(*c.view, ratio);
        if (change == QLatin1String("the digits")) {
            c.advance(1.0);
        } else if (change == QLatin1String("the agent's stopwatch")) {
            c.view->agentButton()->click();
            frame(*c.view, ratio);
            c.advance(61);
        } else if (change == QLatin1String("time up")) {
            c.advance(600);
        } else {
            c.view->firstControl()->click();
        }
        const QImage kept = frame(*c.view, ratio);
        // The switch is shared by all views, so it is turned back before any check can return
        // early.
        VectorLayer::setBypassed(true);
        const QImage plain = frame(*c.view, ratio);
        VectorLayer::setBypassed(false);
        WaveRender::save(kept, QStringLiteral("solo-clock-kept-%1x.png").arg(ratio));
        const double share = TestImages::differingShare(kept, plain);
        QVERIFY2(share <= 0.005, qPrintable(QString::number(share)));
    }

    void eachFrameAsksForWhatChanged_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("change");
        for (QSize size : {SoloClockView::panelSize, QSize(420, 170)})
            for (const char* change : {"a frame", "the digits", "a pause", "the question to leave"})
                QTest::addRow("%dx%d, %s", size.width(), size.height(), change) << size << QString(change);
    }

    // What the view and its content ask for between two frames, painted over
    // the first, gives the second as painted whole; a bare frame asks for the
    // wave's moving area alone.
    void eachFrameAsksForWhatChanged() {
        QFETCH(QSize, size);
        QFETCH(QString, change);
        Clock c;
        ::Clock::setCurrent(&c.f.clock);
        // A failed QVERIFY returns early, and the guard still resets the shared clock. Being
        // declared after c, it runs before c and the clock inside it are destroyed.
        const auto restore = qScopeGuard([] { ::Clock::setCurrent(nullptr); });
        struct PaintLog : QObject {
            // Returning false lets each paint event go on to the view, so the log only listens. It
            // adds up the regions of all paints until it is cleared.
            QRegion painted;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent*>(e)->region();
                return false;
            }
        } log;
        c.view->setFixedSize(size);
        c.view->installEventFilter(&log);
        c.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.view.get()));
        // The first, whole paints come and go; a window paints on the
        // platform's next update request.
        c.advance(0.05);
        // Real time passes while waiting, but the manual clock stands still, so the picture taken
        // next still belongs to the moment 0.05.
        QVERIFY(QTest::qWaitFor([&] { return !log.painted.isEmpty(); }));
        const qreal ratio = c.view->devicePixelRatioF();
        const QImage before = frame(*c.view, ratio);
        // Cleared after the picture is taken, since frame() paints the view and would be logged as
        // well.
        log.painted = QRegion();
        if (change == QLatin1String("the digits")) {
            c.advance(1.0);
        } else {
            if (change == QLatin1String("a pause"))
                c.view->firstControl()->click();
            else if (change == QLatin1String("the question to leave"))
                c.choose(QStringLiteral("Anuluj zadanie…"));
            // Longer than two of the frame pulse's sixtieths.
            c.advance(0.04);
        }
        // A click repaints its button at once; the frame comes after.
        const QRegion area = SoloClockView::movingArea(size, ratio);
        // The paint comes from the event loop at an unknown moment. Once the moving area is
        // covered the frame has been painted, and the next call handles what is still queued.
        QVERIFY(QTest::qWaitFor([&] { return (area - log.painted).isEmpty(); }));
        QCoreApplication::processEvents();
        // render() paints through the same events.
        c.view->removeEventFilter(&log);
        const QRegion asked = log.painted;
        const QImage whole = frame(*c.view, ratio);
        QVERIFY(whole != before);
        // A plain frame may ask for the moving area and nothing more; any other change has to
        // reach beyond it, or the content outside would stay old.
        if (change == QLatin1String("a frame"))
            QCOMPARE(asked, area);
        else
            QVERIFY((asked - area) != QRegion());
        // Had the view asked for too little, old pixels from before would remain and be reported
        // here.
        QVERIFY(noSeam(frame(*c.view, ratio, asked, before), whole));
    }
};

QTEST_MAIN(TestSoloClockView)
#include "tst_solo_clock_view.moc"
