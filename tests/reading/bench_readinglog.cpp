#include "ReadingFixture.h"
#include "platform/Defaults.h"
#include "platform/JsonFile.h"
#include "platform/ReduceMotion.h"
#include "reading/BookLibraryView.h"
#include "reading/ReadingModel.h"
#include "reading/ReadingSetupView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QtTest>

// A large library: 500 books, 5,000 sessions and 2,000 thoughts, with every
// book's Markdown file exported. Loading it, one change with its writes and
// export, the all-books Markdown, and the setup and the book list built and
// painted off screen.
class BenchReadingLog : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_file;
    QString m_books;
    std::unique_ptr<Defaults> m_defaults;

    std::unique_ptr<ReadingLog> open() const {
        return std::make_unique<ReadingLog>(m_file, std::optional(m_books));
    }

    // Shown on the offscreen platform as the wave shows it, laid out, then
    // drawn into an image. The views are dropped after the measurement:
    // building and painting are measured, not tearing down.
    static void paint(QWidget& view) {
        view.resize(540, 720);
        view.show();
        QCoreApplication::sendPostedEvents();
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        view.hide();
    }

    // Runs fn n times and reports the fastest, the median and the slowest run.
    static void measure(const char* what, int n, const std::function<void()>& fn) {
        std::vector<double> ms;
        for (int i = 0; i < n; ++i) {
            QElapsedTimer t;
            t.start();
            fn();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        qInfo("%s: %.1f ms fastest, %.1f median, %.1f slowest (%d runs)", what, ms.front(), ms[ms.size() / 2],
              ms.back(), n);
    }

    // Every book's file holds the book's current text.
    void checkFiles(const ReadingLog& log) const {
        for (int i = 0; i < log.books().size(); i += 50) {
            const QString title = log.books()[i].title;
            QFile f(*log.markdownURL(title));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(f.readAll()), log.markdown(title));
        }
    }

private slots:
    void initTestCase() {
        m_file = m_dir.filePath(QStringLiteral("reading.json"));
        m_books = m_dir.filePath(QStringLiteral("Książki"));
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("bench.defaults")));
        ReadingStore store;
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
        for (int b = 0; b < 500; ++b) {
            ReadingBook book;
            book.title = QStringLiteral("Książka numer %1: opowieść").arg(b);
            book.totalPages = 200 + b;
            book.currentPage = 1;
            book.updated = start.addSecs(b * 3600);
            if (b % 2)
                book.author = QStringLiteral("Autor %1").arg(b);
            store.books << book;
        }
        for (int i = 0; i < 5000; ++i) {
            ReadingBook& book = store.books[i % 500];
            const qint64 from = book.currentPage;
            store.sessions << readingSession(book.title, start.addSecs(i * 1800), 1200 + i % 600, from,
                                             from + 10);
            book.currentPage = from + 10;
        }
        for (int i = 0; i < 2000; ++i) {
            ReadingThought t =
                readingThought(store.books[i % 500].title, start.addSecs(i * 2000),
                               QStringLiteral("Myśl numer %1 o tym, co zostaje po lekturze.").arg(i), i);
            t.sessionId = store.sessions[i].id;
            store.thoughts << t;
        }
        QVERIFY(Json::writeFileAtomically(m_file, store.encode().value()));
        // The export that a first change makes; later stores find the files written.
        auto log = open();
        log->setFinished(store.books.first().title, false);
        checkFiles(*log);
    }

    void load() {
        measure("load", 10, [&] {
            auto log = open();
            QCOMPARE(log->books().size(), 500);
        });
    }

    // A change right after loading: this store has written nothing yet.
    void firstChangeAfterLoading() {
        for (int i = 0; i < 5; ++i) {
            auto log = open();
            const QString title = log->books()[7].title;
            measure("first change after loading", 1,
                    [&] { log->setAuthor(title, QStringLiteral("Ktoś %1").arg(i)); });
        }
    }

    // The same, once the check that the application starts after loading is
    // done: what a user's first change costs a moment after the start.
    void firstChangeAfterTheCheck() {
        for (int i = 0; i < 5; ++i) {
            auto log = open();
            const QString title = log->books()[7].title;
            QSignalSpy checked(log.get(), &ReadingLog::exportsChecked);
            measure("background check of the files (on the main thread's side)", 1,
                    [&] { log->checkExportsInBackground(); });
            QVERIFY(checked.wait(10000));
            measure("first change after the check", 1,
                    [&] { log->setAuthor(title, QStringLiteral("Ktoś inny %1").arg(i)); });
            checkFiles(*log);
        }
    }

    void addSession() {
        auto log = open();
        const QString title = log->books()[250].title;
        log->setFinished(title, false); // the first change
        measure("a session added", 20,
                [&] { log->add(readingSession(title, QDateTime::currentDateTimeUtc(), 600, 1, 5)); });
        checkFiles(*log);
    }

    void keystrokeOnTheCurrentPage() {
        auto log = open();
        const QString title = log->books()[100].title;
        qint64 page = 1;
        log->setFinished(title, false);
        measure("a keystroke in \"Jestem na stronie\"", 20,
                [&] { log->setPages(title, ++page, std::nullopt, std::nullopt); });
        checkFiles(*log);
    }

    void markdownAll() {
        for (int i = 0; i < 5; ++i) {
            auto fresh = open();
            measure("markdownAll, first time", 1, [&] { QVERIFY(fresh->markdownAll().size() > 100000); });
        }
        auto log = open();
        log->markdownAll();
        measure("markdownAll, again", 20, [&] { QVERIFY(log->markdownAll().size() > 100000); });
    }

    void setupBuiltAndPainted() {
        auto log = open();
        ReadingModel model(nullptr, m_defaults.get());
        model.choose(log->books()[400].title, *log);
        ReduceMotionSetting motion;
        std::vector<std::unique_ptr<QWidget>> built;
        measure("setup built and painted", 10, [&] {
            built.push_back(std::make_unique<ReadingSetupView>(
                &model, log.get(), [] {}, [] {}, std::nullopt, [] {}, [] {}, &motion));
            paint(*built.back());
        });
    }

    void bookListBuiltAndPainted() {
        auto log = open();
        BookLibraryActions actions;
        std::vector<std::unique_ptr<QWidget>> built;
        measure("book list built and painted", 10, [&] {
            built.push_back(std::make_unique<BookLibraryView>(log.get(), actions));
            paint(*built.back());
        });
    }
};

QTEST_MAIN(BenchReadingLog)
#include "bench_readinglog.moc"
