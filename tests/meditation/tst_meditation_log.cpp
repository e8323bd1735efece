/*
 * Checks the meditation log against real files: how records are read and written, what happens to
 * a damaged file, and how the total and the streak are worked out. Each change is saved at once,
 * so the tests make a change through one log and then read the file or open a second log on the
 * same path. The store folder is reset before each test and each table row, and a manual clock
 * with a set time zone fixes what today means for the streak.
 */
#include "StoreFolder.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "meditation/MeditationLog.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using TestFiles::readAll;

// Leaves the id as the session type sets it; addAndRemove() relies on two sessions made here
// having different ones. A test that needs a particular length passes it, and the rest get 600 s.
MeditationSession at(const QDateTime& date, double seconds = 600) {
    MeditationSession s;
    s.date = date;
    s.seconds = seconds;
    s.planned = 600;
    s.sound = QStringLiteral("Cisza");
    s.breath = QStringLiteral("Równy 4·4");
    return s;
}

} // namespace

class TestMeditationLog : public QObject {
    Q_OBJECT
private:
    StoreFolder m_store{QStringLiteral("Orvolane/meditation.json")};
    QString path() const { return m_store.path(); }
    void plant(const QString& fixture) { m_store.plant(QStringLiteral("meditation/") + fixture, true); }
    QStringList folderEntries() const { return m_store.entries(); }

private slots:
    // Runs once, ahead of the first init(), so the home folder is checked before any test resets
    // or writes the store.
    void initTestCase() { TestSupport::requirePrivateHome(); }
    void init() { m_store.reset(); }

    void defaultLocation() {
        QCOMPARE(MeditationLog::defaultURL(),
                 qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvolane/meditation.json"));
    }

    // The stored layout reads and goes back out byte for byte.
    void readsAndWritesTheStoredLayout() {
        plant(QStringLiteral("good.json"));
        const QByteArray original = readAll(path());
        MeditationLog log(path());
        QCOMPARE(log.loadStatus(), MeditationLog::LoadStatus::Loaded);
        QCOMPARE(log.sessions().size(), 2);
        const MeditationSession& a = log.sessions().at(0);
        QCOMPARE(a.id, QUuid(QStringLiteral("0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9")));
        QCOMPARE(a.date, QDateTime(QDate(2026, 12, 15), QTime(19, 30, 5), Qt::UTC));
        QCOMPARE(a.seconds, 600.4);
        QCOMPARE(a.planned, 600.0);
        QCOMPARE(a.sound, QStringLiteral("Cisza"));
        QCOMPARE(a.breath, QStringLiteral("Równy 4·4"));
        QCOMPARE(*a.mood, QStringLiteral("Lżej"));
        QCOMPARE(*a.note, QStringLiteral("spokój"));
        QCOMPARE(*a.voiceNote, QStringLiteral("notatka-1.m4a"));
        const MeditationSession& b = log.sessions().at(1);
        QVERIFY(!b.mood && !b.note && !b.voiceNote);

        // Encoding what was read must give the same bytes, so key order, spacing and number format
        // are all part of the contract with files already stored.
        QCOMPARE(*MeditationLog::encodeBytes(log.sessions()), original);
        log.remove(QUuid::createUuid()); // nothing matches, still written
        QCOMPARE(log.sessions().size(), 2);
        QCOMPARE(readAll(path()), original);
        // Masks out all but the read bits of group and others and expects none left: after the
        // rewrite only the owner may read the log.
        QCOMPARE(QFileInfo(path()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // A record without the optional keys keeps them out; its date keeps whole seconds.
    void roundTripOfANewRecord() {
        MeditationLog log(path());
        // The 750 ms are there to show cutting rather than rounding: the file must say 08:01:02,
        // where rounding would give 08:01:03.
        MeditationSession s = at(QDateTime(QDate(2026, 12, 17), QTime(8, 1, 2, 750), Qt::UTC), 61.25);
        log.add(s);
        const QByteArray written = readAll(path());
        // Absent values must not appear even as null, so the word itself is searched for along
        // with the three keys.
        for (const char* key : {"\"mood\"", "\"note\"", "\"voiceNote\"", "null"})
            QVERIFY2(!written.contains(key), key);
        QVERIFY(written.contains("\"date\" : \"2026-12-17T08:01:02Z\""));
        QVERIFY(written.contains("\"seconds\" : 61.25"));
        MeditationLog again(path());
        QCOMPARE(again.sessions().size(), 1);
        // Equality takes in the date, so the expected session loses its fraction first, as the
        // saved one did.
        s.date = QDateTime(QDate(2026, 12, 17), QTime(8, 1, 2), Qt::UTC);
        QCOMPARE(again.sessions().at(0), s);
    }

    void optionalKeysNull() {
        plant(QStringLiteral("optional-null.json"));
        MeditationLog log(path());
        QCOMPARE(log.sessions().size(), 1);
        const MeditationSession& s = log.sessions().at(0);
        // A null is accepted on reading and means the same as a missing key, although the log
        // itself writes no nulls.
        QVERIFY(!s.mood && !s.note && !s.voiceNote);
        QCOMPARE(s.id, QUuid(QStringLiteral("2A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9")));
    }

    // One bad record fails the file: the log is empty, loading writes
    // nothing, and the first change keeps the original aside whole.
    void damagedFiles_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("no breath") << "no-breath.json";
        QTest::newRow("fractional-second date") << "fractional-date.json";
        QTest::newRow("not an array") << "not-array.json";
    }
    void damagedFiles() {
        QFETCH(QString, fixture);
        plant(fixture);
        const QByteArray original = readAll(path());
        {
            // This log only loads and is gone at the end of the block, so the checks that follow
            // see what loading alone leaves behind: the same bytes and no second file.
            MeditationLog log(path());
            QVERIFY(log.sessions().isEmpty());
            QVERIFY(log.loadStatus() != MeditationLog::LoadStatus::Loaded);
        }
        QCOMPARE(readAll(path()), original);
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("meditation.json")});

        MeditationLog log(path());
        // The first change is what moves the damaged original aside. The new file then holds just
        // the added session, as the fresh log at the end shows.
        log.add(at(QDateTime(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC)));
        const QString aside = log.file().damagedCopy();
        QVERIFY(QFileInfo(aside).fileName().startsWith(QStringLiteral("meditation.json.damaged-")));
        QCOMPARE(readAll(aside), original);
        QCOMPARE(MeditationLog(path()).sessions().size(), 1);
    }

    void addAndRemove() {
        MeditationLog log(path());
        QSignalSpy changed(&log, &MeditationLog::sessionsChanged);
        MeditationSession a = at(QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::UTC));
        MeditationSession b = at(QDateTime(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC));
        log.add(a);
        log.add(b);
        // The same session is added a second time on purpose: one remove by its id must leave
        // nothing of it behind.
        log.add(a);
        log.remove(a.id);
        QCOMPARE(log.sessions(), QVector<MeditationSession>{b});
        // Three additions and one removal, one signal for each.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(MeditationLog(path()).sessions(), QVector<MeditationSession>{b});
    }

