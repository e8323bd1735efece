/*
 * Drives the editor view and the paper view with a real model on a hand-moved clock, and checks
 * both what the widgets show and which callback a button reaches. Editor and Paper each bundle a
 * WritingRig, counters for the callbacks and the view; make() starts the session and then builds
 * the view on it. Tests that need another goal, page format or a hidden clock set it before
 * make(), and feed in text and time after it. Simulated time comes from rig.advance(), so minutes
 * of writing pass without waiting.
 */
#include "TestSupport.h"
#include "WaveRender.h"
#include "WritingRig.h"
#include "kit/GuardedNav.h"
#include "kit/NumberField.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "writing/WritingSessionViews.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

class TestWritingSessionViews : public QObject {
    Q_OBJECT
private:
    // The view holds a raw pointer to the model, so it is declared after the rig: members are
    // destroyed in reverse order and the view goes first. The callbacks capture this, so an Editor
    // must stay at its address once make() has run.
    struct Editor {
        WritingRig rig;
        int finished = 0, backs = 0, closes = 0;
        std::unique_ptr<WritingEditorView> view;
        void make() {
            rig.model->start();
            view = std::make_unique<WritingEditorView>(
                rig.model.get(), [this] { ++finished; }, [this] { ++backs; }, [this] { ++closes; });
            view->resize(540, 720);
        }
        void type(const QString& text) { QTest::keyClicks(view->editor(), text); }
    };
    struct Paper {
        WritingRig rig;
        int finished = 0, saved = 0, backs = 0, closes = 0;
        std::unique_ptr<WritingPaperView> view;
        void make() {
            // The place is set before start(), so the session begins as a paper session.
            rig.model->setPlace(WritingPlace::paper);
            rig.model->start();
            view = std::make_unique<WritingPaperView>(
                rig.model.get(), [this] { ++finished; }, [this] { ++saved; }, [this] { ++backs; },
                [this] { ++closes; });
            view->resize(540, 720);
        }
        void clickBack() { view->nav()->backButton()->click(); }
    };

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // Whitespace counts as no text: with an empty page or " \n" the buttons leave at once, and one
    // visible letter is enough to make Back ask. While the question is pending the callback has
    // not run, so backs stays at 1.
    void editorAsksOnlyWithText() {
        Editor e;
        e.make();
        e.view->nav()->backButton()->click();
        QCOMPARE(e.backs, 1);
        e.rig.model->setText(QStringLiteral(" \n"));
        e.view->nav()->closeButton()->click();
        QCOMPARE(e.closes, 1);
        e.rig.model->setText(QStringLiteral(" \nx"));
        e.view->nav()->backButton()->click();
        QCOMPARE(e.backs, 1);
        QCOMPARE(e.view->nav()->pending(), std::optional<int>(GuardedNav::backQuestion));
        QVERIFY(e.view->findChild<QLabel*>()); // the question shows inline
    }

