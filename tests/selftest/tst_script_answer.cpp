/*
 * Checks that a coroutine waiting on a callback goes on with the callback's value, in three
 * orders: the answer comes later, during the asking call itself, or after the coroutine is
 * destroyed. A log of strings shows how far the coroutine got.
 */
#include "selftest/Script.h"
#include "selftest/ScriptAnswer.h"

#include <QtTest>
#include <functional>
#include <optional>

namespace {

using Reply = Answer<int>::Reply;

// Awaits one answer and notes where the script stands.
Script<void> awaitOne(std::function<void(Reply)> start, QStringList& log) {
    // The log is held by reference across the wait, so it must outlive the script.
    log << QStringLiteral("asked");
    const int value = co_await answer<int>(std::move(start));
    log << QStringLiteral("got %1").arg(value);
}

} // namespace

// A script awaiting a call that answers through a callback.
class TestScriptAnswer : public QObject {
    Q_OBJECT
private slots:
    void answerLater() {
        QStringList log;
        Reply kept;
        Script<void> script = awaitOne([&kept](Reply reply) { kept = std::move(reply); }, log);
        script.start();
        QCOMPARE(log, QStringList{"asked"});
        QVERIFY(!script.done());
        // The script resumes inside this call, so the log is complete when it returns.
        kept(5);
        QCOMPARE(log, (QStringList{"asked", "got 5"}));
        QVERIFY(script.done());
        // Only the first answer counts.
        kept(6);
        QCOMPARE(log.size(), 2);
    }

    void answerWithinTheCall() {
        QStringList log;
        Script<void> script = awaitOne([](const Reply& reply) { reply(9); }, log);
        script.start();
        QCOMPARE(log, (QStringList{"asked", "got 9"}));
        QVERIFY(script.done());
    }

    void answerAfterTheScriptWent() {
        QStringList log;
        Reply kept;
        {
            Script<void> script = awaitOne([&kept](Reply reply) { kept = std::move(reply); }, log);
            script.start();
        }
        // The callback outlives the script and must then do nothing rather than resume a destroyed
        // coroutine.
        kept(1);
        QCOMPARE(log, QStringList{"asked"});
    }
};

QTEST_GUILESS_MAIN(TestScriptAnswer)
#include "tst_script_answer.moc"
