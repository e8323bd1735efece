/*
 * Exercises the store that keeps the timed attempts of each task in one JSON file: how names fold
 * into keys, what record() reports back, which bytes are written, how tasks are ordered and zone
 * time is summed by day, and what becomes of a file that cannot be read. init() resets the folder
 * before every test and every data row, and a test that needs an existing file plants it before it
 * builds the store. Results are checked both in memory and on disk, in places through a second
 * store on the same path. The attempts have fixed UTC dates, so the expected texts can be written
 * out.
 */
#include "StoreFolder.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "focus/EffortStore.h"
#include "platform/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {

using TestFiles::readAll;

// A file that is missing or does not parse gives an empty object, so the comparison that follows
// fails instead of crashing.
QJsonObject readObject(const QString& path) {
    const auto value = Json::parse(readAll(path));
    return value ? value->toObject() : QJsonObject();
}

const QDateTime kAt(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC);

// Removal finds an attempt by its date, so attempts on one task are kept minutes apart.
QDateTime at(int minutes) {
    return kAt.addSecs(60 * minutes);
}

} // namespace

class TestEffortStore : public QObject {
    Q_OBJECT
private:
    StoreFolder m_store{QStringLiteral("efforts.json")};
    QString path(const QString& name = QStringLiteral("efforts.json")) const {
        return m_store.filePath(name);
    }
    // Whatever the fixture is called, it lands under the store's own file name, where path()
    // points.
    void copyFixture(const QString& name) { m_store.plant(QStringLiteral("efforts/") + name, true); }

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    void init() { m_store.reset(); }

