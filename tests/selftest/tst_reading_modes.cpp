/*
 * Runs the reading modes of the orvo program and compares their printed text, status and files
 * with what is expected. The self-test modes report through fixed lines, whereas the render mode
 * prints a Markdown export that contains dates, so the expected text is built for the time of the
 * run. Files left in the program's temporary folder are looked up by pattern, because some modes
 * must clean up after themselves and others leave their stores behind. Settings are shared between
 * tests, so the render test sets the key it needs.
 */
#include "OrvoProcess.h"
#include "TestSupport.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Folders are listed along with files, so a sample folder that was left behind counts too. A
// temporary folder that does not exist gives an empty list.
QStringList temporary(const QString& pattern) {
    return QDir(Paths::temporary()).entryList({pattern}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

// Uses the local date, so the result changes at local midnight, not at midnight UTC.
QString day(const QDateTime& when) {
    return when.toLocalTime().date().toString(Qt::ISODate);
}

// The sample book's Markdown, for a run that started at now.
QByteArray atomicMarkdown(const QDateTime& now) {
    // Steps of 86400 seconds: 259200 is three days back, and one day added to that gives two days
    // back.
    const QDateTime d3 = now.addSecs(-259200);
    const QDateTime d2 = d3.addSecs(86400);
    // The totals follow from the table: 23 + 34 + 23 = 80 pages and 30 + 30 + 25 = 85 minutes, or
    // 1:25:00. The pace is rounded, as 23 pages in 25 minutes are 55.2 an hour. The sign in (18%)
    // stays as it is, since arg() replaces only a percent sign followed by a number.
    return QStringLiteral(
               "# Atomowe nawyki\n\n_Marrant_\n\n- Status: w trakcie\n- Postęp: strona 58 z 320 (18%)\n"
               "- Czytanie: 3 sesje · 80 stron · 1:25:00\n\n## Myśli\n\n"
               "- **%2** (str. 58): Małe zmiany składają się jak procent składany — liczy się kierunek, nie "
               "skok.\n"
               "- **%3** (str. 24): Nawyk zaczyna się od tożsamości: kim chcę być?\n\n"
               "## Historia czytania\n\n| Data | Strony | Przeczytane | Czas | Tempo "
               "|\n|---|---|---|---|---|\n"
               "| %1 | 58–81 | 23 | 30:00 | 46 str./h |\n"
               "| %2 | 24–58 | 34 | 30:00 | 68 str./h |\n"
               "| %3 | 1–24 | 23 | 25:00 | 55 str./h |\n")
        .arg(day(now), day(d2), day(d3))
        .toUtf8();
}

QString defaultsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvolane/orvo.defaults");
}

} // namespace

// The reading modes of the real program: lines, status and sample files.
class TestReadingModes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void shelfSelfTest() {
        QTemporaryDir folder;
        const Run run = runOrvo({"--reading-shelf-selftest"}, folder.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("OK — Deva pojawia się raz przy pierwszym użyciu\n"
                                "OK — Nowa pozycja utrwala się bez zmiany książki, "
                                "postępu i sesji Deva\n"
                                "OK — Przełączanie przywraca osobne ustawienia strony\n"
                                "OK — Usunięta książka nie wraca do biblioteki\n"
                                "OK — Uszkodzony plik nie jest nadpisywany\n"));
        QVERIFY(temporary(QStringLiteral("reading-shelf-*")).isEmpty());
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void syncSelfTest() {
        QTemporaryDir folder;
        // Stores of earlier runs are still there, so only names missing from this list belong to
        // the run below.
        const QStringList before = temporary(QStringLiteral("sync-*"));
        const Run run = runOrvo({"--sync-selftest"}, folder.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("sync: sesja usunięta=true strona=105 stron=105\nsync: sieroty=1\n"));
        // Its two sample stores stay in the temporary folder.
        const QStringList after = temporary(QStringLiteral("sync-*"));
        QStringList added;
        for (const QString& name : after)
            if (!before.contains(name))
                added << name;
        QCOMPARE(added.size(), 2);
        // One store of each kind, named with a 36-character identifier in upper-case hexadecimal
        // digits and hyphens.
        QCOMPARE(added.filter(QRegularExpression(QStringLiteral("^sync-r-[0-9A-F-]{36}\\.json$"))).size(), 1);
        QCOMPARE(added.filter(QRegularExpression(QStringLiteral("^sync-d-[0-9A-F-]{36}\\.json$"))).size(), 1);
    }

    void renderReading_data() {
        QTest::addColumn<bool>("music");
        QTest::newRow("without music") << false;
        QTest::newRow("with the user's reading music") << true;
    }
    void renderReading() {
        QFETCH(bool, music);
        {
            Defaults defaults(defaultsFile());
            // Removed first, so the row without music does not inherit the key from an earlier
            // run.
            defaults.remove(QStringLiteral("readingMusic"));
            if (music)
                defaults.setValue(QStringLiteral("readingMusic"), true);
        }
        QFile defaultsBefore(defaultsFile());
        // A settings file that cannot be opened counts as empty, both here and after the run.
        const QByteArray settings =
            defaultsBefore.open(QIODevice::ReadOnly) ? defaultsBefore.readAll() : QByteArray();
        QTemporaryDir folder;
        // The run may pass midnight, which moves every date in the output by a day. The text may
        // therefore match the time before or after it: started at 23:59:59, it could print either
        // day.
        const QDateTime start = QDateTime::currentDateTime();
        const Run run = runOrvo({"--render-reading", "reading.png"}, folder.path());
        const QDateTime end = QDateTime::currentDateTime();
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out == atomicMarkdown(start) || run.out == atomicMarkdown(end), run.out);
        QImageReader reader(folder.filePath(QStringLiteral("reading.png")));
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(2232, 744));
        QVERIFY(temporary(QStringLiteral("render-reading-*")).isEmpty());
        // The mode writes no setting.
        QFile defaultsAfter(defaultsFile());
        QCOMPARE(defaultsAfter.open(QIODevice::ReadOnly) ? defaultsAfter.readAll() : QByteArray(), settings);
        const QImage image = reader.read();
        QCOMPARE(image.pixelColor(3, 3), QColor(0xD9, 0xD2, 0xC3));
    }

    // The export is printed whether or not the picture can be saved, so the status is the only
    // sign of failure, and the missing folder must not be created.
    void renderFailsOnAMissingFolder() {
        QTemporaryDir folder;
        const Run run = runOrvo({"--render-reading", "missing/reading.png"}, folder.path());
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.startsWith("# Atomowe nawyki\n")); // printed even when the picture fails
        QVERIFY(QDir(folder.path()).isEmpty());
    }
};

// Runs without a GUI application, which reading the pictures does not need.
QTEST_GUILESS_MAIN(TestReadingModes)
#include "tst_reading_modes.moc"
