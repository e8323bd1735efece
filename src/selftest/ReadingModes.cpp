/*
 * Drives the reading store, its model and its views with made-up books, and reports through
 * standard output, a PNG and an exit code. The render mode fills a temporary store, builds the
 * screens from it off screen and joins them into one picture. The shelf test opens the same JSON
 * file through several ReadingLog objects in turn, so a later one sees just what an earlier one
 * wrote; its order of steps matters, since each part starts from the file the previous part left.
 * The sync test links a DoneLog to a ReadingLog through a removal callback and checks both sides
 * afterwards.
 */
#include "selftest/ReadingModes.h"

#include "kit/DoneLog.h"
#include "platform/Clock.h"
#include "platform/JsonFile.h"
#include "reading/BookLibraryView.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingModel.h"
#include "reading/ReadingResultView.h"
#include "reading/ReadingSetupView.h"
#include "selftest/RenderStep.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Written as UTF-8 bytes because the messages contain Polish letters.
void printLine(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// The id is left as ReadingSession sets it; the tests later find and remove sessions by that id.
ReadingSession sample(const QString& book, const QDateTime& date, double seconds, qint64 from, qint64 to) {
    ReadingSession s;
    s.date = date;
    s.book = book;
    s.seconds = seconds;
    s.startPage = from;
    s.endPage = to;
    return s;
}

ReadingThought sampleThought(const QString& book, const QDateTime& date, const QString& text, qint64 page) {
    ReadingThought t;
    t.date = date;
    t.book = book;
    t.text = text;
    t.page = page;
    return t;
}

// Sessions and thoughts refer to their book by title, so the same constant serves as the book's
// title and as the key for lookups.
const QString kAtomic = QStringLiteral("Atomowe nawyki");

// A screen as wide as the wave panel and at least as tall, on its tile. A
// screen that does not scroll keeps its whole height; the tile cuts it at
// the bottom.
std::unique_ptr<QWidget> tile(std::unique_ptr<QWidget> screen) {
    auto frame = std::make_unique<QWidget>();
    frame->setFixedSize(Render::tileSize);
    screen->setParent(frame.get());
    screen->resize(Render::tileSize);
    // A screen that is never shown keeps the sizes its parts had before they
    // were hidden or shown; asking each part again lays it out as shown.
    for (QWidget* part : screen->findChildren<QWidget*>())
        part->updateGeometry();
    // The first resize gave the layout its width; activating it now applies the refreshed size
    // hints before the height is asked for.
    if (QLayout* layout = screen->layout()) {
        layout->activate();
        const int width = Render::tileSize.width();
        // Wrapped text makes the height depend on the width, so the plain size hint is used just
        // for layouts without that dependency. If a layout needs 900 pixels on a tile 700 high,
        // the screen becomes 900 high and the frame clips the last 200.
        const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                       : layout->totalSizeHint().height();
        screen->resize(width, std::max(Render::tileSize.height(), height));
    }
    // The frame became the owner through setParent. Without the release the unique_ptr would
    // delete the screen on return and leave the frame empty.
    screen.release();
    return Render::onWave(std::move(frame));
}

void fillSample(ReadingLog& log) {
    const QDateTime now = Clock::current().now();
    // 259200 seconds are three days, so d3 is three days ago and d2, 86400 seconds later, two days
    // ago.
    const QDateTime d3 = now.addSecs(-259200);
    const QDateTime d2 = d3.addSecs(86400);
    const QString deep = QStringLiteral("Głęboka praca");
    log.add(sample(kAtomic, d3, 1500, 1, 24));
    log.add(sample(kAtomic, d2, 1800, 24, 58));
    ReadingBook atomic;
    atomic.title = kAtomic;
    atomic.totalPages = 320;
    // Agrees with the later session above, which ends on page 58 of 320; the second book ends on
    // its last page, 290 of 290, and is marked finished.
    atomic.currentPage = 58;
    atomic.updated = now;
    atomic.author = QStringLiteral("Marrant");
    atomic.started = d3;
    log.saveBook(atomic);
    log.add(sample(deep, d3, 2400, 1, 290));
    ReadingBook deepBook;
    deepBook.title = deep;
    deepBook.totalPages = 290;
    deepBook.currentPage = 290;
    deepBook.updated = d3;
    deepBook.author = QStringLiteral("Dessel");
    deepBook.finishedAt = d3;
    log.saveBook(deepBook);
    log.addThought(sampleThought(
        kAtomic, d2,
        QStringLiteral("Małe zmiany składają się jak procent składany — liczy się kierunek, nie skok."), 58));
    log.addThought(
        sampleThought(kAtomic, d3, QStringLiteral("Nawyk zaczyna się od tożsamości: kim chcę być?"), 24));
}

// The shelf test's way of reporting a finding.
bool expect(bool holds, const QString& name) {
    // The result is passed back so that the caller can count failures.
    printLine((holds ? QStringLiteral("OK") : QStringLiteral("BŁĄD")) + QStringLiteral(" — ") + name);
    return holds;
}

QStringList titles(const ReadingLog& log) {
    QStringList out;
    for (const ReadingBook& b : log.books())
        out << b.title;
    return out;
}

// The findings of the shelf test; a failure on the way gives its error text.
struct ShelfRun {
    // Path shared by the logs that run() opens one after another.
    QString file;
    int failed = 0;
    // Set when a step could not be carried out, which ends the run; a finding that does not hold
    // only raises the failed count.
    std::optional<QString> error;

    void check(bool holds, const QString& name) {
        if (!expect(holds, name))
            ++failed;
    }

    // Returns true only if the run reached its end with no failed finding. An early stop also
    // gives false, even when failed is still 0.
    bool run() {
        ReadingLog first(file, std::nullopt);
        // Prepared twice on purpose: a second call that added the starting book again would show
        // up as two titles in the check below.
        for (int i = 0; i < 2; ++i)
            if (const auto e = first.prepareShelf())
                return stop(e->description());
        check(titles(first) == QStringList{QStringLiteral("Deva")},
              QStringLiteral("Deva pojawia się raz przy pierwszym użyciu"));

        first.setPages(QStringLiteral("Deva"), 105, 381, std::nullopt);
        const ReadingSession session = sample(QStringLiteral("Deva"), Clock::current().now(), 60, 100, 105);
        first.add(session);
        const AddedBook b = first.addBook(QStringLiteral("  Druga książka "), QStringLiteral(" Autor "), 280);
        if (b.error)
            return stop(b.error->description());
        // Differs from the existing title only in case and outer spaces. The later check expects
        // the existing book back, with page 105 and 381 pages in total, and not a new one with 9
        // pages.
        const AddedBook f = first.addBook(QStringLiteral("  DEVA "), QStringLiteral("Inna osoba"), 9);
        if (f.error)
            return stop(f.error->description());

        // Reads the file afresh, so the check covers what was stored and not what the first log
        // holds in memory.
        ReadingLog second(file, std::nullopt);
        if (const auto e = second.prepareShelf())
            return stop(e->description());
        QVector<QUuid> ids;
        for (const ReadingSession& s : second.sessions(QStringLiteral("Deva")))
            ids << s.id;
        const auto deva = second.book(QStringLiteral("Deva"));
        // b.book and f.book can be dereferenced here because an error in either call has already
        // ended the run. The deva test must come before its use, as the lookup may find nothing.
        check(titles(second) == QStringList{QStringLiteral("Deva"), QStringLiteral("Druga książka")} &&
                  b.book->author == QStringLiteral("Autor") && ids == QVector<QUuid>{session.id} &&
                  f.book->currentPage == 105 && deva && deva->totalPages == 381,
              QStringLiteral("Nowa pozycja utrwala się bez zmiany książki, postępu i sesji Deva"));

        ReadingModel model;
        model.choose(b.book->title, second);
        bool switched = false;
        // A newly added book has to start at page 1; otherwise switched stays false and the
        // finding fails. The total is read before the next choose replaces it: 280 for the new
        // book, then page 105 of 381 for the other.
        if (model.startPage() == 1) {
            const qint64 total = model.totalPages();
            model.choose(QStringLiteral("Deva"), second);
            switched = total == 280 && model.startPage() == 105 && model.totalPages() == 381;
        } else {
            model.choose(QStringLiteral("Deva"), second);
        }
        check(switched, QStringLiteral("Przełączanie przywraca osobne ustawienia strony"));

        second.removeBook(QStringLiteral("Deva"));
        second.removeBook(b.book->title);
        // An emptied shelf must not be taken for a fresh store, where prepareShelf would put the
        // starting book back.
        ReadingLog third(file, std::nullopt);
        if (const auto e = third.prepareShelf())
            return stop(e->description());
        check(third.books().isEmpty(), QStringLiteral("Usunięta książka nie wraca do biblioteki"));

        const QByteArray damaged = QByteArrayLiteral("uszkodzony JSON");
        if (const auto e = Json::writeFileReportingError(file, damaged))
            return stop(*e);
        ReadingLog fourth(file, std::nullopt);
        // Here an error is the wanted outcome, so it is kept as a flag and does not stop the run.
        // The bytes are then compared, since a refusal that still rewrote the file would lose the
        // user's data.
        const bool refused = fourth.prepareShelf().has_value();
        QFile back(file);
        if (!back.open(QIODevice::ReadOnly))
            return stop(back.errorString());
        check(back.readAll() == damaged && refused, QStringLiteral("Uszkodzony plik nie jest nadpisywany"));
        return failed == 0;
    }

    // Returns false so that a failing step can record its text and leave run() in one statement.
    bool stop(const QString& text) {
        error = text;
        return false;
    }
};

} // namespace

