/*
 * Checks the text library's rules without its window: which texts are listed, searched, copied,
 * edited, saved and deleted. A test writes real files and their records through Library, opens a
 * TextLibrary on that log, and compares its answers with the files on disk or the clipboard. Saves
 * and messages run on the rig's clock, which moves only when a test calls advance(), so their
 * times are checked to a hundredth of a second without waiting.
 */
#include "TestSupport.h"
#include "WritingRig.h"
#include "writing/TextLibrary.h"
#include "writing/WritingText.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

namespace {

// A file that can't be opened gives empty bytes, so a check on its ending fails instead of
// crashing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A log with saved texts in a folder of its own.
struct Library {
    // The libraries made by open() get raw pointers to this rig's log and clock, so they must go
    // before it. The tests declare them after the Library, and C++ destroys locals in reverse
    // order.
    WritingRig rig;
    // Only ever grows, because its size names the next file: texts/0.md, then texts/1.md. A name
    // is not used again after its file is deleted.
    QVector<WritingSession> added;

    // The tests count on a later add being the newer text. The returned record is a copy; changing
    // it changes nothing in the log.
    WritingSession add(const QString& title, const QString& body,
                       const std::optional<QString>& note = std::nullopt) {
        WritingSession s = WritingRig::record(title);
        s.note = note;
        const QString path = rig.dir.filePath(QStringLiteral("texts/%1.md").arg(added.size()));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(writingFileContent(title, s.seconds, s.words, s.pages, s.format, body).toUtf8());
        // Closing writes out what is still buffered, so the file is complete before the log hears
        // of it.
        f.close();
        s.file = path;
        rig.log->add(s);
        added << s;
        return s;
    }
    // With an id the library starts out reading that text, without one it starts at the list.
    std::unique_ptr<TextLibrary> open(const std::optional<QUuid>& selected = std::nullopt) {
        return std::make_unique<TextLibrary>(rig.log.get(), selected, &rig.clock());
    }
    // Copies the bodies out, since the list holds only pointers to texts.
    static QStringList bodies(const QVector<const TextLibrary::Text*>& list) {
        QStringList out;
        for (const auto* t : list)
            out << t->body;
        return out;
    }
};

class TestTextLibrary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // Four records but two texts: one file is deleted and one record never had a file. Both
    // remaining texts are titled "A", and the title is listed once.
    void newestFirstAndOnlyReadable() {
        Library l;
        l.add(QStringLiteral("A"), QStringLiteral("pierwszy"));
        WritingSession gone = l.add(QStringLiteral("B"), QStringLiteral("drugi"));
        l.rig.log->add(WritingRig::record(QStringLiteral("bez pliku")));
        l.add(QStringLiteral("A"), QStringLiteral("trzeci"));
        // Deleted after the record was added, so the log still names a file that is gone.
        QFile::remove(*gone.file);
        auto lib = l.open();
        QCOMPARE(Library::bodies(lib->shown()), (QStringList{"trzeci", "pierwszy"}));
        QCOMPARE(lib->titles(), QStringList{"A"});
        auto missing = l.open(gone.id);
        QVERIFY(!missing->reading());
    }

