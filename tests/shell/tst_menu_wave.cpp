/*
 * Checks the menu contents and the window arithmetic as plain values, without showing a window. A
 * MenuState goes into MenuModel, which returns a list of entries whose titles, order, shortcuts
 * and flags are compared. One test pours such a list into a real QMenu and triggers its actions.
 * The rest feeds rectangles to WaveGeometry and a series of points to PanelDragTracker, where each
 * result depends on the calls before it.
 */
#include "shell/MenuModel.h"
#include "shell/WaveGeometry.h"

#include <QMenu>
#include <QtTest>

namespace {

// Separators become a dash instead of being left out, so an index in this list equals the position
// in the menu.
QStringList titles(const QVector<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries)
        out << (e.kind == MenuEntry::Kind::separator ? QStringLiteral("—") : e.title);
    return out;
}

// Returns a pointer into the given vector, or null if no entry has that action. When the vector is
// a temporary, the pointer is valid only until the end of the statement, so the tests use it at
// once. Children are not searched; a submenu's list has to be passed itself.
const MenuEntry* find(const QVector<MenuEntry>& entries, const QString& action) {
    for (const MenuEntry& e : entries)
        if (e.action == action)
            return &e;
    return nullptr;
}

} // namespace

class TestMenuWave : public QObject {
    Q_OBJECT
private slots:
    void companionMenuInOrder() {
        MenuState s;
        s.bookExists = true;
        s.bookVisible = true;
        s.winsCount = 12;
        const auto m = MenuModel::companionMenu(s);
        QCOMPARE(titles(m),
                 (QStringList{"Otwórz ORVO", "Schowaj książeczkę", "Książeczka zawsze na wierzchu",
                              "Przywróć książeczkę w rogu ekranu", "—", "Twoje dokonania (12)…",
                              "Generator wyzwań…", "Zagraj otwarcie z falą", "—", "Zakończ Orvolane"}));
        QCOMPARE(find(m, "toggleBook")->tag, 1);
        QCOMPARE(find(m, "toggleOnTop")->tag, 2);
        // alwaysOnTop is not set above, so this also fixes its default as on.
        QVERIFY(find(m, "toggleOnTop")->checked);
        QCOMPARE(find(m, "quit")->key, QKeySequence(QStringLiteral("Ctrl+Q")));
        QVERIFY(find(m, "openDevaMenu")->key.isEmpty());
    }

