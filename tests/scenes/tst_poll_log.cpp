/*
 * Checks the log of poll answers, a list of texts under one key of a defaults file, each made of a
 * UTC time in whole seconds and the answer. Entries are appended through PollLog with a manual
 * clock that starts at 09:00:00, while odd or full logs are written straight to the key.
 */
#include "scenes/PollLog.h"

#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>
#include <QTest>

class TestPollLog : public QObject {
    Q_OBJECT

    QString path(const QTemporaryDir& dir) const { return dir.filePath(QStringLiteral("orvo.defaults")); }

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void theFirstAnswerStartsTheLog() {
        QTemporaryDir dir;
        ManualClock clock;
        clock.advance(0.7); // whole seconds only
        {
            Defaults defaults(path(dir));
            QVERIFY(PollLog::entries(defaults).isEmpty());
            PollLog::append(defaults, clock, QStringLiteral("otwarcie tak"));
            // The clock now stands 61.7 s after the start and must read 09:01:01; rounding instead
            // of truncating would give 09:01:02.
            clock.advance(61);
            PollLog::append(defaults, clock, QStringLiteral("brak odpowiedzi"));
        }
        // Read back from its file, types kept.
        Defaults reread(path(dir));
        QCOMPARE(PollLog::entries(reread),
                 (QStringList{QStringLiteral("2026-12-17T09:00:00Z otwarcie tak"),
                              QStringLiteral("2026-12-17T09:01:01Z brak odpowiedzi")}));
        QCOMPARE(reread.value(QStringLiteral("devaPollLog")).typeId(), int(QMetaType::QStringList));
        // The answer is always the last word: silence never reads as "nie".
        QCOMPARE(PollLog::entries(reread).last().section(QLatin1Char(' '), -1), QStringLiteral("odpowiedzi"));
    }

    void aValueThatIsNotAListOfTextsCountsAsEmpty_data() {
        QTest::addColumn<QVariant>("stored");
        // QVariant would turn a single text into a list of one, so the type itself has to be
        // checked, not whether it converts.
        QTest::newRow("a text") << QVariant(QStringLiteral("2026-12-17T09:00:00Z tak"));
        QTest::newRow("a number") << QVariant(12);
        // One wrong element discards the whole list, including the valid text before it.
        QTest::newRow("a list with a number") << QVariant(QVariantList{QStringLiteral("a tak"), 3});
        QTest::newRow("data") << QVariant(QByteArray("tak"));
    }
    void aValueThatIsNotAListOfTextsCountsAsEmpty() {
        QFETCH(QVariant, stored);
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(path(dir));
        defaults.setValue(QStringLiteral("devaPollLog"), stored);
        QVERIFY(PollLog::entries(defaults).isEmpty());
        // Appending on top of an unreadable value replaces it and starts a new log of one entry.
        PollLog::append(defaults, clock, QStringLiteral("nie"));
        QCOMPARE(PollLog::entries(defaults), QStringList{QStringLiteral("2026-12-17T09:00:00Z nie")});
    }

    void keepsTheNewest200() {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(path(dir));
        QStringList full;
        for (int i = 0; i < 200; ++i)
            full << QStringLiteral("2026-01-01T00:00:00Z n%1").arg(i);
        // Written directly to start at the limit: the next append makes 201 entries, so n0 drops
        // out and n1 becomes the first.
        defaults.setValue(QStringLiteral("devaPollLog"), full);
        PollLog::append(defaults, clock, QStringLiteral("aura nie"));
        const QStringList after = PollLog::entries(defaults);
        QCOMPARE(after.size(), 200);
        QCOMPARE(after.first(), QStringLiteral("2026-01-01T00:00:00Z n1"));
        QCOMPARE(after.last(), QStringLiteral("2026-12-17T09:00:00Z aura nie"));
    }
};

QTEST_GUILESS_MAIN(TestPollLog)
#include "tst_poll_log.moc"
