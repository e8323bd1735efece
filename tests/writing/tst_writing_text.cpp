/*
 * Checks how a written text becomes a file and is read back: the rounding of page counts, the
 * folder made from a title, the naming of new files, the body inside a saved file and the exported
 * markdown. SessionRig runs a session on a manual clock, and saveText() then writes below
 * Paths::documents(). These are real files, so initTestCase() first confirms that the path lies in
 * the test's home, and init() empties the Documents folder before every test. Expected contents
 * are compared as exact bytes.
 */
#include "../kit/MusicFixture.h"
#include "TestSupport.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "writing/WritingModel.h"
#include "writing/WritingText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so comparisons need
// non-empty expected bytes to prove that the file exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders too. A failing QVERIFY marks the test as failed but returns only from
// this helper, so the caller runs on. The bytes reach the disk when f closes at the end of the
// scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// n words of five or six letters with single blanks: chars = letters + n - 1.
QString wordsText(int words, int chars) {
    // For 840 words and 5100 characters: 5100 - 839 blanks - 4200 letters leaves 61 words with a
    // sixth letter. The length comes out right only while chars lies between 6 * words - 1 and 7 *
    // words - 1.
    const int extra = chars - (words - 1) - 5 * words; // words that get a sixth letter
    QStringList list;
    for (int i = 0; i < words; ++i)
        list << (i < extra ? QStringLiteral("abcdef") : QStringLiteral("abcde"));
    return list.join(QLatin1Char(' '));
}

} // namespace

// Sessions on a manual clock whose text goes into the test's own Documents.
struct SessionRig {
    QTemporaryDir dir;
    MusicRig music{0};
    std::unique_ptr<Defaults> defaults{new Defaults(dir.filePath(QStringLiteral("d.ini")))};
    WritingModel model{&music.clock, defaults.get(), music.music.get()};

    // A session of the given length that ends with this text.
    void write(const QString& text, double seconds) {
        // The text is set before the clock moves, and stop() fixes the length, so the session
        // lasts exactly the given seconds.
        model.start();
        model.setText(text);
        music.clock.advance(seconds);
        model.stop();
    }
};

