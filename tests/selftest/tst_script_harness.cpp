/*
 * Tests the parts a scripted self-test is built from: the JSON report, the text forms of its
 * details, timed waits, typed keys, mouse events and window pictures. Scripts run on a manual
 * clock, so time moves only when a test advances it, and a step can be checked just before and
 * just after it falls due. Typing, clicking and dragging go to real widgets, which record what
 * reached them. The report is compared with a stored file byte for byte.
 */
#include "../shell/AppFixture.h"
#include "TestSupport.h"
#include "engine/ChatModel.h"
#include "platform/Clock.h"
#include "platform/FloatingPanel.h"
#include "platform/ScriptedInput.h"
#include "selftest/DetailText.h"
#include "selftest/Script.h"
#include "selftest/ScriptInput.h"
#include "selftest/ScriptReport.h"
#include "selftest/Shot.h"

#include <QFile>
#include <QImageReader>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Takes ok as a JSON value rather than a bool, so that rows can also build records whose ok is a
// text or a number.
QJsonObject step(const QString& name, const QJsonValue& ok) {
    QJsonObject record{{QStringLiteral("step"), name}, {QStringLiteral("detail"), QString()}};
    if (!ok.isUndefined())
        record.insert(QStringLiteral("ok"), ok);
    return record;
}

// A window with one text field that counts what reaches it.
struct TypingWindow {
    QWidget window;
    // Has no parent until the layout takes it; from then on the window owns and deletes it.
    QLineEdit* field = new QLineEdit;
    int returns = 0;
    TypingWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        // The lambda holds this, so the struct has to stay at one address while the window lives.
        QObject::connect(field, &QLineEdit::returnPressed, [this] { ++returns; });
        window.resize(300, 80);
        window.show();
        // The typing test passes only the window, so the field must already have the focus.
        field->setFocus();
    }
};

// The coroutine keeps references to the clock and the log across its waits, so both must outlive
// the script.
Script<void> waitTwice(Clock& clock, QStringList& log) {
    log << QStringLiteral("start");
    co_await wait(clock, 1.0);
    log << QStringLiteral("after 1");
    co_await wait(clock, 0.5);
    log << QStringLiteral("after 1.5");
}

Script<int> inner(Clock& clock) {
    co_await wait(clock, 0.2);
    co_return 7;
}

Script<void> outer(Clock& clock, int& got) {
    // The outer script sleeps as long as the inner one does and then takes over its returned
    // value.
    got = co_await inner(clock);
}

} // namespace

class TestScriptHarness : public QObject {
    Q_OBJECT

private slots:
    void reportIsOkOnlyWhenEveryStepIs_data() {
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<bool>("ok");
        // An empty list holds no failed step and therefore counts as a success.
        QTest::newRow("no step") << QJsonArray() << true;
        QTest::newRow("all true") << QJsonArray{step("a", true), step("b", true)} << true;
        QTest::newRow("one false among true ones")
            << QJsonArray{step("a", true), step("b", false), step("c", true)} << false;
        QTest::newRow("a record without ok") << QJsonArray{step("a", true), step("b", QJsonValue())} << false;
        // Only the JSON boolean true passes; the text "true" and the number 1 are not converted.
        QTest::newRow("ok as a text") << QJsonArray{step("a", QStringLiteral("true"))} << false;
        QTest::newRow("ok as a number") << QJsonArray{step("a", 1)} << false;
    }
    void reportIsOkOnlyWhenEveryStepIs() {
        QFETCH(QJsonArray, steps);
        QFETCH(bool, ok);
        QCOMPARE(ScriptReport::allOk(steps), ok);
        const auto bytes = ScriptReport::bytes(steps);
        QVERIFY(bytes);
        const QJsonObject written = QJsonDocument::fromJson(*bytes).object();
        // The fallback is the opposite of the expected value, so a report whose ok is missing or
        // is not a boolean fails in both cases.
        QCOMPARE(written.value(QStringLiteral("ok")).toBool(!ok), ok);
        QCOMPARE(written.value(QStringLiteral("steps")).toArray(), steps);
    }