    void typingCounts() {
        Editor e;
        e.rig.model->setFormat(PageFormat::a5);
        e.make();
        e.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.view.get()));
        e.view->editor()->setFocus();
        e.type(QStringLiteral("Ala ma kota"));
        QCOMPARE(e.rig.model->text(), QStringLiteral("Ala ma kota"));
        // The 11 characters are too small a part of an A5 page to show, so the page count rounds
        // to 0.
        QCOMPARE(e.view->counts()->text(), QStringLiteral("3 słów · 0 str. A5"));
        // An unbroken run of 600 letters is one word, so words and pages are seen to be counted
        // independently.
        e.rig.model->setText(QString(600, QLatin1Char('x')));
        QCOMPARE(e.view->editor()->toPlainText().size(), 600); // the model's text reaches the editor
        QCOMPARE(e.view->counts()->text(), QStringLiteral("1 słów · 0,4 str. A5"));
        QVERIFY(e.view->finishButton()->isEnabled());
        e.view->finishButton()->click();
        QCOMPARE(e.finished, 1);
    }

    void clockCountsDownAndStays() {
        Editor e;
        e.make();
        QCOMPARE(e.view->clock()->text(), QStringLiteral("20:00"));
        e.rig.advance(60);
        QCOMPARE(e.view->clock()->text(), QStringLiteral("19:00"));
        QVERIFY(e.view->bannerShown()); // nothing typed for 8 s
        QCOMPARE(e.view->banner()->text(), QStringLiteral("Pisz dalej — cokolwiek."));
        // Together with the first minute this is 1260 s against a goal of 1200 s. The clock stops
        // at 0:00 instead of going negative, and the goal message replaces the nudge although
        // nothing has been typed.
        e.rig.advance(20 * 60);
        QCOMPARE(e.view->clock()->text(), QStringLiteral("0:00"));
        QCOMPARE(e.view->banner()->text(), QStringLiteral("Cel osiągnięty! Pisz dalej albo kończ."));
        Editor hidden;
        hidden.rig.model->setHideClock(true);
        hidden.make();
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false here
        // for any child, because the window is never shown.
        QVERIFY(hidden.view->clock()->isHidden());
        Editor pages;
        pages.rig.model->setGoal(WritingGoal::pages);
        pages.make();
        // With a page goal there is no time to count down from, so the clock counts up from zero.
        pages.rig.advance(5);
        QCOMPARE(pages.view->clock()->text(), QStringLiteral("0:05"));
    }

    void streakBadgeAndNudge() {
        Editor e;
        e.make();
        // Text arrives at seconds 0 to 20, and the letter after the loop comes at second 21. The
        // gaps of 1 s never break the streak, which runs from the first letter to the last: 0:21.
        for (int i = 0; i < 21; ++i) {
            e.rig.model->setText(e.rig.model->text() + QLatin1Char('a'));
            e.rig.advance(1);
        }
        e.rig.model->setText(e.rig.model->text() + QLatin1Char('a'));
        QVERIFY(!e.view->streakBadge()->isHidden());
        QCOMPARE(e.view->streakBadge()->text(), QStringLiteral("0:21"));
        QVERIFY(!e.view->bannerShown());
        // Half a second past the 8 s limit, so the pause ends the streak and brings the nudge
        // back.
        e.rig.advance(8.5);
        QVERIFY(e.view->streakBadge()->isHidden());
        QVERIFY(e.view->bannerShown());
        const QImage image = WaveRender::onWave(e.view.get(), QSize(540, 720));
        WaveRender::save(image, QStringLiteral("writing-editor.png"));
    }

    void paperBackAndClose() {
        Paper p;
        p.make();
        // Leaving paper depends on time, as the model has no text to judge by: at 30 s Back leaves
        // at once, at 61 s it asks.
        p.rig.advance(30);
        p.clickBack();
        QCOMPARE(p.backs, 1);
        p.rig.advance(31);
        p.clickBack();
        QCOMPARE(p.backs, 1);
        QCOMPARE(p.view->nav()->pending(), std::optional<int>(GuardedNav::backQuestion));
        p.view->finishButton()->click();
        QCOMPARE(p.finished, 1);
        // Stopping the model, not the finish button, is what moves the view to the counting step;
        // the button only reports through its callback.
        p.rig.model->stop();
        QVERIFY(p.view->clockStep()->isHidden());
        QVERIFY(!p.view->countStep()->isHidden());
        QCOMPARE(p.view->nav()->backButton()->text(), QStringLiteral("Piszę dalej"));
        // On the counting step Back means going on with writing, so nothing is lost and no
        // question comes. Close still asks, and closes stays at 0.
        p.clickBack();
        QCOMPARE(p.backs, 2);
        p.view->nav()->closeButton()->click();
        QCOMPARE(p.closes, 0);
        QCOMPARE(p.view->nav()->pending(), std::optional<int>(GuardedNav::closeQuestion));
        const QImage image = WaveRender::onWave(p.view.get(), QSize(540, 720));
        WaveRender::save(image, QStringLiteral("writing-paper-count.png"));
    }

    void paperGoalLine() {
        Paper p;
        p.rig.model->setGoal(WritingGoal::pages);
        p.rig.model->setPageGoal(3);
        p.make();
        QCOMPARE(p.view->goalLine()->text(), QStringLiteral("Cel: 3 str. A4"));
        // The bar belongs to the time goal; with a page goal the view shows only the goal line and
        // a running clock.
        QVERIFY(p.view->goalBar()->isHidden());
        QCOMPARE(p.view->clock()->text(), QStringLiteral("0:00"));
        Paper t;
        t.make();
        QCOMPARE(t.view->goalLine()->text(), QStringLiteral("Pisz, aż zegar dojdzie do zera"));
        QVERIFY(!t.view->goalBar()->isHidden());
        const QImage image = WaveRender::onWave(t.view.get(), QSize(540, 720));
        WaveRender::save(image, QStringLiteral("writing-paper.png"));
    }

    void pageStepper() {
        Paper p;
        p.make();
        p.rig.model->stop();
        WritingModel& m = *p.rig.model;
        // The count starts at 1 and moves in halves: 1, 0.5, 0. At zero the field is empty rather
        // than "0", and a further minus changes nothing.
        QCOMPARE(p.view->pagesField()->text(), QStringLiteral("1"));
        p.view->minusButton()->click();
        QCOMPARE(m.paperPages(), 0.5);
        p.view->minusButton()->click();
        QCOMPARE(m.paperPages(), 0.0);
        QCOMPARE(p.view->pagesField()->text(), QString());
        p.view->minusButton()->click();
        QCOMPARE(m.paperPages(), 0.0);
        p.view->pagesField()->input()->clear();
        // The decimal comma is accepted while typing, and the buttons go on from the typed value:
        // 2.5 plus a half shows as "3", without a decimal.
        QTest::keyClicks(p.view->pagesField()->input(), QStringLiteral("2,5"));
        QCOMPARE(m.paperPages(), 2.5);
        QCOMPARE(p.view->pagesField()->text(), QStringLiteral("2,5"));
        p.view->plusButton()->click();
        QCOMPARE(p.view->pagesField()->text(), QStringLiteral("3"));
        p.view->minusButton()->click();
        p.view->minusButton()->click();
        QCOMPARE(p.view->pagesField()->text(), QStringLiteral("2"));
        // 300 steps of a half add 150 to the 2 pages already there, giving 152, so the stepper has
        // no upper limit below that.
        for (int i = 0; i < 300; ++i)
            p.view->plusButton()->click();
        QCOMPARE(m.paperPages(), 152.0);
        p.view->formatChips().at(0)->click();
        QCOMPARE(m.format(), PageFormat::a5);
        p.view->saveButton()->click();
        QCOMPARE(p.saved, 1);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestWritingSessionViews)
#include "tst_writing_session_views.moc"