class TestWritingText : public QObject {
    Q_OBJECT
private:
    static QString orvo() { return Paths::documents(); }

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        // init() deletes the parent of this folder with everything in it. If this comparison
        // fails, Qt Test runs none of the tests, and init() is not reached with an unexpected
        // path.
        QCOMPARE(orvo(), QDir::homePath() + QStringLiteral("/Documents/ORVO"));
    }
    // Removes the whole Documents folder, not just the one inside it, so that each test and data
    // row starts with no files and free names.
    void init() { QDir(QFileInfo(orvo()).path()).removeRecursively(); }

    void pagesText_data() {
        QTest::addColumn<double>("pages");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.0") << 1.0 << "1";
        QTest::newRow("1.04") << 1.04 << "1";
        // Rounding is to one decimal with halves going up, a comma as separator and no ",0". 1.25
        // and 2.25 are exact in binary, so rounding halves to even would give 1,2 and 2,2 instead.
        QTest::newRow("1.05") << 1.05 << "1,1";
        QTest::newRow("1.25") << 1.25 << "1,3";
        QTest::newRow("2.25") << 2.25 << "2,3";
        QTest::newRow("2.46") << 2.46 << "2,5";
        QTest::newRow("0.04") << 0.04 << "0";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("0.5") << 0.5 << "0,5";
        QTest::newRow("3.0") << 3.0 << "3";
        // Rounding carries into the whole number, 13.0, and the zero decimal is dropped after
        // that.
        QTest::newRow("12.96") << 12.96 << "13";
    }
    void pagesText() {
        QFETCH(double, pages);
        QFETCH(QString, text);
        // The leading :: is needed because the test method of the same name hides the free
        // function.
        QCOMPARE(::pagesText(pages), text);
    }

    void folderTitles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("folder");
        QTest::newRow("slash and colon") << "A/B: C"
                                         << "A-B- C";
        // Only a title that is exactly "." or ".." has its dots replaced, as those names mean the
        // folder itself and its parent. "..." and the dots in "../x" are ordinary characters and
        // stay.
        QTest::newRow("dot dot") << ".."
                                 << "--";
        QTest::newRow("dot") << "."
                             << "-";
        QTest::newRow("three dots") << "..."
                                    << "...";
        QTest::newRow("dots inside") << "../x"
                                     << "..-x";
        QTest::newRow("tab") << "a\tb"
                             << "a\tb";
        // Built from parts because a plain string literal would end at the NUL.
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "a-b";
        // The limit is 255 bytes in UTF-8, not characters. This letter takes two bytes, so 127 of
        // them make 254 and one more would be too long.
        QTest::newRow("300 ż") << QString(300, QChar(0x17C)) << QString(127, QChar(0x17C));
        QTest::newRow("255 bytes stay") << QString(255, QLatin1Char('x')) << QString(255, QLatin1Char('x'));
        // 254 letters, an e and a two-byte combining accent make 257 bytes. Cutting at 255 would
        // keep a bare e, so the letter goes together with its accent.
        QTest::newRow("accent not split")
            << QString(254, QLatin1Char('x')) + QStringLiteral("e\u0301") << QString(254, QLatin1Char('x'));
    }
    void folderTitles() {
        QFETCH(QString, title);
        QFETCH(QString, folder);
        QCOMPARE(folderTitle(title), folder);
        QVERIFY(folderTitle(title).toUtf8().size() <= 255);
    }

    // 12 minutes 5 seconds, 840 words, 5100 characters in A4.
    void savedTextByteForByte() {
        SessionRig rig;
        const QString text = wordsText(840, 5100);
        rig.write(text, 725);
        QCOMPARE(rig.model.words(), 840);
        QCOMPARE(rig.model.chars(), 5100);
        const SavedFile saved = rig.model.saveText();
        QVERIFY2(saved.ok(), qPrintable(saved.error));
        // The name carries the minute reached after the 725 s, 09.12; the 30-second session
        // further down gives 09.00.
        QCOMPARE(saved.path, orvo() + QStringLiteral("/Strumień świadomości/2026-12-17 09.12.md"));
        QCOMPARE(readAll(saved.path),
                 (QStringLiteral("# Strumień świadomości\n\n_12:05 · 840 słów · 1,7 A4_\n\n") + text +
                  QStringLiteral("\n"))
                     .toUtf8());
        QCOMPARE(rig.model.text(), text); // the model is left alone
    }

    void projectFolderKeepsTheHeading() {
        SessionRig rig;
        rig.model.setStream(false);
        rig.model.setProject(QStringLiteral("  A/B: C "));
        // The text is saved with its blank lines untouched, which explains the run of newlines in
        // the expected bytes. Only writingBody() trims them when reading.
        rig.write(QStringLiteral("\n\nJedno zdanie.\n\n"), 60);
        const SavedFile saved = rig.model.saveText();
        // The title loses its outer blanks for both uses, but the slash and colon are replaced
        // only in the folder name; the heading keeps them.
        QCOMPARE(QFileInfo(saved.path).dir().dirName(), QStringLiteral("A-B- C"));
        QCOMPARE(
            readAll(saved.path),
            QByteArray(
                "# A/B: C\n\n_1:00 \xC2\xB7 2 s\xC5\x82\xC3\xB3w \xC2\xB7 0 A4_\n\n\n\nJedno zdanie.\n\n\n"));
        WritingSession s = rig.model.session();
        s.file = saved.path;
        QCOMPARE(*writingBody(s), QStringLiteral("Jedno zdanie."));
    }

    void sameMinuteGetsACounter() {
        SessionRig rig;
        rig.write(QStringLiteral("pierwszy"), 30);
        const SavedFile first = rig.model.saveText();
        const QByteArray firstBytes = readAll(first.path);
        // The clock stands still between the saves, so all three ask for the same name. The
        // counter starts at (2), and the first file must keep its bytes.
        const SavedFile second = rig.model.saveText();
        const SavedFile third = rig.model.saveText();
        QCOMPARE(QFileInfo(first.path).fileName(), QStringLiteral("2026-12-17 09.00.md"));
        QCOMPARE(QFileInfo(second.path).fileName(), QStringLiteral("2026-12-17 09.00 (2).md"));
        QCOMPARE(QFileInfo(third.path).fileName(), QStringLiteral("2026-12-17 09.00 (3).md"));
        QCOMPARE(readAll(first.path), firstBytes);
        // Only the texts are in the folder: no temporary file is left behind.
        QCOMPARE(QDir(QFileInfo(first.path).path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    void takenNamesAreNeverReplaced() {
        const QString folder = orvo() + QStringLiteral("/T");
        writeFile(folder + QStringLiteral("/s.md"), "mine");
        // A dangling link: an existence check that follows links would call this name free, and
        // writing through it would create "nowhere". The name has to count as taken, so the new
        // file becomes (3).
        QVERIFY(QFile::link(folder + QStringLiteral("/nowhere"), folder + QStringLiteral("/s (2).md")));
        const SavedFile saved = saveNewTextFile(folder, QStringLiteral("s"), "new");
        QCOMPARE(QFileInfo(saved.path).fileName(), QStringLiteral("s (3).md"));
        QCOMPARE(readAll(folder + QStringLiteral("/s.md")), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/nowhere")));
    }

    void oddTitlesStayInsideOrvo_data() {
        QTest::addColumn<QString>("project");
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
        // A dot wrapped in tabs: if whitespace were trimmed only after the check for dots, a bare
        // "." would be left as the folder name.
        QTest::newRow("tab") << "\t.\t";
        QTest::newRow("300 ż") << QString(300, QChar(0x17C));
        QTest::newRow("nul") << QStringLiteral("x") + QChar(0);
    }
    void oddTitlesStayInsideOrvo() {
        QFETCH(QString, project);
        SessionRig rig;
        rig.model.setStream(false);
        rig.model.setProject(project);
        rig.write(QStringLiteral("tekst"), 10);
        const SavedFile saved = rig.model.saveText();
        QVERIFY2(saved.ok(), qPrintable(saved.error));
        const QFileInfo info(saved.path);
        // The folder's parent must be orvo() itself, so a title makes exactly one level and can
        // neither climb out nor nest.
        QCOMPARE(QFileInfo(info.dir().absolutePath()).dir().absolutePath(), orvo());
        QVERIFY(info.dir().dirName() != QLatin1String(".") && info.dir().dirName() != QLatin1String(".."));
        QVERIFY(readAll(saved.path).startsWith(("# " + rig.model.title()).toUtf8()));
    }

    void aFileInTheWayIsReported() {
        // A plain file takes the place of the folder, so the title's folder cannot be created. The
        // save must report an error with an empty path and leave that file as it was.
        writeFile(orvo(), "not a folder");
        SessionRig rig;
        rig.write(QStringLiteral("tekst"), 10);
        const SavedFile saved = rig.model.saveText();
        QVERIFY(!saved.ok());
        QVERIFY(saved.path.isEmpty());
        QVERIFY(!saved.error.isEmpty());
        QCOMPARE(readAll(orvo()), QByteArray("not a folder"));
    }

    void bodies() {
        const QString path = orvo() + QStringLiteral("/x/t.md");
        WritingSession s;
        QVERIFY(!writingBody(s));
        s.file = path;
        QVERIFY(!writingBody(s)); // missing
        // The heading, the stats line and the outer blank lines are cut off; the blank lines
        // between the paragraphs belong to the body.
        writeFile(path, "# T\n\n_stats_\n\n\n\nak1\n\n\nak2\n\n");
        QCOMPARE(*writingBody(s), QStringLiteral("ak1\n\n\nak2"));
        writeFile(path, "# T");
        // A heading without a body gives an empty text, which differs from the missing value
        // returned for an absent or unreadable file.
        QCOMPARE(*writingBody(s), QString());
        // The first line is no heading, so the whole file is the body, and the later "# T" is kept
        // as text.
        writeFile(path, "  bez nagłówka\n\n# T\n");
        QCOMPARE(*writingBody(s), QStringLiteral("bez nagłówka\n\n# T"));
        // 0xC3 opens a two-byte sequence, but 0x28 cannot continue one, so decoding fails and
        // there is no body.
        writeFile(path, "# T\n\n_s_\n\nz\xC3\x28");
        QVERIFY(!writingBody(s)); // not UTF-8
    }

    void savingABody() {
        const QString path = orvo() + QStringLiteral("/x/t.md");
        WritingSession s;
        QVERIFY(writingSaveBody(s, QStringLiteral("x")).ok()); // no file: nothing
        s.file = path;
        writeFile(path, "# T\n\n_1:00 · 2 słów_\n\nstare\n");
        // Heading and stats line stay as they were, even though the word count no longer fits. The
        // new body is trimmed, set off by one blank line and ended by one newline.
        QVERIFY(writingSaveBody(s, QStringLiteral("\n nowe\n\nzdanie \n")).ok());
        QCOMPARE(readAll(path),
                 QByteArray("# T\n\n_1:00 \xC2\xB7 2 s\xC5\x82\xC3\xB3w_\n\nnowe\n\nzdanie\n"));
        writeFile(path, "# Sam nagłówek");
        QVERIFY(writingSaveBody(s, QStringLiteral("b")).ok());
        QCOMPARE(readAll(path), QByteArray("# Sam nag\xC5\x82\xC3\xB3wek\n\nb\n"));
    }
    // Where no header can be recognised there is nothing to keep, and the file ends up holding
    // just the new body. A "_x_" line without a heading above it does not count, and a file that
    // is not UTF-8 loses its heading too.
    void savingABody_replaces_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("no heading") << QByteArray("tekst\n\n_x_\n\nciało") << true;
        QTest::newRow("not UTF-8") << QByteArray("# T\n\n_x_\n\n\xFF\xFE") << true;
    }
    void savingABody_replaces() {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        const QString path = orvo() + QStringLiteral("/x/t.md");
        // The folder must exist even in the row without a file: a missing file is created on
        // saving, a missing folder is an error, as the next test shows.
        QDir().mkpath(QFileInfo(path).path());
        if (exists)
            writeFile(path, content);
        WritingSession s;
        s.file = path;
        QVERIFY(writingSaveBody(s, QStringLiteral("  ciało  ")).ok());
        QCOMPARE(readAll(path), QByteArray("cia\xC5\x82o\n"));
    }

    void savingABodyThatCannotBeWritten() {
        WritingSession s;
        s.file = orvo() + QStringLiteral("/missing-folder/t.md");
        const SavedFile saved = writingSaveBody(s, QStringLiteral("x"));
        QVERIFY(!saved.ok());
        QVERIFY(!QFileInfo::exists(*s.file));
    }

    void markdownHeader() {
        WritingSession s;
        s.title = QStringLiteral("Esej");
        s.stream = false;
        // The seconds are dropped in the header: 9:41:07 becomes 09:41. The 1212 s of writing
        // become 20:12.
        s.date = QDateTime(QDate(2026, 12, 17), QTime(9, 41, 7), Qt::UTC);
        s.seconds = 1212;
        s.words = 642;
        s.chars = 3980;
        // Pages are written with a point and two decimals, "1.50", unlike the comma form of
        // pagesText(), and the key carries the page format.
        s.pages = 1.5;
        s.format = PageFormat::norm;
        QCOMPARE(writingMarkdown(s, QStringLiteral("Ciało.")),
                 QStringLiteral("---\ntytuł: Esej\nrodzaj: projekt\ndata: 2026-12-17 09:41\nczas: 20:12\n"
                                "słowa: 642\nznaki: 3980\nstrony_norm: 1.50\n---\n\nCiało.\n"));
        s.stream = true;
        s.streak = 75;
        // A note of two blanks still gets its line, blanks included; only the empty note further
        // down leaves the line out.
        s.note = QStringLiteral("  ");
        QCOMPARE(writingMarkdown(s, QString()),
                 QStringLiteral("---\ntytuł: Esej\nrodzaj: strumień świadomości\ndata: 2026-12-17 09:41\n"
                                "czas: 20:12\nsłowa: 642\nznaki: 3980\nstrony_norm: 1.50\n"
                                "najdłuższy_ciąg: 1:15\nnotatka:   \n---\n\n\n"));
        s.note = QString();
        QVERIFY(!writingMarkdown(s, QString()).contains(QStringLiteral("notatka")));
    }
};

int main(int argc, char** argv) {
    // File names and the header's date are local times.
    qputenv("TZ", "UTC");
    // Makes the C library read TZ again. Both steps come before any time is converted, otherwise
    // the expected names and dates would shift with the machine's zone, which is why main() is
    // written out here.
    tzset();
    QCoreApplication app(argc, argv);
    TestWritingText tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_writing_text.moc"