    void totalMinutes_data() {
        QTest::addColumn<QList<double>>("seconds");
        QTest::addColumn<int>("minutes");
        QTest::newRow("empty") << QList<double>{} << 0;
        // 89 + 60 = 149 s is 2.48 minutes and gives 2, while 150 s is exactly 2.5 and gives 3.
        QTest::newRow("89 + 60 s") << QList<double>{89, 60} << 2;
        QTest::newRow("90 + 60 s, half up") << QList<double>{90, 60} << 3;
        // The seconds are summed before rounding: 29.75 + 0.25 = 30 s is half a minute and gives
        // 1, where rounding each session by itself would give 0.
        QTest::newRow("fractions add up") << QList<double>{29.75, 0.25} << 1;
    }
    void totalMinutes() {
        QFETCH(QList<double>, seconds);
        QFETCH(int, minutes);
        MeditationLog log(path());
        for (double s : seconds)
            log.add(at(QDateTime(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC), s));
        QCOMPARE(log.totalMinutes(), minutes);
    }

    // Days are counted in the user's zone; "now" is 17 Dec 2026, 12:00 in Warsaw.
    void streak_data() {
        QTest::addColumn<QList<int>>("daysAgo");
        QTest::addColumn<int>("streak");
        QTest::newRow("empty") << QList<int>{} << 0;
        QTest::newRow("today, yesterday, the day before") << QList<int>{0, 1, 2} << 3;
        QTest::newRow("twice today") << QList<int>{0, 0} << 1;
        // A day without a session yet does not break the streak: counting may start from
        // yesterday. With the latest session two days ago it is over and gives 0.
        QTest::newRow("yesterday and before, not yet today") << QList<int>{1, 2} << 2;
        QTest::newRow("two days ago") << QList<int>{2} << 0;
        QTest::newRow("a gap ends it") << QList<int>{0, 1, 3, 4} << 2;
        // -1 day ago is tomorrow, which neither starts a streak nor lengthens one.
        QTest::newRow("a future one does not count") << QList<int>{-1} << 0;
        QTest::newRow("future beside today") << QList<int>{-1, 0} << 1;
    }
    void streak() {
        QFETCH(QList<int>, daysAgo);
        QFETCH(int, streak);
        const QTimeZone warsaw("Europe/Warsaw");
        // Noon in Warsaw is 11:00 UTC in December. The clock and the sessions work in UTC, and the
        // zone set below turns them back into local days, whatever zone the machine is in.
        ManualClock clock(QDateTime(QDate(2026, 12, 17), QTime(12, 0), warsaw).toUTC());
        MeditationLog log(path(), &clock);
        log.setTimeZone(warsaw);
        for (int ago : daysAgo)
            log.add(at(QDateTime(QDate(2026, 12, 17).addDays(-ago), QTime(7, 30), warsaw).toUTC()));
        QCOMPARE(log.streakDays(), streak);
    }

    // Across the change to summer time a day is 23 hours long, and days are
    // calendar days: 00:30 and 23:30 local both belong to their own date.
    void streakAcrossADstChange() {
        const QTimeZone warsaw("Europe/Warsaw");
        // Stepping back by 24 hours from 00:30 on 29 March would land on 23:30 on the 27th and
        // skip the 28th, which has only 23 hours. The streak of 3 holds only if the count goes by
        // dates.
        ManualClock clock(QDateTime(QDate(2027, 3, 29), QTime(0, 30), warsaw).toUTC());
        MeditationLog log(path(), &clock);
        log.setTimeZone(warsaw);
        log.add(at(QDateTime(QDate(2027, 3, 27), QTime(23, 30), warsaw).toUTC()));
        log.add(at(QDateTime(QDate(2027, 3, 28), QTime(0, 30), warsaw).toUTC()));
        log.add(at(QDateTime(QDate(2027, 3, 28), QTime(23, 30), warsaw).toUTC()));
        log.add(at(QDateTime(QDate(2027, 3, 29), QTime(0, 10), warsaw).toUTC()));
        QCOMPARE(log.streakDays(), 3);
        // In UTC the same instants fall on 27, 27, 28 and 28 March, and "now" on the 28th.
        log.setTimeZone(QTimeZone::utc());
        // The sessions are the same and only the zone has changed, so a streak worked out earlier
        // must not be reused after setTimeZone().
        QCOMPARE(log.streakDays(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMeditationLog)
#include "tst_meditation_log.moc"
