/*
 * Saves meditation reflections with saveReflection() and checks both results: the Markdown file
 * and the session added to a writing log. All tests but the last use a ReflectionRig, whose save()
 * works out the start time from a manual clock, so duration, date and file name can be compared
 * exactly. The log lives in the rig's own temporary folder, but the reflection files go under
 * Paths::documents(), which the tests share and init() clears between them. The last test covers
 * ReflectionModel alone.
 */
#include "TestSupport.h"
#include "meditation/Reflection.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "writing/WritingLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty array, so a missing file shows up as a failed
// comparison.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Must match the folder saveReflection() picks when it is given none; fileAndRecord() compares the
// two.
QString folder() {
    return Paths::documents() + QStringLiteral("/Przemyślenia po medytacji");
}

} // namespace

// A writing log of its own on a manual clock; 14 March 2025 07:05:30 in Warsaw.
struct ReflectionRig {
    // Declared before log, since members are built in this order and log takes its path from dir.
    QTemporaryDir dir;
    // Warsaw is an hour ahead of UTC on this day, so the clock holds 06:05:30 UTC. Names with
    // 07.05 come out only when that is turned into local time, hence TZ in initTestCase().
    ManualClock clock{QDateTime(QDate(2025, 3, 14), QTime(7, 5, 30), QTimeZone("Europe/Warsaw")).toUTC()};
    WritingLog log{dir.filePath(QStringLiteral("writing-sessions.json"))};

    // openFor is in seconds, counted back from the clock: 95.5 gives a start at 07:03:54.5 local
    // time. The clock itself stays put, so saves with no advance() between them share one instant.
    SavedReflection save(const QString& text, double openFor = 95.5,
                         const QString& sound = QStringLiteral("Cisza")) {
        const QDateTime started = clock.now().addMSecs(qint64(-openFor * 1000));
        return saveReflection(text, started, sound, log, &clock);
    }
};