    // Visibility counts only once the companion exists: with none, the title still offers hiding.
    // Just the existing but hidden companion turns it into showing.
    void companionMenuFollowsTheState_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("bookTitle");
        QTest::newRow("no companion yet") << false << false << "Schowaj książeczkę";
        QTest::newRow("visible") << true << true << "Schowaj książeczkę";
        QTest::newRow("hidden") << true << false << "Pokaż książeczkę";
    }
    void companionMenuFollowsTheState() {
        QFETCH(bool, exists);
        QFETCH(bool, visible);
        QFETCH(QString, bookTitle);
        MenuState s;
        s.bookExists = exists;
        s.bookVisible = visible;
        QCOMPARE(find(MenuModel::companionMenu(s), "toggleBook")->title, bookTitle);
    }

    // One state is changed step by step and the menu is built anew for each check, so later
    // expectations include the earlier changes.
    void optionalItemsAndEnabling() {
        MenuState s;
        s.bookExists = true;
        s.alwaysOnTop = false;
        QVERIFY(!find(MenuModel::companionMenu(s), "toggleOnTop")->checked);
        // Optional entries are left out entirely, not disabled, so the lookup gives null.
        QVERIFY(!find(MenuModel::companionMenu(s), "showAura"));
        QVERIFY(!find(MenuModel::companionMenu(s), "lightOn"));
        QVERIFY(find(MenuModel::companionMenu(s), "replayOpening")->enabled); // no opening yet
        QCOMPARE(find(MenuModel::companionMenu(s), "openDoneList")->title,
                 QStringLiteral("Twoje dokonania (0)…"));
        s.openingExists = true;
        s.openingActive = true;
        QVERIFY(!find(MenuModel::companionMenu(s), "replayOpening")->enabled);
        s.auraHidden = true;
        s.ghost = true;
        const auto m = MenuModel::companionMenu(s);
        // The aura entry comes right after the first separator, at 5, and moves the ones behind it
        // down by one. The light entry therefore stands at 9; without the aura it would be at 8.
        QCOMPARE(titles(m).indexOf("Pokaż aurę"), 5);
        QCOMPARE(titles(m).indexOf("Zapal światło (zwykły tryb)"), 9);
    }

    void mainMenuHasItsCommands() {
        const auto m = MenuModel::mainMenu();
        QCOMPARE(m.size(), 3);
        QCOMPARE(titles(m.at(0).children),
                 (QStringList{"Otwórz ORVO", "Pokaż/schowaj książeczkę", "Generator wyzwań…", "—",
                              "Ukryj Orvolane", "Zakończ Orvolane"}));
        QCOMPARE(m.at(1).title, QStringLiteral("Edycja"));
        QCOMPARE(find(m.at(1).children, "redo")->key, QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
        QCOMPARE(find(m.at(2).children, "minimizeDeva")->title, QStringLiteral("Zminimalizuj"));
        QCOMPARE(find(m.at(0).children, "openChallengeSettings")->key,
                 QKeySequence(QStringLiteral("Ctrl+,")));
    }

    void filledMenuDispatchesByName() {
        MenuState s;
        s.alwaysOnTop = true;
        QMenu menu;
        QStringList called;
        MenuModel::fill(&menu, MenuModel::companionMenu(s), [&](const QString& a) { called << a; });
        // QMenu counts separators as actions: eight commands and two separators make 10. The
        // indexes below follow the same count, so 6 is the challenge generator.
        QCOMPARE(menu.actions().size(), 10);
        QAction* top = menu.actions().at(2);
        QVERIFY(top->isCheckable() && top->isChecked());
        menu.actions().at(0)->trigger();
        menu.actions().at(6)->trigger();
        QCOMPARE(called, (QStringList{"openDevaMenu", "openChallengeSettings"}));
    }

    void waveFrames() {
        const QRectF big(0, 0, 1800, 1100);
        // The wave is centred at its full size: (1800 − 540) / 2 = 630 and (1100 − 720) / 2 = 190.
        QCOMPARE(WaveGeometry::defaultFrame(big), QRectF(630, 190, 540, 720));
        const QRectF small(100, 50, 500, 600);
        // Too small for 540 × 720, so the frame shrinks to the area less 20 on each side: 500 − 40
        // = 460 wide, 600 − 40 = 560 high, starting at 100 + 20 and 50 + 20.
        QCOMPARE(WaveGeometry::defaultFrame(small), QRectF(120, 70, 460, 560));
        QCOMPARE(WaveGeometry::enlargedFrame(big), QRectF(8, 8, 1784, 1084));
        const QRectF wave(630, 190, 540, 720);
        QCOMPARE(WaveGeometry::chatFrame(wave), QRectF(640, 200, 520, 700));
        // The chat frame lies 10 inside the wave on each side, and the two functions must stay
        // inverses of each other.
        QCOMPARE(WaveGeometry::waveAroundChat(WaveGeometry::chatFrame(wave)), wave);
        QVERIFY(WaveGeometry::isZero(QRectF()));
        // A single non-zero dimension is enough to be non-zero, which differs from
        // QRectF::isEmpty().
        QVERIFY(!WaveGeometry::isZero(QRectF(0, 0, 1, 0)));
    }

    void panelDragThreshold() {
        PanelDragTracker t;
        // Without a press there is nothing to follow, so a drag yields no move.
        QVERIFY(!t.drag(QPointF(100, 100)));
        t.press(QPointF(100, 100), QPointF(10, 20), QPointF(0, 0));
        QVERIFY(!t.drag(QPointF(103, 103))); // 4.24 points: not yet
        auto m = t.drag(QPointF(104, 103));  // 5 points
        QVERIFY(m);
        // Both origins shift by the full distance from the press: (10, 20) and (0, 0) plus (4, 3).
        QCOMPARE(m->panelOrigin, QPointF(14, 23));
        QCOMPARE(m->backdropOrigin, QPointF(4, 3));
        m = t.drag(QPointF(101, 100)); // once moving, small moves follow too
        QVERIFY(m);
        // Still measured from the press point and not from the last move: (10, 20) plus (1, 0).
        QCOMPARE(m->panelOrigin, QPointF(11, 20));
        QVERIFY(t.release());
        QVERIFY(!t.active());

        // A new press must forget that the previous gesture moved; otherwise this small drag would
        // count as one.
        t.press(QPointF(0, 0), QPointF(0, 0), QPointF(0, 0));
        t.drag(QPointF(2, 2));
        QVERIFY(!t.release()); // a click stays a click
    }
};

QTEST_MAIN(TestMenuWave)
#include "tst_menu_wave.moc"
