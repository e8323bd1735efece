/*
 * Tests the log of finished tasks as a file and as a list: loading, exact output, each kind of
 * change, and the summary counted from it. Most tests make changes on one DoneLog and then open a
 * second one on the same path, or compare raw bytes, to prove what reached the disk. Loading and
 * saving each have a fast path, and both are held to a plain reference: the strict JSON reader for
 * one, a full encoding of all entries for the other. The folder is emptied before each test and
 * each table row, so no file carries over.
 */
#include "TestSupport.h"
#include "kit/DoneLog.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>
#include <limits>

namespace {

// The id is left as DoneEntry sets it, and the tests rely on two entries made here having
// different ones.
DoneEntry entry(const QString& task, const QDateTime& finished, double worked = 60) {
    DoneEntry e;
    e.task = task;
    e.finished = finished;
    e.worked = worked;
    return e;
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A whole second, so entries stamped with it come back equal after a save, which drops fractions.
const QDateTime kAt(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC);

} // namespace

class TestDoneLog : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString& name = QStringLiteral("done-tasks.json")) const {
        return m_dir.filePath(name);
    }

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    // QTest runs this before each test function and each data row. Removing the folder also clears
    // subfolders and copies of damaged files; it has to be made again because removeRecursively
    // deletes the folder itself too.
    void init() {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void defaultLocation() {
        QCOMPARE(DoneLog::defaultURL(),
                 qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvolane/done-tasks.json"));
    }

    void readsTheStoredLayout() {
        QFile::copy(TestSupport::fixture(QStringLiteral("done-log/good.json")), path());
        DoneLog log(path());
        QCOMPARE(log.loadStatus(), DoneLog::LoadStatus::Loaded);
        QCOMPARE(log.entries().size(), 2);
        const DoneEntry& a = log.entries().at(0);
        QCOMPARE(a.task, QStringLiteral("Raport  Kwartalny"));
        QCOMPARE(a.finished, QDateTime(QDate(2026, 12, 17), QTime(9, 41, 7), Qt::UTC));
        QCOMPARE(a.worked, 1432.5);
        QCOMPARE(a.planned, 1500.0);
        // The first entry has none of the optional keys. They must come out as absent, not as
        // empty strings or null ids, or the list would take them for real notes.
        QVERIFY(a.done && !a.note && !a.voiceNote && !a.readingId && !a.writingId && !a.meditationId);
        const DoneEntry& b = log.entries().at(1);
        QCOMPARE(b.id, QUuid::fromString(QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100")));
        QCOMPARE(b.agent, 12.25);
        QVERIFY(!b.done);
        QCOMPARE(b.note.value(), QStringLiteral("dobre/złe"));
        QCOMPARE(b.voiceNote.value(), QStringLiteral("notatka-1.m4a"));
        QVERIFY(b.readingId.has_value());
        QVERIFY(!b.writingId); // null reads as absent
    }

    void rejectsAFileAndKeepsItAside_data() {
        QTest::addColumn<QString>("fixture");
        // The status travels as an int because the enum is not declared as a metatype for table
        // columns.
        QTest::addColumn<int>("status");
        // One bad entry or field makes the whole file undecodable. Keeping the readable part would
        // silently drop the rest at the next save.
        QTest::newRow("missing agent") << "missing-agent.json" << int(DoneLog::LoadStatus::Undecodable);
        QTest::newRow("number date") << "number-date.json" << int(DoneLog::LoadStatus::Undecodable);
        QTest::newRow("fraction date") << "fraction-date.json" << int(DoneLog::LoadStatus::Undecodable);
        QTest::newRow("bad id") << "bad-id.json" << int(DoneLog::LoadStatus::Undecodable);
        QTest::newRow("wrong type") << "wrong-type.json" << int(DoneLog::LoadStatus::Undecodable);
        QTest::newRow("not an array") << "not-array.json" << int(DoneLog::LoadStatus::Undecodable);
        QTest::newRow("truncated") << "truncated.json" << int(DoneLog::LoadStatus::Undecodable);
    }
    void rejectsAFileAndKeepsItAside() {
        QFETCH(QString, fixture);
        QFETCH(int, status);
        const QString source = TestSupport::fixture(QStringLiteral("done-log/") + fixture);
        QVERIFY(QFile::copy(source, path()));
        // A rejected file leaves the log empty but usable, so adding to it must work and must not
        // cost the user the old data.
        DoneLog log(path());
        QVERIFY(log.entries().isEmpty());
        QCOMPARE(int(log.loadStatus()), status);
        log.add(entry(QStringLiteral("nowe"), kAt));
        // The damaged original is kept beside the new file, byte for byte.
        const QString aside = log.file().damagedCopy();
        // Just the start of the name is checked, as the rest may differ from run to run.
        QVERIFY(aside.startsWith(path() + QStringLiteral(".damaged-")));
        QCOMPARE(readAll(aside), readAll(source));
        // The new file holds the added entry alone; nothing is salvaged from the rejected one.
        DoneLog again(path());
        QCOMPARE(again.entries().size(), 1);
    }

    // Loading reads the file's bytes itself; whatever the file holds, it must
    // come to the entries the strict JSON reader and decode() give.
    void readsAsTheStrictReader_data() {
        QTest::addColumn<QByteArray>("file");
        // Holds the required keys and no optional ones. Each row changes one or two spots in it,
        // so a difference between the readers points at that spot.
        const QByteArray one = R"({"agent" : 0, "done" : true, "finished" : "2026-12-17T09:41:07Z",
            "id" : "6F1C2A4E-0B7D-4C1E-9A3B-2D5E8F7A1B0C", "planned" : 1500, "task" : "Raport", "worked" : 1432.5})";
        // Replaces all occurrences in a one-entry array. A search text that does not occur would
        // leave the file as it was, so the texts must match the spacing above exactly.
        const auto with = [&](const QByteArray& from, const QByteArray& to) {
            QByteArray f = "[" + one + "]";
            return f.replace(from, to);
        };
        QTest::newRow("one entry") << "[" + one + "]";
        QTest::newRow("empty") << QByteArray("[]");
        QTest::newRow("empty, spaced") << QByteArray(" [\n\t] \r\n");
        QTest::newRow("two entries") << "[" + one + ",\n" + one + "]";
        QTest::newRow("no space at all") << with(" : ", ":").replace(", ", ",");
        QTest::newRow("Polish text") << with("Raport", "Zażółć gęślą jaźń");
        QTest::newRow("escapes") << with("Raport", R"(a\"b\\c\/d\n\te\b\f\r)");
        QTest::newRow("unicode escape") << with("Raport", R"(\u0105 \ud83d\ude00)");
        // An escape for the second half of a surrogate pair with no first half before it, which is
        // no character by itself.
        QTest::newRow("lone surrogate escape") << with("Raport", R"(\udc00)");
        QTest::newRow("bad escape") << with("Raport", R"(\x41)");
        QTest::newRow("raw tab in a string") << with("Raport", "a\tb");
        // The literal is split because a hex escape takes in as many hex digits as follow, and the
        // b would become part of it. The byte C3 announces a second byte, but 28 cannot continue
        // it.
        QTest::newRow("invalid UTF-8") << with("Raport", "a\xC3"
                                                         "\x28"
                                                         "b");
        // Two bytes for a slash, which fits in one; UTF-8 forbids such longer forms.
        QTest::newRow("overlong UTF-8") << with("Raport", "\xC0\xAF");
        // These bytes are valid and really spell U+FFFD. A reader that looks for that character to
        // notice bad UTF-8 would wrongly turn this file down.
        QTest::newRow("replacement character") << with("Raport", "\xEF\xBF\xBD");
        QTest::newRow("fraction and exponent") << with("1432.5", "1.4325e3").replace(": 0,", ": -2.5E-1,");
        QTest::newRow("negative zero") << with(": 0,", ": -0,");
        // Twenty-one digits, more than a 64-bit integer can hold, so gathering the digits in one
        // would overflow.
        QTest::newRow("big whole number") << with("1500", "123456789012345678901");
        // Well-formed JSON, but beyond the largest double, which is about 1.8e308.
        QTest::newRow("too big a number") << with("1500", "1e400");
        QTest::newRow("leading zero") << with("1500", "01500");
        QTest::newRow("bare fraction point") << with("1500", "1500.");
        QTest::newRow("number as text") << with("1500", "\"1500\"");
        QTest::newRow("done as a number") << with("true", "1");
        QTest::newRow("missing key") << with(R"("planned" : 1500, )", "");
        // Both readers must settle on the same one of the two values, or both must refuse.
        QTest::newRow("duplicate key") << with(R"("task" : "Raport")", R"("task" : "A", "task" : "B")");
        QTest::newRow("unknown key") << with(R"("task")", R"("extra" : [1, {"a" : null}], "task")");
        QTest::newRow("null note") << with(R"("task")", R"("note" : null, "voiceNote" : "n.m4a", "task")");
        QTest::newRow("note as number") << with(R"("task")", R"("note" : 3, "task")");
        QTest::newRow("optional ids") << with(
            R"("planned")",
            R"("meditationId" : null, "readingId" : "0f0e0d0c-0b0a-4908-8706-050403020100", "writingId" : null, "planned")");
        // QUuid's own parser takes braces, so the byte reader may accept them only if decode()
        // does as well.
        QTest::newRow("braced id") << with("6F1C2A4E-0B7D-4C1E-9A3B-2D5E8F7A1B0C",
                                           "{6F1C2A4E-0B7D-4C1E-9A3B-2D5E8F7A1B0C}");
        // The same instant as with Z but spelled differently, so it tests the accepted format and
        // not the time.
        QTest::newRow("date with offset") << with("09:41:07Z", "09:41:07+00:00");
        QTest::newRow("no such day") << with("2026-12-17", "2026-02-30");
        QTest::newRow("trailing text") << "[" + one + "] x";
        QTest::newRow("trailing comma") << "[" + one + ",]";
        QTest::newRow("unclosed") << "[" + one;
        QTest::newRow("object, not array") << one;
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF[" + one + "]";
        QTest::newRow("null entry") << QByteArray("[null]");
    }

    // The table holds no expected result: the strict reader supplies it. First both must agree on
    // whether the file is readable at all, then on the number of entries, then on each entry. A
    // refusal by both ends the row there.
    void readsAsTheStrictReader() {
        QFETCH(QByteArray, file);
        const auto value = Json::parse(file);
        const auto strict = value ? DoneLog::decode(*value) : std::nullopt;
        const auto fast = DoneLog::decodeBytes(file);
        QCOMPARE(fast.has_value(), strict.has_value());
        if (strict) {
            QCOMPARE(fast->size(), strict->size());
            for (qsizetype i = 0; i < strict->size(); ++i)
                QVERIFY(fast->at(i) == strict->at(i));
        }
    }

    // The subfolder does not exist either, so the first add has to create it. With no old file
    // there is nothing to set aside, and no damaged copy may appear.
    void missingFileStartsEmpty() {
        DoneLog log(path(QStringLiteral("sub/done-tasks.json")));
        QCOMPARE(log.loadStatus(), DoneLog::LoadStatus::Missing);
        log.add(entry(QStringLiteral("a"), kAt));
        QVERIFY(QFile::exists(path(QStringLiteral("sub/done-tasks.json"))));
        QVERIFY(log.file().damagedCopy().isEmpty());
    }

    void writesTheExactLayout() {
        DoneLog log(path());
        // The 800 ms must be cut off and not rounded: the file says second 07, not 08.
        DoneEntry e = entry(QStringLiteral("Czytanie/notatki"),
                            QDateTime(QDate(2026, 12, 17), QTime(9, 41, 7, 800), Qt::UTC), 90.5);
        // Given in small letters on purpose, as the file must hold ids in capitals.
        e.id = QUuid::fromString(QStringLiteral("6f1c2a4e-0b7d-4c1e-9a3b-2d5e8f7a1b0c"));
        e.planned = 1500;
        e.readingId = QUuid::fromString(QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"));
        e.note = QStringLiteral("ok");
        log.add(e);
        // Keys are in alphabetical order with a space on both sides of the colon, slashes are
        // escaped, optional fields without a value are left out, and no line break follows the
        // last bracket.
        const QByteArray expected = "[\n"
                                    "  {\n"
                                    "    \"agent\" : 0,\n"
                                    "    \"done\" : true,\n"
                                    "    \"finished\" : \"2026-12-17T09:41:07Z\",\n"
                                    "    \"id\" : \"6F1C2A4E-0B7D-4C1E-9A3B-2D5E8F7A1B0C\",\n"
                                    "    \"note\" : \"ok\",\n"
                                    "    \"planned\" : 1500,\n"
                                    "    \"readingId\" : \"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE\",\n"
                                    "    \"task\" : \"Czytanie\\/notatki\",\n"
                                    "    \"worked\" : 90.5\n"
                                    "  }\n"
                                    "]";
        QCOMPARE(readAll(path()), expected);
        // Whole seconds only: after a restart the fraction is gone.
        DoneLog again(path());
        QCOMPARE(again.entries().at(0).finished, QDateTime(QDate(2026, 12, 17), QTime(9, 41, 7), Qt::UTC));
    }

    // Whether the text is kept from the load or built by the first change,
    // each change writes exactly what encoding the whole log gives.
    void everyChangeWritesTheWholeLog_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("readied");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("empty, readied") << 0 << true;
        QTest::newRow("two stored") << 2 << false;
        QTest::newRow("two stored, readied") << 2 << true;
    }

    void everyChangeWritesTheWholeLog() {
        QFETCH(int, stored);
        QFETCH(bool, readied);
        QVector<DoneEntry> start;
        for (int i = 0; i < stored; ++i)
            start << entry(QStringLiteral("zapisane %1").arg(i), kAt.addSecs(i));
        // Even with no entries a file is written, so the log loads it and does not start from a
        // missing one. value() also insists that the encoding succeeded.
        QVERIFY(Json::writeFileAtomically(path(), DoneLog::encodeBytes(start).value()));
        DoneLog log(path());
        QCOMPARE(log.entries().size(), stored);
        if (readied)
            log.readyTexts();
        // Encodes all entries afresh and compares bytes, so a kept text that went stale or lost a
        // separator shows at once.
        const auto writesAll = [&] { return readAll(path()) == DoneLog::encodeBytes(log.entries()).value(); };
        const DoneEntry a = entry(QStringLiteral("a"), kAt);
        log.add(a);
        QVERIFY(writesAll());
        // Quotes need escaping and the Polish letter takes more than one byte, so a text built by
        // hand would differ here.
        log.add(entry(QStringLiteral("b \"ż\""), kAt.addSecs(60), 12.25));
        QVERIFY(writesAll());
        // The add that follows must carry the changed text of this earlier entry along, not the
        // one kept from before the note.
        log.annotate(a.id, QStringLiteral("notatka"), std::nullopt);
        log.add(entry(QStringLiteral("c"), kAt));
        QVERIFY(writesAll());
        QVERIFY(readAll(path()).contains("notatka"));
        // The local a never got the note, so the same id returns at the end of the log without it.
        // A text remembered by id would bring the note back.
        log.remove(a.id);
        log.add(a);
        QVERIFY(writesAll());
        QCOMPARE(DoneLog(path()).entries(), log.entries());

        // An entry that cannot be written writes nothing, then or later.
        const QByteArray before = readAll(path());
        // JSON has no way to write NaN, so encoding fails. The last good file has to stay as it
        // is, even when d, which could be written by itself, is added next.
        log.add(entry(QStringLiteral("zła"), kAt, std::numeric_limits<double>::quiet_NaN()));
        log.add(entry(QStringLiteral("d"), kAt));
        QCOMPARE(readAll(path()), before);
    }

    // The same entry is added twice, so one id matches two entries. Both go in a single call, and
    // the callback gets them together in one report.
    void removeReportsEveryMatchOnce() {
        DoneLog log(path());
        QList<QVector<DoneEntry>> reports;
        // A failing QCOMPARE leaves just this lambda, but the failure still counts against the
        // test.
        log.onRemoved = [&](const QVector<DoneEntry>& removed) {
            reports << removed;
            QCOMPARE(DoneLog(path()).entries().size(), 1); // called after the file is written
        };
        const DoneEntry twice = entry(QStringLiteral("x"), kAt);
        log.add(twice);
        log.add(entry(QStringLiteral("y"), kAt));
        log.add(twice);
        log.remove(twice.id);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).size(), 2);
        QCOMPARE(log.entries().size(), 1);
        // An id that matches nothing must not cause an empty report.
        log.remove(QUuid::createUuid());
        QCOMPARE(reports.size(), 1);
    }

    void removeTaskMatchesByKey() {
        DoneLog log(path());
        QVector<DoneEntry> reported;
        int calls = 0;
        log.onRemoved = [&](const QVector<DoneEntry>& removed) {
            reported = removed;
            ++calls;
        };
        // The key ignores capitals and extra spaces but keeps punctuation: the first and third
        // entries match, while the one with a comma is another task. The matches are reported in
        // log order.
        log.add(entry(QStringLiteral("Raport  Kwartalny"), kAt));
        log.add(entry(QStringLiteral("inne"), kAt));
        log.add(entry(QStringLiteral("raport kwartalny"), kAt.addSecs(5)));
        log.add(entry(QStringLiteral("Raport, kwartalny"), kAt));
        log.removeTask(QStringLiteral("raport kwartalny"));
        QCOMPARE(calls, 1);
        QCOMPARE(reported.size(), 2);
        QCOMPARE(reported.at(0).task, QStringLiteral("Raport  Kwartalny"));
        QCOMPARE(reported.at(1).task, QStringLiteral("raport kwartalny"));
        QCOMPARE(log.entries().size(), 2);
        log.removeTask(QStringLiteral("nic"));
        QCOMPARE(calls, 1);
    }

    // Unlike remove() and removeTask(), this one stays silent towards onRemoved. A caller that
    // needs to act on these entries cannot count on the callback.
    void removeReadingNeverReports() {
        DoneLog log(path());
        int calls = 0;
        log.onRemoved = [&](const QVector<DoneEntry>&) { ++calls; };
        const QUuid r1 = QUuid::createUuid();
        DoneEntry a = entry(QStringLiteral("a"), kAt);
        a.readingId = r1;
        DoneEntry b = entry(QStringLiteral("b"), kAt);
        b.readingId = QUuid::createUuid();
        log.add(a);
        log.add(b);
        log.add(entry(QStringLiteral("c"), kAt));
        log.removeReading({r1});
        QCOMPARE(calls, 0);
        QCOMPARE(log.entries().size(), 2);
        QCOMPARE(log.entries().at(0).task, QStringLiteral("b"));
        // An empty set must remove nothing, above all not entry c, which has no reading id.
        log.removeReading({});
        QCOMPARE(log.entries().size(), 2);
    }

    void annotate() {
        DoneLog log(path());
        DoneEntry e = entry(QStringLiteral("a"), kAt);
        e.note = QStringLiteral("stara");
        e.voiceNote = QStringLiteral("notatka-1.m4a");
        log.add(e);
        // An empty note and an absent voice note both clear what was there, and the keys then
        // vanish from the file instead of staying as empty values.
        log.annotate(e.id, QString(), std::nullopt);
        QVERIFY(!log.entries().at(0).note && !log.entries().at(0).voiceNote);
        QVERIFY(!readAll(path()).contains("note"));
        QVERIFY(!readAll(path()).contains("voiceNote"));
        // Only an empty text clears the note; one made of spaces is kept as it is, untrimmed.
        log.annotate(e.id, QStringLiteral("  "), QStringLiteral("notatka-2.m4a"));
        QCOMPARE(log.entries().at(0).note.value(), QStringLiteral("  "));
        QCOMPARE(DoneLog(path()).entries().at(0).voiceNote.value(), QStringLiteral("notatka-2.m4a"));

        // An unknown id changes nothing and writes nothing.
        QFile::remove(path());
        log.annotate(QUuid::createUuid(), QStringLiteral("x"), std::nullopt);
        QVERIFY(!QFile::exists(path()));
    }

    void newestFirstIsStable() {
        DoneLog log(path());
        log.add(entry(QStringLiteral("A"), kAt));
        log.add(entry(QStringLiteral("B"), kAt.addSecs(3600)));
        log.add(entry(QStringLiteral("C"), kAt));
        QStringList order;
        for (const DoneEntry& e : log.newestFirst())
            order << e.task;
        // A and C finished at the same moment and keep their order of adding. The next check shows
        // that sorting worked on a copy and left the log's own order alone.
        QCOMPARE(order, (QStringList{"B", "A", "C"}));
        QCOMPARE(log.entries().at(0).task, QStringLiteral("A"));
    }

    void summary_data() {
        // Times are local wall times in Europe/Warsaw; "now" is 2026-12-17 12:00.
        QTest::addColumn<QList<QDateTime>>("finished");
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("streak");
        const QTimeZone z("Europe/Warsaw");
        const auto at = [&](int day, int h, int m, int s) {
            return QDateTime(QDate(2026, 12, day), QTime(h, m, s), z);
        };
        QTest::newRow("empty") << QList<QDateTime>{} << 0 << 0;
        // Two seconds apart, yet on two calendar days: one win today and a streak of 2.
        QTest::newRow("around midnight") << QList<QDateTime>{at(16, 23, 59, 59), at(17, 0, 0, 1)} << 1 << 2;
        // A day that has no win yet does not end the streak, so it is counted back from yesterday.
        QTest::newRow("yesterday only") << QList<QDateTime>{at(16, 9, 0, 0), at(15, 9, 0, 0)} << 0 << 2;
        // Neither today nor yesterday has a win, so the run of two days before them is over and
        // counts 0.
        QTest::newRow("gap of a day") << QList<QDateTime>{at(15, 9, 0, 0), at(14, 9, 0, 0)} << 0 << 0;
        // Two wins on the 17th count as one day. The 16th and 15th follow, and the empty 14th cuts
        // off the 13th, which gives 3.
        QTest::newRow("run up to today")
            << QList<QDateTime>{at(17, 8, 0, 0), at(17, 9, 0, 0), at(16, 9, 0, 0), at(15, 9, 0, 0),
                                at(13, 9, 0, 0)}
            << 2 << 3;
        // The wins lie after today, so counting back from today must not start at them.
        QTest::newRow("future does not extend")
            << QList<QDateTime>{at(18, 9, 0, 0), at(19, 9, 0, 0)} << 0 << 0;
        // Today means the whole calendar day, so a win at 23:00 counts although it is later than
        // the noon used as now.
        QTest::newRow("later today counts") << QList<QDateTime>{at(17, 23, 0, 0)} << 1 << 1;
        QTest::newRow("utc late evening is local tomorrow")
            << QList<QDateTime>{QDateTime(QDate(2026, 12, 16), QTime(23, 30), Qt::UTC)} << 1 << 1;
    }
    void summary() {
        QFETCH(QList<QDateTime>, finished);
        QFETCH(int, today);
        QFETCH(int, streak);
        const QTimeZone z("Europe/Warsaw");
        QVector<DoneEntry> entries;
        double total = 0;
        for (int i = 0; i < finished.size(); ++i) {
            // Each entry gets a different time, 10.5, 21, 31.5 and so on, so that leaving one out
            // or counting one twice changes the total.
            entries << entry(QStringLiteral("t"), finished.at(i), 10.5 * (i + 1));
            total += 10.5 * (i + 1);
        }
        const WinsSummary s(entries, QDateTime(QDate(2026, 12, 17), QTime(12, 0), z), z);
        QCOMPARE(s.count, int(finished.size()));
        QCOMPARE(s.total, total);
        QCOMPARE(s.today, today);
        QCOMPARE(s.streak, streak);
    }

    void summaryUsesCalendarDaysAcrossDaylightSaving() {
        // 2026-03-29 has 23 hours in Warsaw; a fixed 24 h step would skip a day.
        const QTimeZone z("Europe/Warsaw");
        QVector<DoneEntry> entries;
        for (int day = 27; day <= 30; ++day)
            entries << entry(QStringLiteral("t"), QDateTime(QDate(2026, 3, day), QTime(0, 30), z));
        const WinsSummary s(entries, QDateTime(QDate(2026, 3, 30), QTime(0, 45), z), z);
        QCOMPARE(s.streak, 4);
    }

    void summaryFromTheLogUsesTheClock() {
        ManualClock clock(QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC));
        // The clock is a local object, so the pointer is taken back before the checks. A failing
        // QCOMPARE returns at once and would otherwise leave later tests with a dangling clock.
        Clock::setCurrent(&clock);
        DoneLog log(path());
        log.add(entry(QStringLiteral("a"), clock.now().addSecs(-60)));
        WinsSummary s(log);
        Clock::setCurrent(nullptr);
        QCOMPARE(s.count, 1);
        QCOMPARE(s.today, 1);
        QCOMPARE(s.streak, 1);
    }
};

QTEST_GUILESS_MAIN(TestDoneLog)
#include "tst_donelog.moc"