    void defaultLocation() {
        QCOMPARE(EffortStore::defaultURL(),
                 qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvolane/efforts.json"));
        // The key is trimmed and in lower case, and the tab between two words becomes a single
        // blank.
        QCOMPARE(EffortStore::key(QStringLiteral("  mail DO\tinwestora ")),
                 QStringLiteral("mail do inwestora"));
    }

    // Each row records one more attempt on the same task.
    void outcomes_data() {
        // The lists run side by side: entry i of each belongs to attempt i. The last column is the
        // task's best time once all of them are recorded.
        QTest::addColumn<QList<double>>("seconds");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QList<qint64>>("ranks");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QList<double>>("previousBests"); // -1: none
        QTest::addColumn<double>("best");

        // 120 is slower than 90 and ranks 2; 75 beats both and ranks 1. Its previous best is 90,
        // as it stood before the attempt was added.
        QTest::newRow("races 90, 120, 75")
            << QList<double>{90, 120, 75} << QStringList{"race", "race", "race"} << QList<qint64>{1, 2, 1}
            << QList<qint64>{1, 2, 3} << QList<double>{-1, 90, 90} << 75.0;
        // The rank is one more than the number of strictly faster races, so a tie shares first
        // place.
        QTest::newRow("equal to the best ranks 1")
            << QList<double>{90, 90} << QStringList{"race", "race"} << QList<qint64>{1, 1}
            << QList<qint64>{1, 2} << QList<double>{-1, 90} << 90.0;
        // A zone attempt ranks 1 however long it took, and its count covers attempts of every
        // kind: three races and itself make 4. The best it reports is still that of the races.
        QTest::newRow("zone after three races")
            << QList<double>{90, 120, 75, 600} << QStringList{"race", "race", "race", "zone"}
            << QList<qint64>{1, 2, 1, 1} << QList<qint64>{1, 2, 3, 4} << QList<double>{-1, 90, 90, 75}
            << 75.0;
        // The race comes third but counts as the first, with no previous best, because the zone
        // and the steps before it are no races.
        QTest::newRow("races count only races")
            << QList<double>{300, 50, 40} << QStringList{"zone", "steps", "race"} << QList<qint64>{1, 1, 1}
            << QList<qint64>{1, 2, 1} << QList<double>{-1, -1, -1} << 40.0;
        // 61 is measured against the race of 60 alone: second of two, not of three.
        QTest::newRow("slower race after a zone")
            << QList<double>{60, 600, 61} << QStringList{"race", "zone", "race"} << QList<qint64>{1, 1, 2}
            << QList<qint64>{1, 2, 2} << QList<double>{-1, 60, 60} << 60.0;
    }
    void outcomes() {
        QFETCH(QList<double>, seconds);
        QFETCH(QStringList, kinds);
        QFETCH(QList<qint64>, ranks);
        QFETCH(QList<qint64>, counts);
        QFETCH(QList<double>, previousBests);
        QFETCH(double, best);
        EffortStore store(path());
        for (qsizetype i = 0; i < seconds.size(); ++i) {
            const EffortOutcome o = store.record(QStringLiteral("Mail do inwestora"), seconds.at(i),
                                                 at(int(i)), *TimerKinds::fromRaw(kinds.at(i)));
            QCOMPARE(o.seconds, seconds.at(i));
            QCOMPARE(o.rank, ranks.at(i));
            QCOMPARE(o.count, counts.at(i));
            QCOMPARE(o.previousBest,
                     previousBests.at(i) < 0 ? std::nullopt : std::optional(previousBests.at(i)));
            // Rank 1 is all that a record takes, so a first attempt, a tie and a zone attempt
            // count as records too.
            QCOMPARE(o.isRecord(), o.rank == 1);
            QCOMPARE(o.isFirst(), o.count == 1);
        }
        // Asked for in lower case, and the zone attempts in the rows above must not have moved it.
        QCOMPARE(store.segment(QStringLiteral("mail do inwestora"))->best(), std::optional(best));
        // What a new store reads back is what the first one held.
        EffortStore again(path());
        QCOMPARE(again.segments(), store.segments());
    }

    void namesDifferingInCaseAndSpacingAreOneTask() {
        EffortStore store(path());
        store.record(QStringLiteral("Mail do inwestora"), 90, at(0), TimerKind::race);
        store.record(QStringLiteral("  mail DO inwestora "), 80, at(1), TimerKind::race);
        QCOMPARE(store.segments().size(), 1);
        // Looking a task up folds the name just as recording does, the doubled blank included.
        const TaskSegment* s = store.segment(QStringLiteral("MAIL do  inwestora"));
        QVERIFY(s);
        // The spelling of the first attempt stays; later ones do not rename the task.
        QCOMPARE(s->name, QStringLiteral("Mail do inwestora"));
        QCOMPARE(s->efforts.size(), 2);
        QCOMPARE(store.segments().firstKey(), QStringLiteral("mail do inwestora"));
        // A new task keeps its trimmed name; a blank one sits under the empty key.
        store.record(QStringLiteral("\n  Raport Q3 \t"), 10, at(2), TimerKind::zone);
        QCOMPARE(store.segment(QStringLiteral("raport q3"))->name, QStringLiteral("Raport Q3"));
        store.record(QStringLiteral("   "), 5, at(3), TimerKind::race);
        QCOMPARE(store.segments().value(QString()).name, QString());
        QCOMPARE(store.segment(QString())->efforts.size(), 1);
    }

    void fileLayoutOfEachKind() {
        EffortStore store(path());
        // One signal for each attempt recorded, hence three below.
        QSignalSpy changed(&store, &EffortStore::segmentsChanged);
        store.record(QStringLiteral("Raport"), 90.5, at(0), TimerKind::race);
        store.record(QStringLiteral("Raport"), 600, at(1), TimerKind::zone);
        store.record(QStringLiteral("Raport"), 1200, at(2), TimerKind::steps, 3);
        QCOMPARE(changed.count(), 3);
        const QByteArray bytes = readAll(path());
        // Our own writer's text is the stored layout itself.
        QCOMPARE(Json::write(*Json::parse(bytes)), std::optional(bytes));
        const QJsonArray efforts = readObject(path()).value("raport").toObject().value("efforts").toArray();
        QCOMPARE(efforts.size(), 3);
        // Absent steps are left out of the file, not written as null. Objects compare without
        // regard to the order of their members; the order is covered by the byte comparison above.
        QCOMPARE(efforts.at(0).toObject(),
                 (QJsonObject{{"date", "2026-12-17T10:00:00Z"}, {"kind", "race"}, {"seconds", 90.5}}));
        QCOMPARE(efforts.at(1).toObject(),
                 (QJsonObject{{"date", "2026-12-17T10:01:00Z"}, {"kind", "zone"}, {"seconds", 600}}));
        QCOMPARE(efforts.at(2).toObject(),
                 (QJsonObject{
                     {"date", "2026-12-17T10:02:00Z"}, {"kind", "steps"}, {"seconds", 1200}, {"steps", 3}}));
        QCOMPARE(readObject(path()).value("raport").toObject().value("name").toString(),
                 QStringLiteral("Raport"));
    }

    // Recording an attempt and removing it again must bring the file back to its first bytes. That
    // holds only if loading loses nothing the file contains and the writer uses the very same
    // layout.
    void storedLayoutRewritesByteForByte() {
        copyFixture(QStringLiteral("stored.json"));
        const QByteArray original = readAll(path());
        EffortStore store(path());
        QCOMPARE(store.loadStatus(), EffortStore::LoadStatus::Loaded);
        QCOMPARE(store.segments().size(), 2);
        const TaskSegment* review = store.segment(QStringLiteral("Przegląd pipeline’u / \"Q3\""));
        QVERIFY(review);
        QCOMPARE(review->efforts.first().steps, std::optional<qint64>(3));
        QCOMPARE(review->efforts.first().seconds, 1830.5);
        // The date keeps its milliseconds in memory, so its removal finds it.
        const QDateTime precise = at(0).addMSecs(437);
        // Another spelling of a task already in the file, so the attempt joins it and the task is
        // still there after the removal.
        store.record(QStringLiteral("mail do INWESTORA"), 70.125, precise, TimerKind::race);
        QVERIFY(readAll(path()) != original);
        // The file has whole seconds only, without the 437 ms. A store opened anew would hold the
        // shorter date, and the removal below would match nothing in it.
        QVERIFY(readAll(path()).contains("\"2026-12-17T10:00:00Z\""));
        store.removeEffort(QStringLiteral("Mail do inwestora"), precise);
        QCOMPARE(readAll(path()), original);
        // A file that was read well is rewritten in its place, with no copy set aside.
        QVERIFY(store.file().damagedCopy().isEmpty());
    }

    void kindlessAttemptsCountAsRaces() {
        copyFixture(QStringLiteral("kindless.json"));
        EffortStore store(path());
        QCOMPARE(store.loadStatus(), EffortStore::LoadStatus::Loaded);
        const TaskSegment* s = store.segment(QStringLiteral("raport"));
        QVERIFY(s);
        // Neither attempt has a kind in the file; they become races when asked for, not when
        // loaded, as the rewrite further down shows.
        QCOMPARE(s->races().size(), 2);
        QCOMPARE(s->best(), std::optional(80.0));
        // Two races with a best of 80 and an average of 90 are 80 and 100.
        QCOMPARE(s->average(), std::optional(90.0));
        QCOMPARE(s->lastDate(), std::optional(QDateTime(QDate(2026, 12, 17), QTime(8, 30), Qt::UTC)));
        // A task without attempts stays as found, and sorts last.
        QCOMPARE(store.segment(QStringLiteral("extra"))->efforts.size(), 0);
        QCOMPARE(store.recent().last().name, QStringLiteral("Extra"));
        const QTimeZone utc = QTimeZone::utc();
        QCOMPARE(store.zoneToday(kAt, utc), 300.0);
        // 90 falls between 80 and 100: second of three, with the best still at 80.
        const EffortOutcome o = store.record(QStringLiteral("Raport"), 90, at(0), TimerKind::race);
        QCOMPARE(o.rank, 2);
        QCOMPARE(o.count, 3);
        QCOMPARE(o.previousBest, std::optional(80.0));
        // Unknown members are not kept, and what has no kind stays without one.
        const QJsonArray efforts = readObject(path()).value("raport").toObject().value("efforts").toArray();
        QCOMPARE(efforts.at(0).toObject(), (QJsonObject{{"date", "2026-12-14T10:00:00Z"}, {"seconds", 80}}));
        QVERIFY(!readAll(path()).contains("colour"));
    }

    void zoneTodayInAPinnedZone() {
        // In Warsaw (UTC+1 in December) midnight falls at 23:00 UTC.
        const QTimeZone warsaw("Europe/Warsaw");
        // Without the system's time zone data, the sums below would say nothing about the day's
        // limits.
        QVERIFY(warsaw.isValid());
        EffortStore store(path());
        // The last second of 17 December in Warsaw; the next line is the first moment of the 18th.
        const QDateTime lateEvening(QDate(2026, 12, 17), QTime(22, 59, 59), Qt::UTC);
        const QDateTime midnight(QDate(2026, 12, 17), QTime(23, 0), Qt::UTC);
        store.record(QStringLiteral("A"), 100, lateEvening, TimerKind::zone);
        store.record(QStringLiteral("B"), 200, midnight, TimerKind::zone);
        // Only zone attempts are summed, so these 50 seconds appear in no total: the 18th has 200
        // + 400 = 600.
        store.record(QStringLiteral("B"), 50, midnight.addSecs(60), TimerKind::race);
        store.record(QStringLiteral("C"), 400, midnight.addSecs(3600), TimerKind::zone);
        QCOMPARE(store.zoneToday(lateEvening, warsaw), 100.0);
        QCOMPARE(store.zoneToday(midnight, warsaw), 600.0);
        // A day runs from midnight up to the next one, which no longer belongs to it: its last
        // second still gives 600, the moment after it 0.
        QCOMPARE(store.zoneToday(midnight.addDays(1).addSecs(-1), warsaw), 600.0);
        QCOMPARE(store.zoneToday(midnight.addDays(1), warsaw), 0.0);
        // The same attempts in UTC all fall on one day but the first.
        QCOMPARE(store.zoneToday(midnight, QTimeZone::utc()), 300.0);
    }

    void removingTheOnlyAttemptRemovesTheTask() {
        EffortStore store(path());
        store.record(QStringLiteral("Raport"), 90, at(0), TimerKind::race);
        store.record(QStringLiteral("Inne"), 30, at(1), TimerKind::zone);
        // The leading blank and the lower case show that removal folds the name as well.
        store.removeEffort(QStringLiteral(" raport"), at(0));
        QVERIFY(!store.segment(QStringLiteral("Raport")));
        QCOMPARE(store.segments().size(), 1);
        QVERIFY(!readObject(path()).contains("raport"));
        store.removeEffort(QStringLiteral("Inne"), at(1));
        // Removing the last task leaves an empty object in the file, whereas clear() deletes the
        // file.
        QCOMPARE(readAll(path()), QByteArray("{}"));
        QCOMPARE(EffortStore(path()).segments().size(), 0);
    }

    void removalsThatMatchNothing() {
        EffortStore store(path());
        store.record(QStringLiteral("Raport"), 90, at(0), TimerKind::race);
        // Kept to compare with after foreign bytes have replaced the file behind the store's back.
        const QByteArray written = readAll(path());
        // An unknown task writes nothing at all: a stranger's bytes stay.
        QVERIFY(Json::writeFileAtomically(path(), "sentinel"));
        QSignalSpy changed(&store, &EffortStore::segmentsChanged);
        store.removeEffort(QStringLiteral("Nieznane"), at(0));
        QCOMPARE(readAll(path()), QByteArray("sentinel"));
        QCOMPARE(changed.count(), 0);
        // A known task whose dates do not match rewrites the file unchanged.
        store.removeEffort(QStringLiteral("Raport"), at(0).addMSecs(1));
        // The foreign bytes are gone: the store writes what it holds in memory and does not read
        // the file again first. One millisecond was enough for the dates not to match.
        QCOMPARE(readAll(path()), written);
        QCOMPARE(store.segment(QStringLiteral("Raport"))->efforts.size(), 1);
    }

    void recentOrder() {
        EffortStore store(path());
        QVERIFY(store.recent().isEmpty());
        store.record(QStringLiteral("Stare"), 90, at(0), TimerKind::race);
        store.record(QStringLiteral("Nowe"), 90, at(5), TimerKind::race);
        store.record(QStringLiteral("Środek"), 90, at(2), TimerKind::race);
        // Recorded again at minute 9, which lifts the oldest task above minute 5 and minute 2.
        store.record(QStringLiteral("Stare"), 10, at(9), TimerKind::steps, 1); // any kind counts
        QStringList names;
        for (const TaskSegment& s : store.recent())
            names << s.name;
        QCOMPARE(names, (QStringList{"Stare", "Nowe", "Środek"}));
        // The date that makes a task recent is its latest, not its last stored.
        store.record(QStringLiteral("Nowe"), 10, at(1), TimerKind::zone);
        // Its last stored attempt is from minute 1, but minute 5 still counts and keeps it ahead
        // of the task from minute 2.
        QCOMPARE(store.recent().at(1).name, QStringLiteral("Nowe"));
    }

    void clearEmptiesAndDeletes() {
        EffortStore store(path());
        store.record(QStringLiteral("Raport"), 90, at(0), TimerKind::race);
        QVERIFY(QFile::exists(path()));
        store.clear();
        QVERIFY(store.segments().isEmpty());
        // The file goes away altogether; it is not written as an empty object.
        QVERIFY(!QFile::exists(path()));
        store.clear(); // nothing to delete: nothing happens
        QVERIFY(!QFile::exists(path()));
    }

    void damagedFilesAreKeptAside_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("bytes"); // used when there is no fixture
        QTest::newRow("fractional date") << QStringLiteral("fractional-date.json") << QByteArray();
        QTest::newRow("without name") << QStringLiteral("no-name.json") << QByteArray();
        QTest::newRow("not JSON") << QStringLiteral("not-json.json") << QByteArray();
        // The date names an exact moment, yet only the form ending in Z is read.
        QTest::newRow("date with an offset")
            << QString()
            << QByteArray(
                   R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00+01:00", "seconds": 1}]}})");
        QTest::newRow("seconds missing")
            << QString()
            << QByteArray(R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z"}]}})");
        // Valid JSON in this row and the next; it is the store's own rules for the members that
        // refuse the file.
        QTest::newRow("fractional steps")
            << QString()
            << QByteArray(
                   R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z", "seconds": 1, "steps": 1.5}]}})");
        QTest::newRow("kind of another type")
            << QString()
            << QByteArray(
                   R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z", "seconds": 1, "kind": 2}]}})");
        QTest::newRow("a list at the top") << QString() << QByteArray("[]");
        // Both columns are empty, so a file of zero bytes is written. That counts as damaged,
        // unlike a file that does not exist.
        QTest::newRow("empty file") << QString() << QByteArray();
    }
    void damagedFilesAreKeptAside() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, bytes);
        if (!fixture.isEmpty())
            copyFixture(fixture);
        else
            QVERIFY(Json::writeFileAtomically(path(), bytes));
        const QByteArray original = readAll(path());
        EffortStore store(path());
        QVERIFY(store.segments().isEmpty());
        // The bytes could be read but made no sense; a file that gives no bytes at all is reported
        // as Unreadable.
        QCOMPARE(store.loadStatus(), EffortStore::LoadStatus::Undecodable);
        QCOMPARE(readAll(path()), original); // loading never touches it
        // The stamp becomes part of the copy's name, so it is fixed here: 20:05:09 UTC on 18
        // December gives 20261218T200509Z.
        store.file().setStampTime(QDateTime(QDate(2026, 12, 18), QTime(20, 5, 9), Qt::UTC));
        // The first change moves the damaged file away; until then it stays where it was.
        store.record(QStringLiteral("Nowe"), 12, at(0), TimerKind::race);
        const QString aside = path() + QStringLiteral(".damaged-20261218T200509Z");
        QCOMPARE(store.file().damagedCopy(), aside);
        QCOMPARE(readAll(aside), original);
        // The new file starts from nothing: no part of the damaged one is carried over.
        QCOMPARE(EffortStore(path()).segments().keys(), QStringList{"nowe"});
    }

    void unreadableFileIsKeptAside() {
        // A folder in the file's place cannot be read as a file (root reads any file).
        QVERIFY(QDir().mkpath(path()));
        EffortStore store(path());
        QCOMPARE(store.loadStatus(), EffortStore::LoadStatus::Unreadable);
        store.record(QStringLiteral("Nowe"), 12, at(0), TimerKind::race);
        // The folder itself now stands under the other name, and a regular file has taken its
        // place.
        QVERIFY(QFileInfo(store.file().damagedCopy()).isDir());
        QVERIFY(QFileInfo(path()).isFile());
    }

    void damagedFileThatCannotMoveIsNeverOverwritten() {
        copyFixture(QStringLiteral("not-json.json"));
        const QByteArray original = readAll(path());
        // An immutable file can be neither renamed nor replaced, even by root. Setting the flag
        // takes rights and a file system that knows it; a missing chattr gives a nonzero result as
        // well, and the test is skipped.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path()}) != 0)
            QSKIP("the file system cannot make a file immutable");
        // Runs even when a check below returns early. A file left immutable could not be deleted,
        // and its folder would stay behind.
        auto release = qScopeGuard([this] {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path()});
        });
        EffortStore store(path());
        store.record(QStringLiteral("Nowe"), 12, at(0), TimerKind::race);
        // No copy is reported, because the move failed. The store then gives up the write, so the
        // old bytes survive at the cost of the new attempt not reaching the disk.
        QVERIFY(store.file().damagedCopy().isEmpty());
        QCOMPARE(readAll(path()), original);
        // The attempt lives on in memory.
        QCOMPARE(store.segment(QStringLiteral("nowe"))->efforts.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEffortStore)
#include "tst_effort_store.moc"
