/*
 * Checks the screen where a writing session is set up, driving it from both sides: the model and
 * log are changed directly to see the widgets follow, and widgets are typed into or clicked to see
 * the model follow. Screen builds the view once over a WritingRig, and the tests then change
 * settings or add log entries while it is alive, so they also prove that the view refreshes
 * itself. Project chips, the text count and the record line come from the log, while the start
 * button depends on the model.
 */
#include "TestSupport.h"
#include "WaveRender.h"
#include "WritingRig.h"
#include "kit/NumberField.h"
#include "kit/SetupControls.h"
#include "kit/WaveStyle.h"
#include "writing/WritingLines.h"
#include "writing/WritingSetupView.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

class TestWritingSetupView : public QObject {
    Q_OBJECT
private:
    // The view is declared last so that it is destroyed before the model and log it points to. The
    // callbacks capture this, so a Screen must not be moved.
    struct Screen {
        WritingRig rig;
        int started = 0, texts = 0;
        std::unique_ptr<WritingSetupView> view;
        explicit Screen(bool openTexts = true) {
            view = std::make_unique<WritingSetupView>(
                rig.model.get(), rig.log.get(), [] {},
                openTexts ? std::function<void()>([this] { ++texts; }) : nullptr, [this] { ++started; },
                [] {});
            view->resize(540, 720);
        }
    };

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void emptyLog() {
        Screen s;
        QVERIFY(s.view->projectChips().isEmpty());
        QCOMPARE(s.view->textsButton()->text(), QStringLiteral("Twoje teksty · 0"));
        QVERIFY(s.view->recordLabel()->isHidden());
        // The button works with a count of zero as well.
        s.view->textsButton()->click();
        QCOMPARE(s.texts, 1);
        Screen bare(false);
        QVERIFY(!bare.view->textsButton());
    }

    void textsCountOnlyFilesOnDisk() {
        Screen s;
        // The copies are taken before a.file is set, so c stays without a file. a and b get new
        // ids because copying would leave them with the same one.
        WritingSession a = WritingRig::record(QStringLiteral("Esej")), b = a, c = a;
        a.id = QUuid::createUuid();
        b.id = QUuid::createUuid();
        a.file = s.rig.dir.filePath(QStringLiteral("a.md"));
        b.file = s.rig.dir.filePath(QStringLiteral("gone.md"));
        QFile f(*a.file);
        // Opening for writing creates the file; its being empty does not matter. Of the three
        // sessions only a is counted: b names a file that is not there and c names none.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        s.rig.log->add(a);
        s.rig.log->add(b);
        s.rig.log->add(c);
        QCOMPARE(s.view->textsButton()->text(), QStringLiteral("Twoje teksty · 1"));
    }

    void startNeedsAProjectName() {
        Screen s;
        WritingModel& m = *s.rig.model;
        QVERIFY(s.view->startButton()->isEnabled());
        // Without stream mode a session needs a project name, so the still empty field disables
        // the start button. The click that follows must then do nothing.
        m.setStream(false);
        QVERIFY(!s.view->startButton()->isEnabled());
        s.view->startButton()->click();
        QCOMPARE(s.started, 0);
        // Blanks alone are no name. The full stop typed next makes one, and the model keeps the
        // text as typed, leading blanks included, so trimming happens elsewhere.
        QTest::keyClicks(s.view->projectField(), QStringLiteral("  "));
        QVERIFY(!s.view->startButton()->isEnabled());
        QTest::keyClicks(s.view->projectField(), QStringLiteral("."));
        QVERIFY(s.view->startButton()->isEnabled());
        QCOMPARE(m.project(), QStringLiteral("  ."));
        // The name is removed first, to show that stream mode alone is enough to start.
        m.setProject(QString());
        m.setStream(true);
        QVERIFY(s.view->startButton()->isEnabled());
        s.view->startButton()->click();
        QCOMPARE(s.started, 1);
    }

    void projectChips() {
        Screen s;
        // Five projects for a row of four chips: the newest comes first, so "Pięć" is at index 0.
        for (const char* t : {"Jeden", "Dwa", "Trzy", "Cztery", "Pięć"})
            s.rig.log->add(WritingRig::record(QString::fromUtf8(t)));
        WritingModel& m = *s.rig.model;
        m.setStream(false);
        QCOMPARE(s.view->projectChips().size(), 4);
        QCOMPARE(s.view->projectChips().at(0)->text(), QStringLiteral("Pięć"));
        // Matching ignores case for Polish letters too, so an ASCII-only comparison would fail
        // here. Clicking the chip then puts the logged spelling into the model and the field.
        m.setProject(QStringLiteral("pIĘĆ"));
        QVERIFY(s.view->projectChips().at(0)->selected());
        s.view->projectChips().at(0)->click();
        QCOMPARE(m.project(), QStringLiteral("Pięć"));
        QCOMPARE(s.view->projectField()->text(), QStringLiteral("Pięć"));
    }

