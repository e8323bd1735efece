/*
 * Checks the reading library through its public calls and through the files it leaves behind. Each
 * test builds its own temporary folder, opens a log on a missing, good, old or damaged file, makes
 * changes and then compares three views: the log's lists, the JSON on disk and the exported
 * Markdown. Opening a second log on the same folder shows what survives a restart. The manual
 * clock and the fixed zone make time stamps and day counts exact. Many tests take their cases from
 * a _data slot, whose rows each run the test once on a new folder.
 */
#include "ReadingFixture.h"
#include "kit/DoneLog.h"
#include "platform/JsonFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

// Compared word for word with the description of the error that the log returns, so a change to
// that message must be made here too.
const QString kUnreadable = QStringLiteral(
    "Nie udało się odczytać biblioteki książek. Sprawdź plik reading.json w danych aplikacji.");

// A missing or unparsable file gives an empty object, so a lookup of a key then yields an
// undefined value instead of failing here.
QJsonObject fileObject(const LibraryFolder& f) {
    return QJsonDocument::fromJson(f.bytes()).object();
}

// A moment in March 2025, in UTC. The fixture's clock starts at what at(14, 18) gives, and Warsaw
// is one hour ahead of these times until the 30th, two hours after the change to summer time.
QDateTime at(int day, int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second), Qt::UTC);
}

} // namespace