class TestReflection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // init() deletes the documents folder, so the demand for a private home has to come before
        // any test.
        TestSupport::requirePrivateHome();
        qputenv("TZ", "Europe/Warsaw");
        ::tzset();
    }
    // QtTest calls this before each test function and each data row. The rigs all start in the
    // same minute, so a file left by an earlier test would push the next name to "(2)".
    void init() { QDir(Paths::documents()).removeRecursively(); }

    // The file byte for byte and the record beside it, from one instant.
    void fileAndRecord() {
        ReflectionRig rig;
        // Newlines at both ends are cut from the saved text and a single one closes the file,
        // while the \r\n inside stays as it is.
        const QString text = QStringLiteral("\n\nJeden dwa\r\ntrzy\n\n");
        const SavedReflection saved = rig.save(text);
        QVERIFY2(saved.ok(), qPrintable(saved.error));
        const WritingSession& s = *saved.session;
        // The name takes the minute of saving, 07.05, and not that of the start, 07.03.
        QCOMPARE(*s.file, folder() + QStringLiteral("/2025-03-14 07.05.md"));
        QCOMPARE(readAll(*s.file),
                 QByteArray("# Przemyślenia po medytacji\n\n_po medytacji · Cisza · 3 słów_\n\n"
                            "Jeden dwa\r\ntrzy\n"));
        QCOMPARE(s.date, rig.clock.now());
        QCOMPARE(s.title, QStringLiteral("Przemyślenia po medytacji"));
        QVERIFY(!s.stream);
        QCOMPARE(s.place, WritingPlace::app);
        QCOMPARE(s.seconds, 95.5);
        QCOMPARE(s.words, 3);
        // The four newlines around the text count; \r\n is one character.
        QCOMPARE(s.chars, qint64(text.size() - 1));
        QCOMPARE(s.format, PageFormat::a4);
        QCOMPARE(s.streak, 0.0);
        QVERIFY(!s.note && !s.voiceNote);
        QCOMPARE(rig.log.sessions().size(), 1);
        QCOMPARE(rig.log.sessions().at(0), s);
        // A second log opened on the same file finds the record, so it has reached the disk and
        // not just the log in memory.
        QCOMPARE(WritingLog(rig.log.url()).sessions().size(), 1);
    }

    void summaryLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("one word is still słów") << "cisza"
                                                << "Band 1" << QByteArray("_po medytacji · Band 1 · 1 słów_");
        QTest::newRow("no escaping") << "a_b *c*"
                                     << "Fale_*" << QByteArray("_po medytacji · Fale_* · 2 słów_");
    }
    void summaryLine() {
        QFETCH(QString, text);
        QFETCH(QString, sound);
        QFETCH(QByteArray, line);
        ReflectionRig rig;
        const SavedReflection saved = rig.save(text, 1, sound);
        QVERIFY(saved.ok());
        QCOMPARE(readAll(*saved.session->file).split('\n').at(2), line);
    }

    // Characters are what the user sees: a flag, a skin tone, a combining accent.
    void pagesAndCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("chars");
        QTest::addColumn<double>("pages");
        // A page is 3000 characters: 4500 / 3000 = 1.5, and 1000 gives a third, unrounded.
        QTest::newRow("4500") << QString(4500, QLatin1Char('a')) << qint64(4500) << 1.5;
        QTest::newRow("1000") << QString(1000, QLatin1Char('a')) << qint64(1000) << 1000.0 / 3000;
        // Ten UTF-16 units (4 + 4 + 2) make three characters, so QString::size() would not do as
        // the count.
        QTest::newRow("graphemes") << QStringLiteral("🇵🇱👍🏽e\u0301") << qint64(3) << 3.0 / 3000;
    }
    void pagesAndCharacters() {
        QFETCH(QString, text);
        QFETCH(qint64, chars);
        QFETCH(double, pages);
        ReflectionRig rig;
        const SavedReflection saved = rig.save(text);
        QVERIFY(saved.ok());
        QCOMPARE(saved.session->chars, chars);
        QCOMPARE(saved.session->pages, pages);
    }

    void namesInOneMinute() {
        ReflectionRig rig;
        QCOMPARE(QFileInfo(*rig.save(QStringLiteral("a")).session->file).fileName(),
                 QStringLiteral("2025-03-14 07.05.md"));
        // 07:05:50 is still the same minute, so the name gets a number, starting at 2.
        rig.clock.advance(20);
        QCOMPARE(QFileInfo(*rig.save(QStringLiteral("b")).session->file).fileName(),
                 QStringLiteral("2025-03-14 07.05 (2).md"));
        QCOMPARE(QFileInfo(*rig.save(QStringLiteral("c")).session->file).fileName(),
                 QStringLiteral("2025-03-14 07.05 (3).md"));
        // 07:06:20 is a new minute, and the plain name is free again.
        rig.clock.advance(30);
        QCOMPARE(QFileInfo(*rig.save(QStringLiteral("d")).session->file).fileName(),
                 QStringLiteral("2025-03-14 07.06.md"));
        QCOMPARE(readAll(folder() + QStringLiteral("/2025-03-14 07.05.md")).right(2), QByteArray("a\n"));
        QCOMPARE(rig.log.sessions().size(), 4);
    }

    // Nothing is written or added when the folder cannot be made or written.
    void failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file named ORVO") << "file";
        QTest::newRow("a read-only ORVO") << "read-only";
        QTest::newRow("no documents folder") << "none";
    }
    void failures() {
        QFETCH(QString, kind);
        ReflectionRig rig;
        const QString orvo = Paths::documents();
        QDir().mkpath(QFileInfo(orvo).path());
        QString where = folder();
        if (kind == QLatin1String("file")) {
            QFile f(orvo);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("read-only")) {
            if (::getuid() == 0)
                QSKIP("the superuser writes into read-only folders");
            QVERIFY(QDir().mkpath(orvo));
            QFile::setPermissions(orvo, QFile::ReadOwner | QFile::ExeOwner);
        } else {
            where.clear();
        }
        const SavedReflection saved = saveReflection(QStringLiteral("tekst"), rig.clock.now(),
                                                     QStringLiteral("Cisza"), rig.log, &rig.clock, where);
        // Comes before the checks, because a failing QVERIFY returns at once and would leave the
        // folder read-only.
        QFile::setPermissions(orvo, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!saved.ok());
        QVERIFY(!saved.error.isEmpty());
        QVERIFY(rig.log.sessions().isEmpty());
        // A failed save must not even create the log's file.
        QVERIFY(!QFileInfo::exists(rig.log.url()));
        QVERIFY(!QFileInfo::exists(folder()) || QDir(folder()).isEmpty());
    }

    void model() {
        ManualClock clock;
        ReflectionModel m(&clock);
        QCOMPARE(m.started, clock.now());
        QVERIFY(m.text().isEmpty() && m.sound.isEmpty());
        int changes = 0;
        connect(&m, &ReflectionModel::textChanged, [&] { ++changes; });
        m.setText(QStringLiteral("a"));
        // Setting an equal text emits nothing, so the count stays at 1.
        m.setText(QStringLiteral("a"));
        QCOMPARE(changes, 1);
    }
};

QTEST_GUILESS_MAIN(TestReflection)
#include "tst_reflection.moc"
