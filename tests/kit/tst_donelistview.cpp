/*
 * Drives the done list as real widgets over a log file in a temporary folder, and checks what it
 * shows and what its buttons do. A typical test copies the fixture log, builds a view on it with
 * callbacks that record their calls, shows it, and then finds labels and buttons by object name.
 * Clicks go through the view into the log, and changes in the log must come back as changed rows.
 * A manual clock and a fixed zone, set before any view is built or shown, keep the day headers and
 * the streak stable. Objects a view points to are declared before it, so they outlive it.
 */
#include "TestSupport.h"
#include "WaveRender.h"
#include "kit/DeleteButton.h"
#include "kit/DoneListView.h"
#include "kit/DoneLog.h"
#include "kit/SessionWidgets.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WaveStyle.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

const QTimeZone warsaw("Europe/Warsaw");

// Pads n with zeros to the last twelve digits, so uuid(7) ends in 000000000007. The fixture
// numbers its entries this way, which lets a test name a row by a small number.
QUuid uuid(int n) {
    return QUuid(QStringLiteral("A0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}
// The one id for which the text-exists callback in rendersTheFixtureLog answers yes.
const QUuid writingWithText("B0000000-0000-4000-8000-000000000001");
const QUuid writingWithoutText("B0000000-0000-4000-8000-000000000002");

QString text(QWidget* parent, const char* name) {
    auto* l = parent ? parent->findChild<QLabel*>(QLatin1String(name)) : nullptr;
    return l ? l->text() : QStringLiteral("<none>");
}

// Asks whether the widget would be seen if its window were, so it depends on hide and show calls
// inside the window and not on the state of the desktop. A null pointer counts as not shown, so
// absent and hidden widgets pass the same check.
bool shown(const QWidget* w) {
    return w && w->isVisibleTo(w->window());
}

// deleteLater only posts an event, and a test body does not return to the event loop that would
// handle it. Without this call, removed rows could still be found after a deletion.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestDoneListView : public QObject {
    Q_OBJECT

private:
    // Clock keeps a bare pointer to this object from initTestCase on, so it must live until
    // cleanupTestCase takes the pointer back.
    std::unique_ptr<ManualClock> m_clock;
    QTemporaryDir m_dir;
    QString m_path;

    // Gives each test its own writable copy, so deletions never reach the fixture. The old copy
    // must go first, because QFile::copy refuses to overwrite. The permissions are set because a
    // copy takes those of its source, which may be read-only.
    std::unique_ptr<DoneLog> fixtureLog() {
        QFile::remove(m_path);
        QFile::copy(TestSupport::fixture(QStringLiteral("wins-list/done-tasks.json")), m_path);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        return std::make_unique<DoneLog>(m_path);
    }

    // Takes the view and hands it back, so the caller stays its owner. The zone is set before the
    // window appears, so that the first picture already has the right days.
    static std::unique_ptr<DoneListView> show(std::unique_ptr<DoneListView> view) {
        view->setTimeZone(warsaw);
        view->resize(540, 720);
        view->show();
        // QVERIFY expands to a bare return on failure, which a method returning a value cannot
        // contain, hence the lambda. A failure is still recorded, but the method goes on and
        // returns the view.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(view.get())); }();
        return view;
    }

    static QStringList listed(DoneListView* view) {
        // Day headers and task titles in the order the list shows them.
        QStringList out;
        // Walks the direct children in their stored order, so the list must keep its widgets in
        // the order it shows them. Rows get two leading spaces, which tells them from day headers
        // in the comparisons and in the filters further down.
        QWidget* list = view->list()->content();
        for (QObject* child : list->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // A row can be hidden and still be a child, for instance while it waits for its
            // deferred deletion.
            if (!w || w->isHidden())
                continue;
            if (w->objectName() == QLatin1String("day"))
                out << static_cast<QLabel*>(w)->text();
            else if (w->objectName().startsWith(QLatin1String("entry:")))
                out << QStringLiteral("  ") + text(w, "task");
        }
        return out;
    }

    static QStringList tiles(DoneListView* view) {
        QStringList out;
        for (QWidget* tile : view->findChildren<QWidget*>(QStringLiteral("tile")))
            for (QLabel* l : tile->findChildren<QLabel*>())
                if (!l->text().isEmpty() && l->font().family() != QLatin1String("Material Icons"))
                    out << l->text();
        return out;
    }

private slots:
    // The check for a private home comes first, because the steps after it create a folder and a
    // file where voice notes are kept.
    void initTestCase() {
        TestSupport::requirePrivateHome();
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("done-tasks.json"));
        // 10:00 on Thursday the 17th in Warsaw, the day that the fixture's newest entries fall on.
        m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
        Clock::setCurrent(m_clock.get());
        QDir().mkpath(VoiceNote::folder());
        // An empty file under the name that entry 2 stores. No test here plays it, so it needs no
        // sound in it.
        QFile voice(VoiceNote::folder() + QStringLiteral("/notatka-1797492600.m4a"));
        QVERIFY(voice.open(QIODevice::WriteOnly));
    }
    void cleanupTestCase() { Clock::setCurrent(nullptr); }

    void rendersTheFixtureLog() {
        auto log = fixtureLog();
        QList<QUuid> opened;
        // The callbacks capture opened by reference, so it is declared before the view and
        // destroyed after it.
        auto view = show(std::make_unique<DoneListView>(
            log.get(), nullptr, [] {}, true, [&](const QUuid& id) { opened << id; },
            [](const QUuid& id) { return id == writingWithText; }));

        // The nine worked times in the table below add up to 200 minutes. The streak is 4 for the
        // 17th back to the 14th; the 13th is empty, so the entry on the 10th does not count.
        QCOMPARE(tiles(view.get()), QStringList({"9", "zwycięstw", "3:20:00", "w grze", "4", "dni z rzędu"}));
        QVERIFY(!shown(view->findChild<QWidget*>(QStringLiteral("empty"))));
        QCOMPARE(listed(view.get()), QStringList({
                                         "DZIŚ",
                                         "  Raport kwartalny",
                                         "  Czytanie: Lalka",
                                         "WCZORAJ",
                                         "  Pisanie: Poranne strony",
                                         "  Medytacja · 10 min",
                                         "WTOREK, 15 GRUDNIA",
                                         "  Pisanie: Szkic opowiadania",
                                         "  Posprzątać biurko",
                                         "PONIEDZIAŁEK, 14 GRUDNIA",
                                         "  Mail do klienta",
                                         "  raport  kwartalny",
                                         "CZWARTEK, 10 GRUDNIA",
                                         "  Przeczytać umowę z wydawnictwem i zaznaczyć wszystkie punkty do "
                                         "negocjacji przed spotkaniem",
                                     }));

        // What one row must show, with times already in Warsaw time. The expected detail leaves
        // out the plan for entries that have none.
        struct Row {
            int id;
            const char* badge;
            const char* detail;
            const char* worked;
        };
        // Entries 1 and 6 are the same task in two spellings: 15:00 beats 20:00 and takes the
        // record, though 60% of its plan would also make it early. Entry 6 then stands at exactly
        // 80% of 25:00, on time. Entry 7 used half its plan and is early, while 5 and 8 ran over
        // theirs.
        const Row rows[] = {
            {1, "Rekord", "09:40 · plan 25:00", "15:00"},
            {2, "Czytanie", "08:30", "30:00"},
            {3, "Wykonane", "20:10", "21:00"},
            {4, "Medytacja", "07:00 · plan 10:00", "10:00"},
            {5, "Dokończone po czasie", "11:30 · plan 15:00", "18:20"},
            {6, "W czasie", "10:00 · plan 25:00", "20:00"},
            {7, "Przed czasem", "14:45 · plan 10:00", "5:00"},
            {8, "Dokończone po czasie", "16:20 · plan 1:00:00", "1:06:40"},
            {9, "Wykonane", "18:05", "14:00"},
        };
        for (const Row& r : rows) {
            QWidget* row = view->rowOf(uuid(r.id));
            QVERIFY2(row, qPrintable(QString::number(r.id)));
            QCOMPARE(text(row, "badgeLabel"), QString::fromUtf8(r.badge));
            QCOMPARE(text(row, "detail"), QString::fromUtf8(r.detail));
            QCOMPARE(text(row, "worked"), QString::fromUtf8(r.worked));
        }

        // Notes: present only where the entry has a non-empty one.
        QCOMPARE(text(view->rowOf(uuid(2)), "note"), QStringLiteral("Wokulski w Paryżu — świetny rozdział."));
        QCOMPARE(text(view->rowOf(uuid(3)), "note"), QStringLiteral("<none>")); // empty note
        QCOMPARE(text(view->rowOf(uuid(1)), "note"), QStringLiteral("<none>"));

        // The voice note plays from its own row.
        auto* playback = view->rowOf(uuid(2))->findChild<VoiceNotePlayback*>();
        QVERIFY(shown(playback));
        QCOMPARE(playback->note()->file(), QStringLiteral("notatka-1797492600.m4a"));
        QVERIFY(!view->rowOf(uuid(1))->findChild<VoiceNotePlayback*>());

        // "Czytaj tekst" only for the writing win whose text still exists.
        QVERIFY(!view->rowOf(uuid(9))->findChild<QAbstractButton*>(QStringLiteral("readText")));
        auto* read = view->rowOf(uuid(3))->findChild<QAbstractButton*>(QStringLiteral("readText"));
        QVERIFY(shown(read));
        QCOMPARE(read->text(), QStringLiteral("Czytaj tekst"));
        QTest::mouseClick(read, Qt::LeftButton);
        QCOMPARE(opened, QList<QUuid>{writingWithText});

        WaveRender::save(WaveRender::onWave(view.get(), QSize(540, 720)), QStringLiteral("wins-list.png"));
    }

    // The last argument caps the rows that are built, which must change neither the order nor the
    // summary.
    void aPictureBuildsOnlyTheRowsItShows() {
        auto log = fixtureLog();
        auto all = show(std::make_unique<DoneListView>(log.get(), [] {}, [] {}, false));
        auto few = show(std::make_unique<DoneListView>(log.get(), [] {}, [] {}, false,
                                                       std::function<void(const QUuid&)>(),
                                                       std::function<bool(const QUuid&)>(), 3));
        const QStringList rows = listed(all.get()).filter(QRegularExpression(QStringLiteral("^  ")));
        QCOMPARE(listed(few.get()).filter(QRegularExpression(QStringLiteral("^  "))), rows.mid(0, 3));
        // The newest rows, under their days; the summary still counts every win.
        QCOMPARE(listed(few.get()), listed(all.get()).mid(0, listed(few.get()).size()));
        QCOMPARE(tiles(few.get()), tiles(all.get()));
    }

    void rendersOnTheWave() {
        auto log = fixtureLog();
        auto whole = show(std::make_unique<DoneListView>(
            log.get(), [] {}, [] {}, false, [](const QUuid&) {}, [](const QUuid&) { return true; }));
        // With scrolling off, the size hint covers the full list, so the picture can be as tall as
        // its content. The check for more than 1000 pixels shows that it did not stop at the 720
        // given to the window.
        const QImage full = WaveRender::onWave(whole.get(), QSize(540, whole->sizeHint().height()));
        QVERIFY(full.height() > 1000);
        WaveRender::save(full, QStringLiteral("wins-list-full.png"));

        DoneLog none(m_dir.filePath(QStringLiteral("none.json")));
        auto empty = show(std::make_unique<DoneListView>(&none, nullptr, [] {}));
        WaveRender::save(WaveRender::onWave(empty.get(), QSize(540, 720)),
                         QStringLiteral("wins-list-empty.png"));
    }

    // With no handler to open a text, the button would do nothing, so the view must not even ask
    // whether a text exists. The counter would catch a call whose answer was then thrown away.
    void withoutOpenWritingNoTextButtonAndNoQuestion() {
        auto log = fixtureLog();
        int asked = 0;
        auto view = show(std::make_unique<DoneListView>(
            log.get(), nullptr, [] {}, true, nullptr,
            [&](const QUuid&) {
                ++asked;
                return true;
            }));
        QVERIFY(view->findChildren<QAbstractButton*>(QStringLiteral("readText")).isEmpty());
        QCOMPARE(asked, 0);
    }

    void emptyLog() {
        DoneLog log(m_dir.filePath(QStringLiteral("none.json")));
        int closes = 0;
        int backs = 0;
        // Nothing adds to this log, so the view starts on its empty state; the null argument is
        // the back action.
        auto view = show(std::make_unique<DoneListView>(&log, nullptr, [&] { ++closes; }));
        QCOMPARE(tiles(view.get()), QStringList({"0", "zwycięstw", "0:00", "w grze", "0", "dni z rzędu"}));
        auto* empty = view->findChild<QWidget*>(QStringLiteral("empty"));
        QVERIFY(shown(empty));
        QVERIFY(!shown(view->list()));
        bool invites = false;
        for (QLabel* l : empty->findChildren<QLabel*>())
            invites |= l->text().startsWith(QStringLiteral("Pierwsze zwycięstwo czeka."));
        QVERIFY(invites);

        // No back action, no back button; the close button closes.
        QVERIFY(!shown(view->findChild<QWidget*>(QStringLiteral("back"))));
        QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("close")), Qt::LeftButton);
        QCOMPARE(closes, 1);

        // A second view on the same log, now with a back action, shows that the button depends on
        // the action and not on the log being empty.
        auto withBack = show(std::make_unique<DoneListView>(
            &log, [&] { ++backs; }, [] {}));
        auto* back = withBack->findChild<QAbstractButton*>(QStringLiteral("back"));
        QVERIFY(shown(back));
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(backs, 1);
    }

    void deleteAsksInPlaceAndRemovesFromTheLog() {
        auto log = fixtureLog();
        QVector<DoneEntry> removedByLog;
        log->onRemoved = [&](const QVector<DoneEntry>& removed) { removedByLog += removed; };
        auto view = show(std::make_unique<DoneListView>(log.get(), nullptr, [] {}));
        // Looks the button up again on each call, so no pointer is kept across a change that might
        // rebuild the rows.
        auto buttons = [&](int n) { return view->rowOf(uuid(n))->findChild<DeleteButton*>(); };

        // The first click just asks. The row swaps its trash button for delete and cancel, and the
        // view remembers which entry is in question.
        QTest::mouseClick(buttons(1)->trashButton(), Qt::LeftButton);
        QCOMPARE(view->confirming(), uuid(1));
        QVERIFY(buttons(1)->confirming() && shown(buttons(1)->deleteButton()) &&
                shown(buttons(1)->cancelButton()));
        QVERIFY(!shown(buttons(1)->trashButton()));
        QVERIFY(!buttons(2)->confirming() && shown(buttons(2)->trashButton()));

        // Another row's trash moves the question there.
        QTest::mouseClick(buttons(2)->trashButton(), Qt::LeftButton);
        // The view holds one id at most, so two rows can never ask at the same time.
        QCOMPARE(view->confirming(), uuid(2));
        QVERIFY(!buttons(1)->confirming() && buttons(2)->confirming());

        QTest::mouseClick(buttons(2)->cancelButton(), Qt::LeftButton);
        QCOMPARE(view->confirming(), std::nullopt);
        QVERIFY(shown(buttons(2)->trashButton()));
        // Cancelling must leave the log alone and report nothing.
        QCOMPARE(log->entries().size(), 9);
        QVERIFY(removedByLog.isEmpty());

        QTest::mouseClick(buttons(1)->trashButton(), Qt::LeftButton);
        QTest::mouseClick(buttons(1)->deleteButton(), Qt::LeftButton);
        // The row is looked for right after this, so any pending deletions have to be carried out
        // first.
        flushDeletes();
        QCOMPARE(view->confirming(), std::nullopt);
        QVERIFY(!view->rowOf(uuid(1)));
        QCOMPARE(log->entries().size(), 8);
        QCOMPARE(removedByLog.size(), 1);
        QCOMPARE(removedByLog.first().id, uuid(1));
        // Opens the file again in a new log, which proves that the deletion reached the disk and
        // not just the list in memory.
        DoneLog reread(m_path);
        QCOMPARE(reread.entries().size(), 8);
        for (const DoneEntry& e : reread.entries())
            QVERIFY(e.id != uuid(1));
        // The older "raport  kwartalny" is now the task's only entry: no crown.
        QCOMPARE(text(view->rowOf(uuid(6)), "badgeLabel"), QStringLiteral("W czasie"));
        QCOMPARE(tiles(view.get()).first(), QStringLiteral("8"));
    }

    void removingTheLastEntryShowsTheEmptyView() {
        DoneLog log(m_dir.filePath(QStringLiteral("single.json")));
        DoneEntry e;
        e.task = QStringLiteral("Jedno zadanie");
        // The manual clock's own time makes the entry count as today, which gives the streak of 1.
        e.finished = m_clock->now();
        e.worked = 60;
        log.add(e);
        auto view = show(std::make_unique<DoneListView>(&log, nullptr, [] {}));
        QCOMPARE(tiles(view.get()), QStringList({"1", "zwycięstwo", "1:00", "w grze", "1", "dzień z rzędu"}));
        auto* button = view->rowOf(e.id)->findChild<DeleteButton*>();
        QTest::mouseClick(button->trashButton(), Qt::LeftButton);
        QTest::mouseClick(button->deleteButton(), Qt::LeftButton);
        flushDeletes();
        QVERIFY(log.entries().isEmpty());
        QVERIFY(shown(view->findChild<QWidget*>(QStringLiteral("empty"))));
        QVERIFY(!shown(view->list()));
    }

    // Rebuilding all rows on each change in the log would cut off a note that is playing, so an
    // unaffected row must keep its player object.
    void aRemovalElsewhereKeepsTheVoicePlayer() {
        auto log = fixtureLog();
        auto view = show(std::make_unique<DoneListView>(log.get(), nullptr, [] {}));
        // A QPointer turns null when its object is destroyed, so it can safely be tested after the
        // change, where a plain pointer would dangle.
        QPointer<VoiceNotePlayback> player = view->rowOf(uuid(2))->findChild<VoiceNotePlayback*>();
        QVERIFY(player);
        // The change is made on the log itself and not by a button, so the view has to hear of it
        // from the log.
        log->remove(uuid(8));
        flushDeletes();
        QVERIFY(player);
        QCOMPARE(view->rowOf(uuid(2))->findChild<VoiceNotePlayback*>(), player.data());
        // A different file gets a fresh player.
        log->annotate(uuid(2), QStringLiteral("nowa"), QStringLiteral("notatka-2.m4a"));
        flushDeletes();
        QVERIFY(!player);
    }

    // With scrolling off there must be no scroll area at any depth, and a row far down the list
    // must exist all the same; the same log with scrolling on does get one.
    void withoutScrollingTheListIsLaidOutWhole() {
        auto log = fixtureLog();
        auto view = show(std::make_unique<DoneListView>(
            log.get(), nullptr, [] {}, false));
        QVERIFY(!view->findChild<QScrollArea*>());
        QVERIFY(view->rowOf(uuid(8)));
        auto scrolling = show(std::make_unique<DoneListView>(
            log.get(), nullptr, [] {}, true));
        QVERIFY(scrolling->findChild<QScrollArea*>());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestDoneListView)
#include "tst_donelistview.moc"