class TestReadingLog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void defaultPlaces() {
        QVERIFY(ReadingLog::defaultURL().endsWith(QStringLiteral("/Orvolane/reading.json")));
        QVERIFY(ReadingLog::booksFolder().endsWith(QStringLiteral("/ORVO/Książki")));
    }

    // Opening alone must create neither the library file nor the Markdown folder. A missing file
    // is also kept apart from an unreadable one: both give empty lists, but unreadable() is false
    // here.
    void missingFileIsANewLibrary() {
        LibraryFolder f;
        auto log = f.open();
        QVERIFY(log->books().isEmpty() && log->sessions().isEmpty() && log->thoughts().isEmpty());
        QVERIFY(!log->hasSavedLibrary());
        QVERIFY(!log->unreadable());
        QVERIFY(!QFileInfo::exists(f.file()));
        QVERIFY(!QFileInfo::exists(f.books()));
    }

    void goodFileLoads() {
        LibraryFolder f;
        f.copyFixture(QStringLiteral("good.json"));
        auto log = f.open();
        QVERIFY(log->hasSavedLibrary());
        QCOMPARE(log->books().size(), 1);
        QCOMPARE(log->books().first().author, std::optional<QString>(QStringLiteral("Morrowen")));
        QCOMPARE(log->sessions().first().endPage, 45);
        QCOMPARE(log->thoughts().first().page, std::optional<qint64>(45));
        QVERIFY(!QFileInfo::exists(f.books())); // loading writes nothing
    }

    // A file that exists but cannot be read is never moved, replaced or
    // written, and the library says so.
    void unreadableFileIsKept_data() {
        // Each row names one fault, and the same is expected of them all: the whole file counts as
        // unreadable, and no book, session or thought is taken from its good parts.
        QTest::addColumn<QString>("fixture");
        QTest::newRow("zero bytes") << "empty.json";
        QTest::newRow("uszkodzony JSON") << "damaged.json";
        QTest::newRow("no books") << "no-books.json";
        QTest::newRow("books null") << "books-null.json";
        QTest::newRow("author a number") << "author-number.json";
        QTest::newRow("page 12.5") << "page-fraction.json";
        QTest::newRow("date with a fraction") << "date-fraction.json";
        QTest::newRow("book without title") << "missing-title.json";
        QTest::newRow("not an object") << "not-object.json";
        QTest::newRow("thought without date") << "bad-thought.json";
    }
    void unreadableFileIsKept() {
        QFETCH(QString, fixture);
        LibraryFolder f;
        f.copyFixture(fixture);
        const QByteArray before = f.bytes();
        auto log = f.open();
        QVERIFY(log->unreadable());
        QVERIFY(!log->hasSavedLibrary());
        QVERIFY(log->books().isEmpty() && log->sessions().isEmpty() && log->thoughts().isEmpty());

        // The two calls that report an error must refuse outright: prepareShelf returns the error,
        // and addBook returns it in place of a book.
        const auto shelf = log->prepareShelf();
        QVERIFY(shelf);
        QCOMPARE(shelf->description(), kUnreadable);
        const AddedBook added = log->addBook(QStringLiteral("Lalka"), QString(), 0);
        QVERIFY(!added.book);
        QCOMPARE(added.error->description(), kUnreadable);

        // Other changes live in memory only.
        log->add(readingSession(QStringLiteral("Lalka"), at(14, 10), 600, 1, 20));
        // This call makes the one book counted below, since setPages creates a title it does not
        // find and addBook has refused the same title above.
        log->setPages(QStringLiteral("Lalka"), 20, 300, QString());
        log->addThought(readingThought(QStringLiteral("Lalka"), at(14, 10), QStringLiteral("Myśl")));
        QCOMPARE(log->sessions().size(), 1);
        QCOMPARE(log->books().size(), 1);
        QCOMPARE(log->lastWriteError()->description(), kUnreadable);

        // Equal bytes show that none of the changes reached the file. The folder listing includes
        // hidden files, so a backup or a leftover temporary file beside it would show up as well.
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.besideFile(), QStringList{QStringLiteral("reading.json")});
        QVERIFY(f.markdownFiles().isEmpty());
    }

    // A folder at the file's path exists but cannot be read as a file. It must count as
    // unreadable, not as missing, because a missing file would be taken for a new library.
    void unreadablePermissions() {
        LibraryFolder f;
        f.copyFixture(QStringLiteral("good.json"));
        QVERIFY(QFile(f.file()).remove());
        QVERIFY(QDir().mkpath(f.file())); // a folder where the file should be
        auto log = f.open();
        QVERIFY(log->unreadable());
    }

    void thoughtsMayBeMissing_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("absent") << "no-thoughts.json";
        QTest::newRow("null") << "thoughts-null.json";
    }
    void thoughtsMayBeMissing() {
        QFETCH(QString, fixture);
        LibraryFolder f;
        f.copyFixture(fixture);
        auto log = f.open();
        QVERIFY(!log->unreadable());
        QVERIFY(log->thoughts().isEmpty());
        QCOMPARE(log->sessions().size(), 1);
        // The value set here does not matter: the call makes the log write its file. Afterwards
        // "thoughts" must be an array, even where the key was absent or null before.
        log->setFinished(QStringLiteral("Deva"), false);
        const QJsonObject o = fileObject(f);
        QVERIFY(o.value(QStringLiteral("thoughts")).isArray());
        QVERIFY(o.value(QStringLiteral("thoughts")).toArray().isEmpty());
    }

    // Old session notes become thoughts and leave the session.
    void notesMigrate_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("thoughts");
        // An invalid QVariant stands for an option without a value, while QVariant(QString()) is
        // valid and stands for a text that is present but empty. The row "empty note" depends on
        // this difference: an empty note still becomes a thought.
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("voice");
        QTest::newRow("empty note") << "note-empty.json" << 1 << QVariant(QString()) << QVariant();
        QTest::newRow("voice only") << "voice-only.json" << 1 << QVariant() << QVariant("old-note.m4a");
        QTest::newRow("already linked")
            << "note-linked.json" << 1 << QVariant("Skupienie rośnie, gdy cel jest jasny.") << QVariant();
        QTest::newRow("note, voice, nulls")
            << "note-and-nulls.json" << 1 << QVariant("Stara notatka") << QVariant("old.m4a");
    }
    void notesMigrate() {
        QFETCH(QString, fixture);
        QFETCH(int, thoughts);
        QFETCH(QVariant, text);
        QFETCH(QVariant, voice);
        LibraryFolder f;
        f.copyFixture(fixture);
        // Nothing is changed after this call, so the rewritten file and the Markdown checked below
        // must come from opening itself. A file with nothing to migrate is left alone, as
        // goodFileLoads checks.
        auto log = f.open();
        QVERIFY(!log->unreadable());
        QCOMPARE(log->thoughts().size(), thoughts);
        const ReadingThought& t = log->thoughts().last();
        const ReadingSession& s = log->sessions().first();
        QCOMPARE(t.sessionId, std::optional<QUuid>(s.id));
        QCOMPARE(t.page, std::optional<qint64>(45));
        // In the linked fixture the thought may carry a date of its own. In the other rows it is
        // made from the session's note, so it must take over the session's date.
        if (fixture != QLatin1String("note-linked.json"))
            QCOMPARE(t.date, s.date);
        QCOMPARE(t.text.has_value(), text.isValid());
        if (text.isValid())
            QCOMPARE(*t.text, text.toString());
        QCOMPARE(t.voiceNote.has_value(), voice.isValid());
        QVERIFY(!s.note && !s.voiceNote);
        // The file was rewritten without the old keys, and the Markdown exported.
        const QJsonObject session =
            fileObject(f).value(QStringLiteral("sessions")).toArray().first().toObject();
        QVERIFY(!session.contains(QStringLiteral("note")) && !session.contains(QStringLiteral("voiceNote")));
        QCOMPARE(fileObject(f).value(QStringLiteral("thoughts")).toArray().size(), thoughts);
        QCOMPARE(f.markdownFiles(), QStringList{QStringLiteral("Deva.md")});
    }

    void storedLayout() {
        LibraryFolder f;
        auto log = f.open(false);
        QVERIFY(!log->prepareShelf());
        // The date carries 750 ms and the length half a second. In the file the date is cut to
        // 18:00:00, while 61.5 seconds keeps its fraction.
        ReadingSession s = readingSession(QStringLiteral("Deva"), at(14, 18).addMSecs(750), 61.5, 1, 3);
        log->add(s);
        const QByteArray text = f.bytes();
        QVERIFY(text.startsWith("{\n  \"books\" : [\n"));
        QVERIFY(text.contains("\"seconds\" : 61.5"));
        QVERIFY(text.contains("\"date\" : \"2025-03-14T18:00:00Z\""));
        QVERIFY(text.contains(Json::uuidText(s.id).toUtf8()));
        QVERIFY(!text.contains("null"));
        QVERIFY(!text.contains("\"started\"")); // absent options are left out
        // The order of the keys is part of the layout. indexOf gives -1 for a missing key, but a
        // missing "books" would already have failed the check of the file's start.
        QVERIFY(text.indexOf("\"books\"") < text.indexOf("\"sessions\"") &&
                text.indexOf("\"sessions\"") < text.indexOf("\"thoughts\""));
        // A fraction of a second in memory comes back cut to the second.
        auto again = f.open(false);
        QCOMPARE(again->sessions().first().date, at(14, 18));
        QCOMPARE(again->sessions().first().seconds, 61.5);
    }

    // prepareShelf puts one book on the shelf of a new library and is harmless to repeat. Once the
    // file has been saved, an empty list does not bring that book back: a reader who removed it
    // must not find it again after a restart.
    void firstBookOnlyOnce() {
        LibraryFolder f;
        auto log = f.open();
        QVERIFY(!log->prepareShelf());
        QVERIFY(!log->prepareShelf());
        QCOMPARE(log->books().size(), 1);
        const ReadingBook deva = log->books().first();
        QCOMPARE(deva.title, QStringLiteral("Deva"));
        QCOMPARE(deva.author, std::optional<QString>(QStringLiteral("Morrowen")));
        QCOMPARE(deva.totalPages, 0);
        QCOMPARE(deva.currentPage, 1);
        QVERIFY(QFileInfo::exists(f.file()));
        QCOMPARE(f.markdownFiles(), QStringList{QStringLiteral("Deva.md")});

        log->removeBook(QStringLiteral("Deva"));
        QVERIFY(f.markdownFiles().isEmpty());
        auto again = f.open();
        QVERIFY(!again->prepareShelf());
        QVERIFY(again->books().isEmpty());
    }

    void addBookTrimsAndFindsExisting() {
        LibraryFolder f;
        auto log = f.open();
        // The title and the author lose the white space around them, line breaks included, and a
        // negative page count becomes 0.
        const AddedBook b = log->addBook(QStringLiteral("  Lalka\n"), QStringLiteral(" Bolesław Prus "), -5);
        QCOMPARE(b.book->title, QStringLiteral("Lalka"));
        QCOMPARE(b.book->author, std::optional<QString>(QStringLiteral("Bolesław Prus")));
        QCOMPARE(b.book->totalPages, 0);
        QCOMPARE(b.book->updated, f.clock.now());
        const QByteArray before = f.bytes();
        // Equal bytes would also result from writing the same content again. The modification time
        // can show such a rewrite, and the spy shows a signal sent without a change.
        const QDateTime modified = QFileInfo(f.file()).lastModified();
        QSignalSpy spy(log.get(), &ReadingLog::changed);

        // A title that exists in another letter case returns the stored book as it is. The new
        // author and the 99 pages are dropped, not merged in.
        const AddedBook again = log->addBook(QStringLiteral(" LALKA "), QStringLiteral("Inny"), 99);
        QCOMPARE(*again.book, *b.book);
        QCOMPARE(log->books().size(), 1);
        QCOMPARE(f.bytes(), before);
        QCOMPARE(QFileInfo(f.file()).lastModified(), modified);
        QCOMPARE(spy.count(), 0);

        QCOMPARE(log->addBook(QStringLiteral(" \n "), QString(), 0).error->description(),
                 QStringLiteral("Wpisz tytuł książki."));
        // Titles are one book only in another letter case, not with other accents.
        QVERIFY(log->book(QStringLiteral("lalka")));
        QVERIFY(!log->book(QStringLiteral("Lálka")));
        // A lookup folds letter case but does not trim, unlike addBook, which found the book above
        // in spite of the spaces. Callers of book() must pass a title that is already trimmed.
        QVERIFY(!log->book(QStringLiteral(" Lalka")));
        QVERIFY(log->addBook(QStringLiteral("Żółw"), QString(), 0).book);
        // Case folding must reach beyond ASCII: Ż, Ó and Ł have to match their small letters.
        QVERIFY(log->book(QStringLiteral("ŻÓŁW")));
    }

    // A plain file named like the library's folder makes it impossible to create that folder, so
    // the write fails whatever rights the user has. The library file itself is missing here, so
    // this is a failed write and not an unreadable library.
    void failedWriteIsReported() {
        LibraryFolder f;
        QFile blocker(f.dir.filePath(QStringLiteral("Orvolane")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        auto log = f.open();
        const auto shelf = log->prepareShelf();
        QVERIFY(shelf);
        QCOMPARE(shelf->kind, ReadingLibraryError::Kind::writeFailed);
        QVERIFY(!shelf->description().isEmpty());
        // prepareShelf takes its book back when the write fails, so the list agrees with the disk.
        // Adding a session behaves differently: the session stays in memory and the failure is
        // left in lastWriteError.
        QVERIFY(log->books().isEmpty());
        // Other changes keep their data in memory.
        log->add(readingSession(QStringLiteral("Deva"), at(14, 10), 60, 1, 2));
        QCOMPARE(log->sessions().size(), 1);
        QVERIFY(log->lastWriteError());
        QVERIFY(!log->hasSavedLibrary());
    }

    void setPagesRules_data() {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("finished");
        // In each row the book starts finished, with 250 pages. Page 300 of 250 is past the end
        // and keeps the mark, while page 200 of 250 is short of it and loses the mark.
        QTest::newRow("past the end stays finished") << qint64(300) << qint64(250) << true;
        QTest::newRow("below the end is not finished") << qint64(200) << qint64(250) << false;
        // Without a page count there is no end to fall short of, so the mark stays. The last row
        // comes to the same case: -4 and -2 are both stored as 0.
        QTest::newRow("no page count stays finished") << qint64(10) << qint64(0) << true;
        QTest::newRow("negatives clamp to 0") << qint64(-4) << qint64(-2) << true;
    }
    void setPagesRules() {
        QFETCH(qint64, current);
        QFETCH(qint64, total);
        QFETCH(bool, finished);
        LibraryFolder f;
        auto log = f.open();
        log->addBook(QStringLiteral("Lalka"), QStringLiteral("Prus"), 250);
        log->setFinished(QStringLiteral("Lalka"), true);
        const QDateTime updated = log->book(QStringLiteral("Lalka"))->updated;
        // The clock moves on so that a new time stamp would differ from the old one. Changing
        // pages must leave "updated" alone, and with it the book's place among the recent ones.
        f.clock.advance(60);
        log->setPages(QStringLiteral("LALKA"), current, total, QStringLiteral("  "));
        const ReadingBook b = *log->book(QStringLiteral("Lalka"));
        QCOMPARE(b.currentPage, std::max<qint64>(0, current));
        QCOMPARE(b.totalPages, std::max<qint64>(0, total));
        QCOMPARE(b.finished(), finished);
        QCOMPARE(b.author, std::optional<QString>(QStringLiteral("Prus"))); // a blank author leaves it
        QCOMPARE(b.updated, updated);
    }

    void setPagesCreatesAndIgnoresBlank() {
        LibraryFolder f;
        auto log = f.open();
        // A title of white space alone is no title: no book is made, and the file is not even
        // created.
        log->setPages(QStringLiteral(" \t"), 5, 5, {});
        QVERIFY(log->books().isEmpty());
        QVERIFY(!QFileInfo::exists(f.file()));
        // An unknown title becomes a new book, trimmed like in addBook. Its page count is 0 when
        // none is given, and it counts as started at the clock's present time.
        log->setPages(QStringLiteral(" Nowa "), 12, std::nullopt, QStringLiteral(" Ktoś "));
        const ReadingBook b = *log->book(QStringLiteral("Nowa"));
        QCOMPARE(b.title, QStringLiteral("Nowa"));
        QCOMPARE(b.currentPage, 12);
        QCOMPARE(b.totalPages, 0);
        QCOMPARE(b.started, std::optional<QDateTime>(f.clock.now()));
        QCOMPARE(b.author, std::optional<QString>(QStringLiteral("Ktoś")));
    }

    void finishedMarks() {
        LibraryFolder f;
        auto log = f.open();
        log->addBook(QStringLiteral("A"), QString(), 320);
        log->setPages(QStringLiteral("A"), 150, std::nullopt, {});
        log->setFinished(QStringLiteral("A"), true);
        // Marking the book as finished moves the page from 150 to the last one, 320. Taking the
        // mark away does not bring 150 back, as the earlier page is not remembered.
        QCOMPARE(log->book(QStringLiteral("A"))->currentPage, 320);
        log->setFinished(QStringLiteral("A"), false);
        QCOMPARE(log->book(QStringLiteral("A"))->currentPage, 320);
        QVERIFY(!log->book(QStringLiteral("A"))->finished());
        log->addBook(QStringLiteral("B"), QString(), 0);
        log->setPages(QStringLiteral("B"), 40, std::nullopt, {});
        log->setFinished(QStringLiteral("B"), true);
        QVERIFY(log->book(QStringLiteral("B"))->finished());
        // With a page count of 0 there is no last page to move to, so the book is finished where
        // it stands, on page 40.
        QCOMPARE(log->book(QStringLiteral("B"))->currentPage, 40);
        log->setAuthor(QStringLiteral("b"), QStringLiteral("  "));
        QVERIFY(!log->book(QStringLiteral("B"))->author);
        // An unknown title is ignored here, while setPages would create a book for it. The count
        // of two shows that none was added.
        log->setAuthor(QStringLiteral("nikt"), QStringLiteral("X"));
        QCOMPARE(log->books().size(), 2);
    }

    // The page after removing a session: the highest end page of the rest,
    // else the removed one's start page, but at least 1.
    void pageAfterRemovingASession_data() {
        QTest::addColumn<QList<qint64>>("pages"); // start, end, start, end, …
        QTest::addColumn<int>("remove");
        QTest::addColumn<qint64>("page");
        QTest::newRow("only session from 37") << QList<qint64>{37, 60} << 0 << qint64(37);
        QTest::newRow("only session from 0") << QList<qint64>{0, 10} << 0 << qint64(1);
        // Without the middle session the end pages 80 and 50 remain. The answer is 80, although
        // the session with the latest date ends at 50.
        QTest::newRow("highest of the rest, not the latest")
            << QList<qint64>{1, 80, 80, 120, 20, 50} << 1 << qint64(80);
    }
    void pageAfterRemovingASession() {
        QFETCH(QList<qint64>, pages);
        QFETCH(int, remove);
        QFETCH(qint64, page);
        LibraryFolder f;
        auto log = f.open();
        log->addBook(QStringLiteral("Lalka"), QString(), 300);
        QVector<QUuid> ids;
        // The list holds pairs, so i moves by two and so do the days: three sessions fall on the
        // 10th, 12th and 14th. The row's "remove" counts sessions, not entries of this list, and
        // therefore indexes ids.
        for (int i = 0; i < pages.size(); i += 2) {
            ReadingSession s =
                readingSession(QStringLiteral("Lalka"), at(10 + i, 10), 600, pages[i], pages[i + 1]);
            ids << s.id;
            log->add(s);
        }
        // One thought is linked to the session and one is not. Removing the session must take the
        // linked one with it and leave the other.
        ReadingThought linked = readingThought(QStringLiteral("Lalka"), at(14, 10), QStringLiteral("x"));
        linked.sessionId = ids[remove];
        log->addThought(linked);
        log->addThought(readingThought(QStringLiteral("Lalka"), at(14, 11), QStringLiteral("own")));
        // The book is put on its last page and finished first, so the checks below can tell that
        // removing a session sets the page anew and drops the mark.
        log->setPages(QStringLiteral("Lalka"), 300, std::nullopt, {});
        log->setFinished(QStringLiteral("Lalka"), true);
        log->removeSession(ids[remove]);
        QCOMPARE(log->book(QStringLiteral("Lalka"))->currentPage, page);
        QVERIFY(!log->book(QStringLiteral("Lalka"))->finished());
        QCOMPARE(log->thoughts().size(), 1);
        QCOMPARE(*log->thoughts().first().text, QStringLiteral("own"));

        const QByteArray before = f.bytes();
        QSignalSpy spy(log.get(), &ReadingLog::changed);
        // An unknown id must have no effect at all: no signal and no changed byte.
        log->removeSession(QUuid::createUuid());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.bytes(), before);
    }

    void resetAndRestore() {
        LibraryFolder f;
        auto log = f.open();
        // Sessions and a thought of a title without a book.
        const ReadingSession a = readingSession(QStringLiteral("Bez"), at(10, 10), 60, 1, 5);
        const ReadingSession b = readingSession(QStringLiteral("BEZ"), at(11, 10), 60, 5, 9);
        log->add(a);
        log->add(b);
        log->addThought(readingThought(QStringLiteral("bez"), at(11, 10), QStringLiteral("t")));
        // The pages are 5 - 1 = 4 and 9 - 5 = 4, together 8. Both spellings count as one title,
        // and the reset below takes the thought filed under a third spelling too.
        QCOMPARE(log->pagesRead(QStringLiteral("Bez")), 8);
        QCOMPARE(log->resetBook(QStringLiteral("Bez")), (QVector<QUuid>{a.id, b.id}));
        QVERIFY(log->sessions().isEmpty() && log->thoughts().isEmpty());
        QVERIFY(fileObject(f).value(QStringLiteral("sessions")).toArray().isEmpty());

        log->addBook(QStringLiteral("Lalka"), QString(), 100);
        log->setPages(QStringLiteral("Lalka"), 100, std::nullopt, {});
        log->setFinished(QStringLiteral("Lalka"), true);
        log->add(readingSession(QStringLiteral("Lalka"), at(12, 10), 60, 1, 100));
        // A reset returns the ids of the removed sessions and keeps the book with its page count
        // of 100. The page goes back to 1 and the finished mark is dropped.
        QCOMPARE(log->resetBook(QStringLiteral("Lalka")).size(), 1);
        QCOMPARE(log->book(QStringLiteral("Lalka"))->currentPage, 1);
        QVERIFY(!log->book(QStringLiteral("Lalka"))->finished());
        QCOMPARE(log->book(QStringLiteral("Lalka"))->totalPages, 100);

        // Restoring to no earlier state removes a book only when nothing is left of it.
        log->addThought(readingThought(QStringLiteral("Lalka"), at(12, 10), QStringLiteral("t")));
        // The reset has taken the session, so this thought is all that is left of the book and
        // keeps it on the shelf. With the thought removed, the next call drops the book together
        // with its Markdown file.
        log->restoreBook(QStringLiteral("Lalka"), std::nullopt);
        QVERIFY(log->book(QStringLiteral("Lalka")));
        log->removeThought(log->thoughts().first().id);
        log->restoreBook(QStringLiteral("LALKA"), std::nullopt);
        QVERIFY(!log->book(QStringLiteral("Lalka")));
        QVERIFY(!f.markdownFiles().contains(QStringLiteral("Lalka.md")));
    }

    void pagesRead_data() {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QList<qint64>>("pages");
        QTest::addColumn<qint64>("read");
        // The larger number wins: the page the book stands on, or the sum of its sessions. Here
        // the session gives 40 pages but the book is on page 120, so 120 are read.
        QTest::newRow("brought in at 120, one session of 40")
            << qint64(120) << QList<qint64>{80, 120} << qint64(120);
        // Page 1 without sessions is where a new book starts, so it counts as nothing read. The
        // row after it sums 99 and 51 pages to 150, which is more than page 120.
        QTest::newRow("new book at page 1") << qint64(1) << QList<qint64>{} << qint64(0);
        QTest::newRow("sessions above the page")
            << qint64(120) << QList<qint64>{1, 100, 100, 151} << qint64(150);
        QTest::newRow("page 0 sessions of 0") << qint64(5) << QList<qint64>{5, 5} << qint64(5);
    }
    void pagesRead() {
        QFETCH(qint64, current);
        QFETCH(QList<qint64>, pages);
        QFETCH(qint64, read);
        LibraryFolder f;
        auto log = f.open(false);
        log->addBook(QStringLiteral("K"), QString(), 0);
        for (int i = 0; i < pages.size(); i += 2)
            log->add(readingSession(QStringLiteral("K"), at(10, 10), 60, pages[i], pages[i + 1]));
        // The page is set after the sessions are added, so the book stands on the row's page
        // whatever adding them did to it.
        log->setPages(QStringLiteral("K"), current, std::nullopt, {});
        QCOMPARE(log->pagesRead(QStringLiteral("k")), read);
        // The library holds this one book, so the total over all books must equal the book's own
        // number.
        QCOMPARE(log->allPagesRead(), read);
        QCOMPARE(log->totals(QStringLiteral("K")).sessions, pages.size() / 2);
    }

    void orderedQuestions() {
        LibraryFolder f;
        auto log = f.open(false);
        // a and c share one date, and b is newer but added between them. The expected order is
        // newest first, and for equal dates the order of adding: b, a, c.
        const ReadingSession a = readingSession(QStringLiteral("K"), at(10, 10), 60, 1, 5);
        const ReadingSession b = readingSession(QStringLiteral("k"), at(12, 10), 60, 5, 9);
        const ReadingSession c = readingSession(QStringLiteral("K"), at(10, 10), 60, 9, 12);
        for (const auto& s : {a, b, c})
            log->add(s);
        const auto ids = [](const QVector<ReadingSession>& list) {
            QVector<QUuid> out;
            for (const auto& s : list)
                out << s.id;
            return out;
        };
        QCOMPARE(ids(log->sessions(QStringLiteral("K"))), (QVector<QUuid>{b.id, a.id, c.id}));
        QCOMPARE(ids(log->previous(QStringLiteral("K"), b.id)), (QVector<QUuid>{a.id, c.id}));
        // The pages are 4 + 4 + 3 = 11, and three sessions of 60 seconds make 180. The session
        // filed under "k" is included.
        QCOMPARE(log->totals(QStringLiteral("K")).pages, 11);
        QCOMPARE(log->totals(QStringLiteral("K")).seconds, 180.0);

        // The clock goes back before the third book, so the order of adding differs from the order
        // in time. Old and Old2 get the same stamp and keep their order of adding. No "K" appears
        // in the list, because sessions alone do not create a book.
        f.clock.setNow(at(10, 9));
        log->addBook(QStringLiteral("Old"), QString(), 0);
        f.clock.setNow(at(12, 9));
        log->addBook(QStringLiteral("New"), QString(), 0);
        f.clock.setNow(at(10, 9));
        log->addBook(QStringLiteral("Old2"), QString(), 0);
        QStringList titles;
        for (const auto& bk : log->recentBooks())
            titles << bk.title;
        QCOMPARE(titles, (QStringList{"New", "Old", "Old2"}));
    }

    void streak_data() {
        QTest::addColumn<QList<QDateTime>>("dates");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("days");
        // This is 13:00 in Warsaw. For the rows that use it, the UTC date and the local date of
        // each session agree.
        const QDateTime now = at(14, 12);
        QTest::newRow("none") << QList<QDateTime>{} << now << 0;
        QTest::newRow("today and yesterday") << QList<QDateTime>{at(14, 8), at(13, 20)} << now << 2;
        // A day without reading ends the count, but today is not over yet: when today is empty,
        // counting starts from yesterday. With the 13th and 12th read this gives 2, while a last
        // session on the 12th gives 0.
        QTest::newRow("yesterday and before, not yet today")
            << QList<QDateTime>{at(13, 8), at(12, 8)} << now << 2;
        QTest::newRow("two days ago") << QList<QDateTime>{at(12, 8)} << now << 0;
        QTest::newRow("twice today") << QList<QDateTime>{at(14, 8), at(14, 9)} << now << 1;
        // 23:30 UTC on the 13th is already the 14th in Warsaw.
        QTest::newRow("calendar day of the zone") << QList<QDateTime>{at(13, 23, 30)} << at(14, 22) << 1;
        // Clocks went forward in Warsaw on 30 March 2025: the 23-hour day still counts as one.
        QTest::newRow("across the change to summer time")
            << QList<QDateTime>{at(29, 22, 30), at(30, 21, 30), at(31, 6)} << at(31, 10) << 3;
        QTest::newRow("gap of a day") << QList<QDateTime>{at(14, 8), at(12, 8)} << now << 1;
    }
    // In the row about summer time, 22:30 UTC on the 29th and 21:30 UTC on the 30th are both 23:30
    // in Warsaw. They are only 23 hours apart yet on two calendar days, so counting must go by
    // dates and not by blocks of 24 hours.
    void streak() {
        QFETCH(QList<QDateTime>, dates);
        QFETCH(QDateTime, now);
        QFETCH(int, days);
        LibraryFolder f;
        auto log = f.open(false);
        for (const QDateTime& d : dates)
            log->add(readingSession(QStringLiteral("K"), d, 60, 1, 2));
        f.clock.setNow(now);
        QCOMPARE(log->streakDays(), days);
    }

    void orphans_data() {
        QTest::addColumn<QString>("task");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("linkById");
        QTest::addColumn<bool>("orphan");
        // A matching id settles it alone: the task's text is different and the entry finished 100
        // seconds after the session's date, yet the session is no orphan.
        QTest::newRow("by reading id") << "whatever" << 100000 << true << false;
        QTest::newRow("old entry 1.5 s after") << "Czytanie: Deva" << 1500 << false << false;
        QTest::newRow("old entry 1.5 s before") << "Czytanie: Deva" << -1500 << false << false;
        // Without an id, the task must name the book and the times must lie less than 2 seconds
        // apart, in either direction. 1500 ms still matches, exactly 2000 ms does not.
        QTest::newRow("old entry at 2 s") << "Czytanie: Deva" << 2000 << false << true;
        // The title in an entry is compared exactly, unlike book titles elsewhere in the library,
        // where letter case is ignored.
        QTest::newRow("old entry in other case") << "Czytanie: deva" << 0 << false << true;
        QTest::newRow("no entry") << "Pisanie: Deva" << 0 << false << true;
    }
    void orphans() {
        QFETCH(QString, task);
        QFETCH(int, afterMs);
        QFETCH(bool, linkById);
        QFETCH(bool, orphan);
        LibraryFolder f;
        auto log = f.open(false);
        const ReadingSession kept = readingSession(QStringLiteral("Lalka"), at(13, 10), 60, 1, 2);
        const ReadingSession s = readingSession(QStringLiteral("Deva"), at(14, 10), 60, 1, 2);
        log->add(kept);
        log->add(s);
        // This entry accounts for the other session by its id in each row, so s is the one session
        // that can come back as an orphan.
        DoneEntry linked;
        linked.readingId = kept.id;
        DoneEntry e;
        e.task = task;
        e.finished = s.date.addMSecs(afterMs);
        if (linkById)
            e.readingId = s.id;
        QCOMPARE(log->orphanSessions({linked, e}), orphan ? QVector<QUuid>{s.id} : QVector<QUuid>{});
    }
};

QTEST_GUILESS_MAIN(TestReadingLog)
#include "tst_reading_log.moc"
