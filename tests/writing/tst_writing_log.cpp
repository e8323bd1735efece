/*
 * Checks WritingLog against real files on disk: what it reads, which bytes it writes, and how it
 * treats a file that is missing or damaged. The tests share one store path, which init() resets
 * before each test function and data row. A typical test plants a fixture or starts with no file,
 * changes the log, then reads the raw bytes or opens a second WritingLog on the same path, so the
 * result comes from disk and not from memory. Two decoders are also run side by side on the same
 * bytes, and the page formats are checked at the end.
 */
#include "StoreFolder.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "writing/WritingLog.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using TestFiles::readAll;

// Gives fixed numbers and the same date on each call, so two records differ by title, place,
// stream flag and the id, which is left at its default. The tests rely on two calls having
// different ids: removing A by id has to leave B alone.
WritingSession record(const QString& title, WritingPlace place = WritingPlace::app, bool stream = false) {
    WritingSession s;
    s.date = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
    s.title = title;
    s.stream = stream;
    s.place = place;
    s.seconds = 600;
    s.words = 120;
    s.chars = 700;
    s.pages = 0.23;
    return s;
}

} // namespace

class TestWritingLog : public QObject {
    Q_OBJECT
private:
    StoreFolder m_store{QStringLiteral("Orvolane/writing-sessions.json")};
    QString path() const { return m_store.path(); }
    // Puts the fixture at path(), so it has to run before the WritingLog under test is built
    // there.
    void plant(const QString& fixture) { m_store.plant(QStringLiteral("writing-log/") + fixture, false); }
    QStringList folderEntries() const { return m_store.entries(); }

private slots:
    // Qt Test runs this once before the first test, and init() again before each test and each
    // data row.
    void initTestCase() { TestSupport::requirePrivateHome(); }
    void init() { m_store.reset(); }