    void paperHidesTheSwitches() {
        Screen s;
        WritingModel& m = *s.rig.model;
        m.setNoBackspace(true);
        QVERIFY(!s.view->switches()->isHidden());
        m.setPlace(WritingPlace::paper);
        QVERIFY(s.view->switches()->isHidden());
        m.setPlace(WritingPlace::app);
        QVERIFY(!s.view->switches()->isHidden());
        // Hiding the switches leaves their settings alone, so a trip to paper and back keeps the
        // choice.
        QVERIFY(m.noBackspace());
    }

    void goalChipsAndFields() {
        Screen s;
        WritingModel& m = *s.rig.model;
        s.view->minutesField()->input()->clear();
        QTest::keyClicks(s.view->minutesField()->input(), QStringLiteral("90"));
        QCOMPARE(m.minutes(), 90);
        // 90 minutes matches none of the chips, so none may stay selected from the earlier value.
        for (Chip* c : s.view->minuteChips())
            QVERIFY(!c->selected());
        s.view->minuteChips().at(2)->click();
        QCOMPARE(m.minutes(), 30);
        QVERIFY(s.view->minuteChips().at(2)->selected());
        QCOMPARE(s.view->minutesField()->text(), QStringLiteral("30"));
        m.setGoal(WritingGoal::pages);
        QCOMPARE(s.view->pageChips().at(3)->text(), QStringLiteral("5 strony"));
        QCOMPARE(s.view->pageChips().at(0)->text(), QStringLiteral("1 strona"));
        s.view->pageChips().at(3)->click();
        QCOMPARE(m.pageGoal(), 5);
        s.view->pagesField()->input()->clear();
        // Text that is not a number sets the goal to 0 rather than keeping the 5 from the chip.
        QTest::keyClicks(s.view->pagesField()->input(), QStringLiteral("x"));
        QCOMPARE(m.pageGoal(), 0);
    }

    void recordToBeat_data() {
        // The place travels as an int, which spares the enum a metatype declaration; the test
        // casts it back.
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("line");
        QTest::newRow("app") << int(WritingPlace::app) << "Do pobicia: 412 słów · 1,4 str. A4 · ciąg 3:07";
        QTest::newRow("paper") << int(WritingPlace::paper) << "Do pobicia: 2 str. A5";
    }
    void recordToBeat() {
        QFETCH(int, place);
        QFETCH(QString, line);
        Screen s;
        WritingModel& m = *s.rig.model;
        const auto where = WritingPlace(place);
        // The arguments show up in the expected line: 412 words, 1.4 pages and a streak of 187 s,
        // which is 3:07. For paper only pages and format are shown, so those are overwritten.
        WritingSession best = WritingRig::record(QStringLiteral("Esej"), where, 412, 1.4, 187);
        if (where == WritingPlace::paper) {
            best.pages = 2;
            best.streak = 0;
            best.format = PageFormat::a5;
        }
        // The rivals each test one rule. This one is weaker, with the title in another case; the
        // last one has far higher numbers but belongs to the other place, so it must not count. In
        // the app row the equal later record must not displace the earlier one.
        s.rig.log->add(WritingRig::record(QStringLiteral("esej"), where, 400, 1.0, 10));
        s.rig.log->add(best);
        s.rig.log->add(WritingRig::record(QStringLiteral("ESEJ"), where, 412, 1.4, 187)); // a later tie
        s.rig.log->add(
            WritingRig::record(QStringLiteral("Esej"),
                               where == WritingPlace::app ? WritingPlace::paper : WritingPlace::app, 999, 9));
        m.setStream(false);
        // The blanks around the name must not keep it from matching the logged title.
        m.setProject(QStringLiteral(" Esej "));
        m.setPlace(where);
        QVERIFY(!s.view->recordLabel()->isHidden());
        QCOMPARE(s.view->recordLabel()->text(), line);
        QCOMPARE(WritingLines::bestToBeat(*s.rig.log, m.title(), where)->id, best.id);
    }

    // The usual screen fits the panel; a project with its chips scrolls.
    void looksRight() {
        Screen s;
        s.rig.log->add(
            WritingRig::record(QStringLiteral("Strumień świadomości"), WritingPlace::app, 412, 1.4, 187));
        s.view->show();
        // The button's geometry is read further down, so the window has to be shown and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(s.view.get()));
        QImage image = WaveRender::onWave(s.view.get(), QSize(540, 720));
        WaveRender::save(image, QStringLiteral("writing-setup.png"));
        // The button sits inside nested widgets, so its corner is mapped to the view's coordinates
        // before comparing it with the 540 by 720 panel. On failure the message gives the bottom
        // edge.
        const QRect start(s.view->startButton()->mapTo(s.view.get(), QPoint()),
                          s.view->startButton()->size());
        QVERIFY2(QRect(0, 0, 540, 720).contains(start), qPrintable(QString::number(start.bottom())));
        s.rig.model->setStream(false);
        s.rig.model->setProject(QStringLiteral("Powieść"));
        s.rig.log->add(WritingRig::record(QStringLiteral("Powieść")));
        image = WaveRender::onWave(s.view.get(), QSize(540, 720));
        WaveRender::save(image, QStringLiteral("writing-setup-project.png"));
    }
};

QTEST_MAIN(TestWritingSetupView)
#include "tst_writing_setup_view.moc"