    // The rows run on the same three texts. Those found come newest first, the reverse of the
    // order in which search() adds them.
    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty") << "" << QStringList{"Żółta łąka", "dwa  spacje", "Kot na płocie"};
        QTest::newRow("capitals") << "KOT" << QStringList{"Kot na płocie"};
        QTest::newRow("small letters find capitals") << "żółta" << QStringList{"Żółta łąka"};
        // Case is ignored but letters are not simplified: "laka" does not match "łąka".
        QTest::newRow("without diacritics") << "laka" << QStringList();
        // The query is not trimmed. Two blanks match only the text that has two in a row.
        QTest::newRow("blanks count") << "  " << QStringList{"dwa  spacje"};
        QTest::newRow("one blank") << " " << QStringList{"Żółta łąka", "dwa  spacje", "Kot na płocie"};
        // The word stands in the title alone, so titles are searched as well as bodies.
        QTest::newRow("title") << "powieść" << QStringList{"dwa  spacje"};
        QTest::newRow("nothing") << "xyz" << QStringList();
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        Library l;
        l.add(QStringLiteral("Esej"), QStringLiteral("Kot na płocie"));
        l.add(QStringLiteral("Powieść"), QStringLiteral("dwa  spacje"));
        l.add(QStringLiteral("Esej"), QStringLiteral("Żółta łąka"));
        auto lib = l.open();
        lib->setQuery(query);
        QCOMPARE(Library::bodies(lib->shown()), found);
        // A query narrows shown() but leaves texts() whole.
        QCOMPARE(lib->texts().size(), 3);
    }

    void filterAndSearchTogether() {
        Library l;
        for (const char* t : {"T1", "T2", "T3", "T4", "T5", "T6"})
            l.add(QString::fromLatin1(t), QStringLiteral("wspólne ") + QString::fromLatin1(t));
        // A second, newer text for the oldest title, which moves T1 to the front of the titles.
        l.add(QStringLiteral("T1"), QStringLiteral("inne"));
        auto lib = l.open();
        QCOMPARE(lib->titles().mid(0, 4), (QStringList{"T1", "T6", "T5", "T4"}));
        lib->setFilter(QStringLiteral("T1"));
        QCOMPARE(lib->shown().size(), 2);
        lib->setQuery(QStringLiteral("WSPÓLNE"));
        // The filter alone leaves "inne" and "wspólne T1", the query alone leaves six texts; only
        // one passes both.
        QCOMPARE(Library::bodies(lib->shown()), QStringList{"wspólne T1"});
        lib->setFilter(QStringLiteral("t1")); // the title must match exactly
        QVERIFY(lib->shown().isEmpty());
    }

    // The copies follow the list, so the newer "drugi" comes first.
    void copyAllJoinsTheCopies() {
        Library l;
        const WritingSession a = l.add(QStringLiteral("A"), QStringLiteral("pierwszy"));
        const WritingSession b = l.add(QStringLiteral("B"), QStringLiteral("drugi"), QStringLiteral("kawa"));
        auto lib = l.open();
        lib->copyAll();
        QCOMPARE(QGuiApplication::clipboard()->text(), writingMarkdown(b, QStringLiteral("drugi")) +
                                                           QStringLiteral("\n\n") +
                                                           writingMarkdown(a, QStringLiteral("pierwszy")));
        // Three newlines: two from the join and one from the copies themselves.
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("drugi\n\n\n---")));
        QCOMPARE(*lib->copied(), QStringLiteral("Skopiowano 2 tekstów jako Markdown"));
        // copyAll() takes the shown texts only, so the query drops "drugi" from the copy and from
        // the count.
        lib->setQuery(QStringLiteral("pierw"));
        lib->copyAll();
        QCOMPARE(QGuiApplication::clipboard()->text(), writingMarkdown(a, QStringLiteral("pierwszy")));
        QCOMPARE(*lib->copied(), QStringLiteral("Skopiowano 1 tekstów jako Markdown"));
    }

    // The first flash's timer clears the second message too.
    void twoFlashesASecondApart() {
        Library l;
        auto lib = l.open();
        lib->flash(QStringLiteral("pierwszy"));
        l.rig.advance(1);
        lib->flash(QStringLiteral("drugi"));
        // A message lasts 1.8 s. The first timer, set at 0, is due at 1.8: at 1.79 "drugi" still
        // stands, at 1.81 it is gone after only 0.81 s. The third message, set at 1.81, meets the
        // second timer in the same way at 2.8.
        l.rig.advance(0.79);
        QCOMPARE(lib->copied(), std::optional<QString>(QStringLiteral("drugi")));
        l.rig.advance(0.02);
        QVERIFY(!lib->copied());
        lib->flash(QStringLiteral("trzeci"));
        l.rig.advance(0.98);
        QCOMPARE(lib->copied(), std::optional<QString>(QStringLiteral("trzeci")));
        l.rig.advance(0.02); // the second flash's time is up
        QVERIFY(!lib->copied());
    }

    void automaticSave() {
        Library l;
        const WritingSession s = l.add(QStringLiteral("A"), QStringLiteral("stary"));
        auto lib = l.open(s.id);
        QVERIFY(lib->reading());
        lib->startEditing(lib->reading()->body);
        QCOMPARE(lib->saveState(), QStringLiteral("zapis automatyczny"));
        // Each new draft starts the 0.7 s wait again. Five rounds of 0.6 s make 3 s of typing
        // without one save; the last draft has then waited 0.6 s, and the next 0.11 s bring its
        // save.
        for (int i = 0; i < 5; ++i) {
            lib->setDraft(lib->draft() + QLatin1Char('!'));
            l.rig.advance(0.6); // typing without a pause of 700 ms
        }
        QCOMPARE(lib->revision(), 0);
        QCOMPARE(lib->saveState(), QStringLiteral("zapisywanie…"));
        l.rig.advance(0.11);
        QCOMPARE(lib->revision(), 1);
        QCOMPARE(lib->saveState(), QStringLiteral("zapisano ✓"));
        QVERIFY(readAll(*s.file).endsWith("stary!!!!!\n"));
        QCOMPARE(lib->reading()->body, QStringLiteral("stary!!!!!"));
        // The save does not repeat: without a new draft the revision stays at 1.
        l.rig.advance(5);
        QCOMPARE(lib->revision(), 1);
        // "Gotowe" writes even an unchanged text.
        lib->finishEditing(lib->reading()->session);
        QCOMPARE(lib->revision(), 2);
        QVERIFY(!lib->editing());
    }

    void emptiedTextStaysListed() {
        Library l;
        const WritingSession s = l.add(QStringLiteral("A"), QStringLiteral("tekst"));
        auto lib = l.open(s.id);
        lib->startEditing(lib->reading()->body);
        lib->setDraft(QString());
        lib->finishEditing(s);
        QCOMPARE(lib->texts().size(), 1);
        QCOMPARE(lib->texts().at(0).body, QString());
        // With no body between them, the newlines after the header's last line and the one that
        // closes the body stand together.
        QVERIFY(readAll(*s.file).endsWith("_\n\n\n"));
    }

    void aDeletedTextNeverReturns() {
        Library l;
        const WritingSession other = l.add(QStringLiteral("B"), QStringLiteral("inny"));
        const WritingSession s = l.add(QStringLiteral("A"), QStringLiteral("tekst"));
        auto lib = l.open(s.id);
        lib->startEditing(lib->reading()->body);
        // Leaves a save waiting, which the deletion below has to cancel.
        lib->setDraft(QStringLiteral("zmiana"));
        lib->setConfirming(true);
        lib->remove(lib->reading()->session);
        QVERIFY(!QFileInfo::exists(*s.file));
        QVERIFY(!lib->reading());
        QVERIFY(!lib->confirming() && !lib->editing());
        // Well past the 0.7 s wait. A save still alive would write the file again.
        l.rig.advance(5);
        QVERIFY(!QFileInfo::exists(*s.file));
        QVERIFY(!l.rig.log->find(s.id)->file); // the record stays, without its file
        QCOMPARE(lib->texts().size(), 1);
        // Neither the edit nor its draft may carry over to the next text opened.
        lib->open(other.id);
        QVERIFY(!lib->editing());
        QCOMPARE(lib->reading()->body, QStringLiteral("inny"));
    }

    void aPendingSaveIsWrittenWhenTheLibraryGoes() {
        Library l;
        const WritingSession s = l.add(QStringLiteral("A"), QStringLiteral("tekst"));
        {
            // The inner block destroys the library before its save is due; the clock has not
            // moved, so only the destructor can have written the draft.
            auto lib = l.open(s.id);
            lib->startEditing(lib->reading()->body);
            lib->setDraft(QStringLiteral("ostatnie słowo"));
            QVERIFY(lib->savePending());
        }
        // The file is compared as bytes, so "ł" is spelled as its two UTF-8 bytes. The "o" after
        // them is no hex digit and ends the escape.
        QVERIFY(readAll(*s.file).endsWith("ostatnie s\xC5\x82owo\n"));
        l.rig.advance(1); // the cancelled timer writes nothing more
    }

    void aFailedSaveSaysSo() {
        Library l;
        WritingSession s = l.add(QStringLiteral("A"), QStringLiteral("tekst"));
        auto lib = l.open(s.id);
        lib->startEditing(lib->reading()->body);
        QDir(QFileInfo(*s.file).path()).removeRecursively();
        // The new path lies in the folder just removed, so the write has nowhere to go. Only the
        // local copy changes, and scheduleSave() gets it directly.
        s.file = QFileInfo(*s.file).path() + QStringLiteral("/t.md");
        lib->scheduleSave(s);
        l.rig.advance(0.7);
        QCOMPARE(lib->saveState(), QStringLiteral("nie udało się zapisać"));
        // The edit stays open after a failed save, so the draft is not lost.
        QVERIFY(lib->editing());
    }

    void copiesOfTheReader() {
        Library l;
        const WritingSession s = l.add(QStringLiteral("A"), QStringLiteral("ciało"));
        auto lib = l.open(s.id);
        lib->copyBare(*lib->reading());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ciało"));
        QCOMPARE(*lib->copied(), QStringLiteral("Skopiowano bez nagłówka"));
        lib->startEditing(lib->reading()->body);
        lib->setDraft(QStringLiteral("szkic"));
        lib->copyMarkdown(*lib->reading());
        // During an edit the copy takes the draft, though nothing has been saved yet.
        QCOMPARE(QGuiApplication::clipboard()->text(), writingMarkdown(s, QStringLiteral("szkic")));
        QCOMPARE(*lib->copied(), QStringLiteral("Skopiowano jako Markdown"));
    }
};

// The clipboard needs a GUI application, which this macro creates.
QTEST_MAIN(TestTextLibrary)
#include "tst_text_library.moc"