namespace ReadingModes {

int renderReading(const QString& path) {
    const QString file = SampleStore::path(QStringLiteral("render-reading-"), QStringLiteral(".json"));
    ReadingLog log(file, std::nullopt);
    fillSample(log);

    // The views receive plain pointers to the log and the models. Those are declared before the
    // widgets, so they are destroyed after them.
    ReadingModel setupModel;
    setupModel.choose(kAtomic, log);
    const auto nothing = [] {};
    std::vector<std::unique_ptr<QWidget>> tiles;
    tiles.push_back(tile(std::make_unique<ReadingSetupView>(&setupModel, &log, nothing, nothing, std::nullopt,
                                                            nothing, nothing)));

    ReadingModel resultModel;
    resultModel.choose(kAtomic, log);
    resultModel.start();
    resultModel.stop(40.0);
    resultModel.setEndPage(81);
    ReadingSession finished = resultModel.session();
    // Replaces the 40 seconds given to stop() so that the result shows half an hour of reading.
    finished.seconds = 1800;
    // Stored before the view is built, because the view is given the session's id.
    log.add(finished);
    ReadingResultActions actions;
    actions.again = nothing;
    actions.finish = nothing;
    actions.openBook = nothing;
    tiles.push_back(tile(
        std::make_unique<ReadingResultView>(&resultModel, &log, finished.id, std::move(actions), false)));

    BookLibraryActions list;
    list.close = nothing;
    list.removedSessions = [](const QVector<QUuid>&) {};
    tiles.push_back(tile(std::make_unique<BookLibraryView>(&log, list, false)));
    BookLibraryActions detail = list;
    detail.continueReading = [](const QString&) {};
    // The title passed last opens this book's detail; the tile before it shows the list.
    tiles.push_back(tile(std::make_unique<BookLibraryView>(&log, detail, false, kAtomic)));

    auto sheet = Render::sheet(std::move(tiles));
    std::fputs(log.markdown(kAtomic).toUtf8().constData(), stdout);
    // Pushes the Markdown out before the picture is made.
    std::fflush(stdout);
    SampleStore::remove(file);
    return Render::toPng(*sheet, 1, path);
}

int shelfSelfTest() {
    const QString folder = SampleStore::path(QStringLiteral("reading-shelf-"));
    ShelfRun run{QDir(folder).filePath(QStringLiteral("reading.json")), 0, std::nullopt};
    // The logs are local to run(), so they are gone before the folder is removed.
    const bool ok = run.run();
    if (run.error)
        printLine(QStringLiteral("BŁĄD — ") + *run.error);
    SampleStore::remove(folder);
    return ok ? 0 : 1;
}

int syncSelfTest() {
    ReadingLog reading(SampleStore::path(QStringLiteral("sync-r-"), QStringLiteral(".json")), std::nullopt);
    DoneLog wins(SampleStore::path(QStringLiteral("sync-d-"), QStringLiteral(".json")));
    // Must be set before the removal below. The callback keeps a reference to the reading log,
    // which is declared first and therefore outlives the DoneLog. Entries without a reading id are
    // passed over.
    wins.onRemoved = [&reading](const QVector<DoneEntry>& removed) {
        for (const DoneEntry& e : removed)
            if (e.readingId)
                reading.removeSession(*e.readingId);
    };

    const QString deva = QStringLiteral("Deva");
    reading.setPages(deva, 105, 381, std::nullopt);
    const ReadingSession first = sample(deva, Clock::current().now(), 2, 105, 105);
    reading.add(first);
    ReadingBook book;
    book.title = deva;
    book.totalPages = 381;
    book.currentPage = 105;
    book.updated = Clock::current().now();
    reading.saveBook(book);

    DoneEntry entry;
    entry.task = QStringLiteral("Czytanie: ") + deva;
    entry.finished = first.date;
    entry.worked = 2;
    // This id is the link the callback follows from the win to the session.
    entry.readingId = first.id;
    wins.add(entry);
    wins.remove(entry.id);

    const qsizetype count = reading.sessions().size();
    const auto left = reading.book(deva);
    // A missing book gives -1, which can never equal the expected 105, so the test fails without
    // touching an empty result.
    const qint64 page = left ? left->currentPage : -1;
    const qint64 read = reading.pagesRead(deva);
    printLine(QStringLiteral("sync: sesja usunięta=%1 strona=%2 stron=%3")
                  .arg(count == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                  .arg(page)
                  .arg(read));

    // No win is added for this session, so it must be reported as an orphan.
    const ReadingSession second = sample(deva, Clock::current().now(), 2, 105, 106);
    reading.add(second);
    const QVector<QUuid> orphans = reading.orphanSessions(wins.entries());
    printLine(QStringLiteral("sync: sieroty=%1").arg(orphans.size()));
    // Page and pages read must both stay 105 although no session was left: removing a session does
    // not take back progress saved on the book. The orphan list is compared whole, so an extra id
    // fails as surely as a missing one.
    return count == 0 && page == 105 && read == 105 && orphans == QVector<QUuid>{second.id} ? 0 : 1;
}

} // namespace ReadingModes