    void defaultLocation() {
        QCOMPARE(WritingLog::defaultURL(),
                 qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvolane/writing-sessions.json"));
    }

    // An app, a paper and a reflection record read and go back out byte for byte.
    void readsAndWritesTheStoredLayout() {
        // The fixture has to be in the exact layout the log writes, down to key order and spacing,
        // because its bytes are compared with the encoder's output below. Reformatting it by hand
        // would break that comparison.
        plant(QStringLiteral("valid.json"));
        const QByteArray original = readAll(path());
        WritingLog log(path());
        QCOMPARE(log.loadStatus(), WritingLog::LoadStatus::Loaded);
        QCOMPARE(log.sessions().size(), 3);
        const WritingSession& app = log.sessions().at(0);
        QCOMPARE(app.id, QUuid(QStringLiteral("6F1C2A4E-0B7D-4C1E-9A3B-2D5E8F7A1B0C")));
        QCOMPARE(app.date, QDateTime(QDate(2026, 12, 17), QTime(9, 41, 7), Qt::UTC));
        QCOMPARE(app.title, QStringLiteral("Strumień świadomości"));
        QVERIFY(app.stream);
        QCOMPARE(app.place, WritingPlace::app);
        // QCOMPARE on doubles allows a tiny relative error, so values such as 1212.5 and 1.33 need
        // not match bit for bit here; the byte comparison further down is the strict check.
        QCOMPARE(app.seconds, 1212.5);
        QCOMPARE(app.words, 642);
        QCOMPARE(app.chars, 3980);
        QCOMPARE(app.pages, 1.33);
        QCOMPARE(app.format, PageFormat::a4);
        QCOMPARE(app.streak, 498.0);
        QCOMPARE(*app.file, QStringLiteral("/tmp/ORVO/Strumień świadomości/2026-12-17 10.41.md"));
        QCOMPARE(*app.note, QStringLiteral("Kawa i muzyka bez słów"));
        QCOMPARE(*app.voiceNote, QStringLiteral("notatka-1.m4a"));
        const WritingSession& paper = log.sessions().at(1);
        QCOMPARE(paper.place, WritingPlace::paper);
        QCOMPARE(paper.format, PageFormat::a5);
        QVERIFY(!paper.file && !paper.note && !paper.voiceNote);
        QCOMPARE(log.sessions().at(2).title, QStringLiteral("Przemyślenia po medytacji"));

        // The encoder is checked in memory first and then through a real write, so a failure shows
        // which of the two steps changed the bytes.
        QCOMPARE(*WritingLog::encodeBytes(log.sessions()), original);
        log.update(log.sessions().at(1)); // a write with nothing changed
        QCOMPARE(readAll(path()), original);
    }

    void absentAndNullOptionalKeys() {
        plant(QStringLiteral("note-null.json"));
        WritingLog log(path());
        QCOMPARE(log.sessions().size(), 1);
        const WritingSession& s = log.sessions().at(0);
        QVERIFY(!s.note && !s.file && !s.voiceNote);
        QCOMPARE(s.format, PageFormat::norm);
        log.update(s);
        const QByteArray written = readAll(path());
        // The first three names are searched with their quotes, so the same word inside a longer
        // text does not count; null and extra are searched bare and must not occur anywhere.
        // Passing key as the message names the one that was found.
        for (const char* key : {"\"note\"", "\"file\"", "\"voiceNote\"", "null", "extra"})
            QVERIFY2(!written.contains(key), key);
    }

    // One bad record fails the file: the log is empty, loading writes
    // nothing, and the first change keeps the file aside whole.
    void damagedFiles_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("no streak") << "no-streak.json";
        QTest::newRow("place pen") << "place-pen.json";
        QTest::newRow("format a3") << "format-a3.json";
        // A fraction in a stored date fails the record, whereas a fraction in a date given to
        // add() is dropped on the way to disk, see datesLoseTheirFraction().
        QTest::newRow("date with a fraction") << "date-fraction.json";
        QTest::newRow("fractional words") << "fractional-words.json";
        // Zero bytes count as damage too: the copy kept aside is then itself an empty file.
        QTest::newRow("zero bytes") << "empty.json";
    }
    void damagedFiles() {
        QFETCH(QString, fixture);
        plant(fixture);
        const QByteArray original = readAll(path());
        {
            // The inner scope destroys this log before the bytes are compared, so the check covers
            // its destructor as well as its loading.
            WritingLog log(path());
            QVERIFY(log.sessions().isEmpty());
            QVERIFY(log.loadStatus() != WritingLog::LoadStatus::Loaded);
        }
        QCOMPARE(readAll(path()), original);
        // A single entry in the folder shows that loading alone makes no damaged copy; that waits
        // for the add() below.
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("writing-sessions.json")});

        WritingLog log(path());
        log.add(record(QStringLiteral("Esej")));
        QVERIFY(!log.file().damagedCopy().isEmpty());
        // The test fixes how the name starts and leaves open what follows the dash.
        QVERIFY(QFileInfo(log.file().damagedCopy())
                    .fileName()
                    .startsWith(QStringLiteral("writing-sessions.json.damaged-")));
        QCOMPARE(readAll(log.file().damagedCopy()), original);
        // A second log reads the new file: it holds the added record alone, with nothing salvaged
        // from the damaged one.
        WritingLog again(path());
        QCOMPARE(again.sessions().size(), 1);
        QCOMPARE(again.sessions().at(0).title, QStringLiteral("Esej"));
    }

    // The quick reader of the stored layout keeps and refuses exactly what
    // the strict JSON reader does.
    void readsAsTheStrictReader_data() {
        QTest::addColumn<QByteArray>("file");
        // One valid record in the stored layout. The rows below are mostly this text with a single
        // replacement, so a row that fails points at the spelling it changed.
        const QByteArray one = "{\n"
                               "    \"chars\" : 3980,\n"
                               "    \"date\" : \"2026-12-17T09:41:07Z\",\n"
                               "    \"file\" : \"\\/tmp\\/ORVO\\/Esej\\/2026-12-17 10.41.md\",\n"
                               "    \"format\" : \"a4\",\n"
                               "    \"id\" : \"6F1C2A4E-0B7D-4C1E-9A3B-2D5E8F7A1B0C\",\n"
                               "    \"pages\" : 1.33,\n"
                               "    \"place\" : \"app\",\n"
                               "    \"seconds\" : 1212.5,\n"
                               "    \"streak\" : 498,\n"
                               "    \"stream\" : true,\n"
                               "    \"title\" : \"Esej\",\n"
                               "    \"words\" : 642\n"
                               "  }";
        // Builds a fresh array on each call, so no row sees another row's edit.
        // QByteArray::replace changes every occurrence, so the search text must be specific
        // enough: "642" occurs once, but Esej without quotes occurs in both the file path and the
        // title.
        const auto with = [&](const char* from, const char* to) {
            QByteArray file = "[" + one + "]";
            return file.replace(from, to);
        };
        QTest::newRow("as written") << "[" + one + "]";
        QTest::newRow("empty") << QByteArray("[]");
        QTest::newRow("two records") << "[" + one + ",\n" + one + "]";
        // Removes the spaces around the colons and the line breaks; the indentation in front of
        // the keys stays.
        QTest::newRow("no space at all") << with(" : ", ":").replace("\n", "");
        // Without quotes in the search text, both the title and the folder inside the file path
        // become non-ASCII.
        QTest::newRow("Polish title") << with("Esej", "Zażółć gęślą jaźń");
        // The JSON text a\"b\\c\/d\n\te stands for a"b\c/d, a line break, a tab and e, so one
        // title covers five kinds of escape.
        QTest::newRow("escapes") << with("\"Esej\"", "\"a\\\"b\\\\c\\/d\\n\\te\"");
        QTest::newRow("unicode escape") << with("\"Esej\"", "\"\\u0105\"");
        // C3 opens a two-byte UTF-8 sequence, but 28 is a plain bracket and no continuation byte,
        // so the string is malformed.
        QTest::newRow("invalid UTF-8") << with("\"Esej\"", "\"a\xC3\x28\"");
        QTest::newRow("optional keys")
            << with("\"pages\"", "\"note\" : \"Kawa\", \"voiceNote\" : \"n.m4a\", \"pages\"");
        QTest::newRow("null note") << with("\"pages\"", "\"note\" : null, \"pages\"");
        QTest::newRow("note as number") << with("\"pages\"", "\"note\" : 3, \"pages\"");
        QTest::newRow("words written 642.0") << with("642", "642.0");
        QTest::newRow("fractional words") << with("642", "642.5");
        // 3.98e2 is 398, a whole number in exponent form, so the row compares how both readers
        // judge the spelling and not just the value.
        QTest::newRow("fractional chars") << with("3980", "3.98e2");
        // At 21 digits the number is beyond even an unsigned 64-bit integer, so a reader that adds
        // up digits has to notice the overflow.
        QTest::newRow("huge words") << with("642", "123456789012345678901");
        QTest::newRow("pages as exponent") << with("1.33", "133e-2");
        QTest::newRow("streak as text") << with("498", "\"498\"");
        QTest::newRow("stream as a number") << with("true", "1");
        QTest::newRow("place pen") << with("\"app\"", "\"pen\"");
        QTest::newRow("format a3") << with("\"a4\"", "\"a3\"");
        QTest::newRow("no streak") << with("\"streak\" : 498,", "");
        QTest::newRow("date with a fraction") << with("09:41:07Z", "09:41:07.5Z");
        QTest::newRow("lower-case id")
            << with("6F1C2A4E-0B7D-4C1E-9A3B-2D5E8F7A1B0C", "6f1c2a4e-0b7d-4c1e-9a3b-2d5e8f7a1b0c");
        // Both readers have to settle on the same one of the two titles, or both refuse the
        // record.
        QTest::newRow("duplicate key")
            << with("\"title\" : \"Esej\"", "\"title\" : \"A\", \"title\" : \"B\"");
        // The unknown value is nested, so a reader that skips it has to balance the brackets and
        // braces to find the next key.
        QTest::newRow("unknown key") << with("\"title\"", "\"extra\" : [1, {\"a\" : null}], \"title\"");
        QTest::newRow("trailing text") << "[" + one + "] x";
        QTest::newRow("trailing comma") << "[" + one + ",]";
        QTest::newRow("object, not array") << one;
        QTest::newRow("null record") << QByteArray("[null]");
    }
    void readsAsTheStrictReader() {
        QFETCH(QByteArray, file);
        // Text that does not parse gives no value, and strict is then empty just as for a record
        // the decoder refuses. The rows do not say which outcome is right, they only demand that
        // both readers agree.
        const auto value = Json::parse(file);
        const auto strict = value ? decodeWritingSessions(*value) : std::nullopt;
        const auto fast = decodeWritingBytes(file);
        // QCOMPARE leaves the function on a mismatch, so below this line fast holds a value
        // whenever strict does, and both can be dereferenced.
        QCOMPARE(fast.has_value(), strict.has_value());
        if (strict)
            QCOMPARE(*fast, *strict);
    }

    void noFile() {
        {
            WritingLog log(path());
            QVERIFY(log.sessions().isEmpty());
            QCOMPARE(log.loadStatus(), WritingLog::LoadStatus::Missing);
        }
        // Loading must not even create the folder; the first add() has to make it along with the
        // file.
        QVERIFY(!QFileInfo::exists(QFileInfo(path()).path()));
        WritingLog log(path());
        const WritingSession s = record(QStringLiteral("Esej"));
        log.add(s);
        WritingLog read(path());
        QCOMPARE(read.sessions(), QVector<WritingSession>{s});
        log.remove(s.id);
        // Removing the last record leaves a file with an empty array and no line break, not a
        // deleted file.
        QCOMPARE(readAll(path()), QByteArray("[]"));
    }

    void changesAndTheirSignal() {
        WritingLog log(path());
        QSignalSpy spy(&log, &WritingLog::sessionsChanged);
        WritingSession a = record(QStringLiteral("A")), b = record(QStringLiteral("B"));
        log.add(a);
        log.add(b);
        // add() does not look for duplicates: the log now holds A, B, A, which the next checks on
        // update() and remove() build on.
        log.add(a); // the same id twice
        a.note = QStringLiteral("kawa");
        log.update(a);
        QCOMPARE(log.sessions().at(0).note, a.note);
        QVERIFY(!log.sessions().at(2).note); // only the first with that id
        // This record is never added, so update() finds no match: it must neither emit nor alter
        // the file.
        WritingSession stranger = record(QStringLiteral("C"));
        const QByteArray before = readAll(path());
        const int emitted = spy.count();
        log.update(stranger);
        QCOMPARE(spy.count(), emitted);
        QCOMPARE(readAll(path()), before);
        // Unlike update(), remove() takes out all records with the id: both copies of A go and B
        // is left.
        log.remove(a.id);
        QCOMPARE(log.sessions(), QVector<WritingSession>{b});
        log.remove(stranger.id); // written anyway, unchanged
        QCOMPARE(WritingLog(path()).sessions(), QVector<WritingSession>{b});
    }

    void datesLoseTheirFraction() {
        WritingLog log(path());
        WritingSession s = record(QStringLiteral("A"));
        // The 750 ms are cut and not rounded: 9:00:05.750 comes back as 9:00:05, where rounding
        // would give 9:00:06.
        s.date = QDateTime(QDate(2026, 12, 17), QTime(9, 0, 5, 750), Qt::UTC);
        log.add(s);
        QCOMPARE(WritingLog(path()).sessions().at(0).date,
                 QDateTime(QDate(2026, 12, 17), QTime(9, 0, 5), Qt::UTC));
    }

    void previousMatchesTitleAndPlace() {
        WritingLog log(path());
        const WritingSession lower = record(QStringLiteral("esej"));
        const WritingSession upper = record(QStringLiteral("ESEJ"));
        const WritingSession same = record(QStringLiteral("Esej"));
        log.add(lower);
        log.add(record(QStringLiteral("Esej ")));
        log.add(record(QStringLiteral("Esej"), WritingPlace::paper));
        log.add(upper);
        log.add(same);
        log.add(record(QStringLiteral("Ésej")));
        // Letter case is ignored, so esej and ESEJ match Esej, in the order they were added. The
        // trailing space, the accent in Ésej and the paper session each prevent a match, and the
        // given id leaves out the session itself.
        QCOMPARE(log.previous(QStringLiteral("Esej"), WritingPlace::app, same.id),
                 (QVector<WritingSession>{lower, upper}));
        // Without an id to leave out, the session itself counts too: 2 + 1 = 3.
        QCOMPARE(log.previous(QStringLiteral("Esej"), WritingPlace::app).size(), 3);
        QCOMPARE(log.previous(QStringLiteral("Esej"), WritingPlace::paper).size(), 1);
    }

    void projectsNewestFirst() {
        // All records carry the same date, so newest means added last here. esej and Esej merge
        // into one project under the newer spelling and position, and the stream session is left
        // out.
        WritingLog log(path());
        log.add(record(QStringLiteral("esej")));
        log.add(record(QStringLiteral("Powieść")));
        log.add(record(QStringLiteral("Esej")));
        log.add(record(QStringLiteral("Strumień świadomości"), WritingPlace::app, true));
        log.add(record(QStringLiteral("Przemyślenia po medytacji")));
        QCOMPARE(log.projects(), (QStringList{QStringLiteral("Przemyślenia po medytacji"),
                                              QStringLiteral("Esej"), QStringLiteral("Powieść")}));
    }

    void pageFormats() {
        // The divisions pin the page sizes: 3600 / 2 = 1800 characters for norm and 750 / 0.5 =
        // 1500 for a5. The second one also needs a floating-point size, since integers would give
        // 0.
        QCOMPARE(3600 / PageFormats::chars(PageFormat::norm), 2.0);
        QCOMPARE(750 / PageFormats::chars(PageFormat::a5), 0.5);
        QCOMPARE(PageFormats::label(PageFormat::norm), QStringLiteral("Strona znorm."));
        QCOMPARE(PageFormats::hint(PageFormat::a5), QStringLiteral("zeszyt · ok. 1500 znaków"));
        for (PageFormat f : PageFormats::allCases)
            QCOMPARE(PageFormats::fromRaw(PageFormats::raw(f)), f);
        // Raw names are case-sensitive: the stored a4 is known, A4 is not.
        QVERIFY(!PageFormats::fromRaw(QStringLiteral("A4")));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestWritingLog)
#include "tst_writing_log.moc"