    void reportBytesMatchTheStoredLayout() {
        ScriptReport report;
        report.check(QStringLiteral("panel/fala"), true, DetailText::rect(QRectF(1085.5, 66, 540, 720)));
        report.check(QStringLiteral("czat: odpowiedź żółwia"), false,
                     QStringLiteral("pytanie: „Jak się czujesz?” → brak"));
        QCOMPARE(report.stepNames(), (QStringList{"panel/fala", "czat: odpowiedź żółwia"}));
        QFile fixture(TestSupport::fixture(QStringLiteral("selftest/raport.json")));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray expected = fixture.readAll();
        // Comparing bytes rather than parsed JSON also pins the order of keys, the spacing and the
        // way Polish letters and quotation marks are written.
        QCOMPARE(*ScriptReport::bytes(report.steps()), expected);

        QTemporaryDir folder;
        // Written, but a failed step makes the run a failure.
        QVERIFY(!ScriptReport::write(report.steps(), folder.path()));
        QFile written(folder.filePath(QStringLiteral("raport.json")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected);
    }

    void emptyReportAndLostReport() {
        QTemporaryDir folder;
        // No steps is a success, and the report file is still written.
        QVERIFY(ScriptReport::write({}, folder.path()));
        QFile written(folder.filePath(QStringLiteral("raport.json")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QJsonObject report = QJsonDocument::fromJson(written.readAll()).object();
        QCOMPARE(report, (QJsonObject{{"ok", true}, {"steps", QJsonArray()}}));
        // A folder that is not there: no report, and the run fails though every step held.
        const QString missing = folder.filePath(QStringLiteral("nie/ma"));
        QVERIFY(!ScriptReport::write(QJsonArray{step("a", true)}, missing));
        // Writing must not create the folder it was given.
        QVERIFY(!QFileInfo::exists(missing));
    }

    void detailForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The texts are made here, while the rows are built; the test function itself only
        // compares them.
        QTest::newRow("whole number") << DetailText::number(120) << "120.0";
        QTest::newRow("fraction") << DetailText::number(90.25) << "90.25";
        QTest::newRow("negative") << DetailText::number(-0.5) << "-0.5";
        // The sum of 0.1 and 0.2 is not exactly 0.3, and the text keeps the digits needed to read
        // the same double back.
        QTest::newRow("tenth stays short") << DetailText::number(0.1 + 0.2) << "0.30000000000000004";
        QTest::newRow("large, no exponent") << DetailText::number(1e7) << "10000000.0";
        // Points and rectangles drop the fraction of a whole number, giving 66, while single
        // numbers and tuples keep it, giving 66.0.
        QTest::newRow("point") << DetailText::point({1085.5, 66}) << "{1085.5, 66}";
        QTest::newRow("rectangle") << DetailText::rect({450, 80, 540, 720}) << "{{450, 80}, {540, 720}}";
        QTest::newRow("rectangle tuple")
            << DetailText::rectTuple({665, 380, 182.5, 238}) << "(665.0, 380.0, 182.5, 238.0)";
        QTest::newRow("list") << DetailText::list({"a", "b c"}) << R"(["a", "b c"])";
        QTest::newRow("empty list") << DetailText::list({}) << "[]";
        QTest::newRow("booleans") << DetailText::boolText(true) + DetailText::boolText(false) << "truefalse";
    }
    void detailForms() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void waitsAreTimersOfTheClock() {
        ManualClock clock;
        QStringList log;
        {
            Script<void> script = waitTwice(clock, log);
            // Creating a script runs none of it; the first line is logged only by start().
            QCOMPARE(log, QStringList());
            script.start();
            QCOMPARE(log, QStringList{"start"});
            QCOMPARE(clock.pendingTimers(), 1);
            // Just short of the first wait, so nothing may be logged yet.
            clock.advance(0.99);
            QCOMPARE(log.size(), 1);
            clock.advance(0.01);
            QCOMPARE(log, (QStringList{"start", "after 1"}));
            // Ended while it waits: its timer goes with it.
        }
        QCOMPARE(clock.pendingTimers(), 0);
        // Well past the remaining wait of 0.5. A timer left behind would resume a destroyed
        // coroutine here.
        clock.advance(5);
        QCOMPARE(log.size(), 2);

        int got = 0;
        Script<void> nested = outer(clock, got);
        nested.start();
        clock.advance(0.2);
        QVERIFY(nested.done());
        QCOMPARE(got, 7);
    }

    void waitReplyOnTheClock() {
        ManualClock clock;
        ChatModel chat;
        // Ready at once: no sleep at all.
        Script<bool> ready = ScriptInput::waitReply(clock, chat, 0);
        // Finishes inside start() because the chat is not busy, so no timer is ever set.
        ready.start();
        QVERIFY(ready.done());
        QVERIFY(ready.result());
        QCOMPARE(clock.pendingTimers(), 0);

        // Busy for good: false once the 150th sleep is over, not before.
        chat.setBusy(true);
        Script<bool> busy = ScriptInput::waitReply(clock, chat, 0);
        busy.start();
        // Each sleep lasts 0.1, so 149 of them end at 14.9 and the last one brings the limit of
        // 15.
        for (int i = 0; i < 149; ++i)
            clock.advance(0.1);
        QVERIFY(!busy.done());
        clock.advance(0.1);
        QVERIFY(busy.done());
        QVERIFY(!busy.result());

        // Ready while it sleeps: true at the next test.
        Script<bool> later = ScriptInput::waitReply(clock, chat, 0);
        later.start();
        // The tests fall at 0.1, 0.2, 0.3 and 0.4. At 0.35 the script is in its fourth sleep, so
        // it notices the change only after another 0.05.
        clock.advance(0.35);
        chat.setBusy(false);
        QVERIFY(!later.done());
        clock.advance(0.05);
        QVERIFY(later.done());
        QVERIFY(later.result());
    }

    void typedKeys_data() {
        QTest::addColumn<QChar>("c");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // Only the carriage return has a key code of its own; other characters travel as text with
        // key 0.
        QTest::newRow("return") << QChar('\r') << int(Qt::Key_Return) << "\r";
        QTest::newRow("letter") << QChar('a') << 0 << "a";
        QTest::newRow("Polish letter") << QChar(u'ż') << 0 << "ż";
        QTest::newRow("line feed is only text") << QChar('\n') << 0 << "\n";
    }
    void typedKeys() {
        QFETCH(QChar, c);
        QFETCH(int, key);
        QFETCH(QString, text);
        QCOMPARE(ScriptInput::keyFor(c), (ScriptInput::Key{key, text}));
    }

    void typingReachesTheFocusWidget() {
        ManualClock clock;
        TypingWindow w;
        Script<void> typing = ScriptInput::type(clock, QStringLiteral("Zażółć\r"), &w.window);
        typing.start();
        // The first key is sent within start(), before the clock moves.
        QCOMPARE(w.field->text(), QStringLiteral("Z"));
        // Six letters and the return make seven keys, with 0.01 for each.
        clock.advance(0.01 * 7);
        QVERIFY(typing.done());
        QCOMPARE(w.field->text(), QStringLiteral("Zażółć"));
        // The return reaches the field as a key press and triggers its signal, leaving the text as
        // it was.
        QCOMPARE(w.returns, 1);
    }

    void directEventsPassTheMonitorsPostedOnesDoNot() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        // Lets the events of showing the panel run first, so that they do not mix with the mouse
        // events below.
        QCoreApplication::processEvents();
        QWidget* panel = app.whatsUpPanel();
        QVERIFY(panel->windowHandle());
        QStringList trace;
        app.dragTrace = [&trace](const QString& line) { trace << line; };
        const QRectF before = f.frame(panel);

        // Mouse events sent directly reach the panel without the application's monitors seeing
        // them, so a drag of 120 leaves no trace and does not move the panel.
        ScriptInput::mouse(ScriptInput::MouseKind::down, panel, {270, 660});
        for (int k = 1; k <= 12; ++k)
            ScriptInput::mouse(ScriptInput::MouseKind::dragged, panel, {270.0 + 10 * k, 660});
        ScriptInput::mouse(ScriptInput::MouseKind::up, panel, {390, 660});
        QCoreApplication::processEvents();
        QCOMPARE(trace, QStringList());
        QCOMPARE(f.frame(panel), before);

        // Leftwards: the offscreen platform keeps windows on its own small screen.
        ScriptInput::post(ScriptInput::MouseKind::down, panel, {270, 660});
        for (int k = 1; k <= 12; ++k)
            ScriptInput::post(ScriptInput::MouseKind::dragged, panel, {270.0 - 10 * k, 660});
        ScriptInput::post(ScriptInput::MouseKind::up, panel, {150, 660});
        // Posted events wait in the queue, so nothing has happened until the event loop runs.
        QVERIFY(trace.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(trace.value(0), QStringLiteral("monitor 1 win=FloatingPanel"));
        QCOMPARE(trace.value(1), QStringLiteral("down on screen"));
        // One line for each of the twelve posted drags.
        QCOMPARE(trace.count(QStringLiteral("monitor 6 win=FloatingPanel")), 12);
        QCOMPARE(trace.last(), QStringLiteral("monitor 2 win=FloatingPanel"));
        // Fixed global positions: the panel follows the pointer, not itself.
        QCOMPARE(f.frame(panel), before.translated(-120, 0));
        // The wave's left edge started at the panel's, so it must have moved by the same 120.
        QCOMPARE(app.waveRect().x(), before.x() - 120);
    }

    void scriptedEventsAreMarked() {
        // The first two events carry the same buttons and differ only in their device, which is
        // what marks an event as scripted.
        QMouseEvent scripted(QEvent::MouseButtonPress, {}, {}, {}, Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier, ScriptedInput::pointer());
        QMouseEvent real(QEvent::MouseButtonPress, {}, {}, {}, Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, 0, 0, 0, "a", false, 1, ScriptedInput::keyboard());
        QVERIFY(ScriptedInput::isScripted(&scripted));
        QVERIFY(ScriptedInput::isScripted(&key));
        QVERIFY(!ScriptedInput::isScripted(&real));
        // An event that is not input has no device, and asking about it must simply give false.
        QEvent plain(QEvent::Show);
        QVERIFY(!ScriptedInput::isScripted(&plain));
    }

    void clickPressesAndReleasesAtTheCentre() {
        ManualClock clock;
        struct Pad : QWidget {
            // Keeps the kind and the local position of each event in order of arrival.
            QList<QPair<QEvent::Type, QPoint>> seen;
            void mousePressEvent(QMouseEvent* e) override {
                seen.append({e->type(), e->position().toPoint()});
            }
            void mouseReleaseEvent(QMouseEvent* e) override {
                seen.append({e->type(), e->position().toPoint()});
            }
        } pad;
        pad.resize(200, 100);
        pad.show();
        Script<void> clicking = ScriptInput::click(clock, &pad);
        clicking.start();
        // The press comes at once, within start(); the release follows after 0.08, which the two
        // advances of 0.079 and 0.001 reach exactly.
        QCOMPARE(pad.seen.size(), 1);
        clock.advance(0.079);
        QCOMPARE(pad.seen.size(), 1);
        clock.advance(0.001);
        QVERIFY(clicking.done());
        // The centre of 200 × 100 is (100, 50), and both halves of the click must land there.
        QCOMPARE(pad.seen.value(0), qMakePair(QEvent::MouseButtonPress, QPoint(100, 50)));
        QCOMPARE(pad.seen.value(1), qMakePair(QEvent::MouseButtonRelease, QPoint(100, 50)));
    }

    void shotsOfWindows() {
        QTemporaryDir folder;
        // Without a window there is no picture, and no file may appear either.
        QVERIFY(!shot(nullptr, QStringLiteral("brak"), folder.path()));
        QVERIFY(QDir(folder.path()).isEmpty());
        QWidget window;
        window.resize(120, 90);
        window.setStyleSheet(QStringLiteral("background: #2B3A4A"));
        // The window is never shown, so a picture must be possible of a hidden one too.
        QVERIFY(shot(&window, QStringLiteral("okno"), folder.path()));
        QImageReader reader(folder.filePath(QStringLiteral("okno.png")));
        QCOMPARE(reader.format(), QByteArray("png"));
        // The picture is in device pixels, so a screen with ratio 2 would give 240 × 180.
        QCOMPARE(reader.size(), QSize(120, 90) * window.devicePixelRatio());
        QVERIFY(!shot(&window, QStringLiteral("okno"), folder.filePath(QStringLiteral("nie-ma"))));
    }
};

QTEST_MAIN(TestScriptHarness)
#include "tst_script_harness.moc"
