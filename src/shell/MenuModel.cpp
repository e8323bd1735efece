/*
 * Describes menus as lists of entries and turns those lists into Qt menus. companionMenu builds
 * its list from a state snapshot, while mainMenu is fixed; both identify commands by name. The
 * fill functions walk the entries, and a triggered action hands its name to the dispatch function,
 * so a renamed command must be changed there as well.
 */
#include "shell/MenuModel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace MenuModel {

namespace {

MenuEntry item(const QString& title, const QString& action, const QKeySequence& key = {}) {
    MenuEntry e;
    e.title = title;
    e.action = action;
    e.key = key;
    return e;
}

MenuEntry submenu(const QString& title, QVector<MenuEntry> children) {
    MenuEntry e;
    e.kind = MenuEntry::Kind::submenu;
    e.title = title;
    e.children = std::move(children);
    return e;
}

// The argument may carry further modifiers: "Shift+Z" becomes "Ctrl+Shift+Z". On macOS Qt maps
// Ctrl to the Command key.
QKeySequence command(const char* key) {
    return QKeySequence(QStringLiteral("Ctrl+") + QLatin1String(key));
}

} // namespace

// The state is read once, so a menu built from this list does not follow later changes and has to
// be rebuilt to show them.
QVector<MenuEntry> companionMenu(const MenuState& s) {
    QVector<MenuEntry> m;
    m << item(QStringLiteral("Otwórz ORVO"), QStringLiteral("openDevaMenu"));
    // The label offers to show the book only when it exists and is hidden. With no book at all it
    // reads the same as for a visible one.
    MenuEntry book = item(!s.bookExists || s.bookVisible ? QStringLiteral("Schowaj książeczkę")
                                                         : QStringLiteral("Pokaż książeczkę"),
                          QStringLiteral("toggleBook"));
    // Tags 1 and 2 mark the two entries whose label or check mark depends on the state; fill
    // stores the tag as the action's data.
    book.tag = 1;
    m << book;
    MenuEntry top = item(QStringLiteral("Książeczka zawsze na wierzchu"), QStringLiteral("toggleOnTop"));
    top.tag = 2;
    top.checkable = true;
    top.checked = s.alwaysOnTop;
    m << top;
    m << item(QStringLiteral("Przywróć książeczkę w rogu ekranu"), QStringLiteral("resetPosition"));
    m << MenuEntry::separator();
    // Offered only while there is an opening whose aura is hidden; otherwise the entry is left
    // out, not disabled.
    if (s.openingExists && s.auraHidden)
        m << item(QStringLiteral("Pokaż aurę"), QStringLiteral("showAura"));
    m << item(QStringLiteral("Twoje dokonania (%1)…").arg(s.winsCount), QStringLiteral("openDoneList"));
    m << item(QStringLiteral("Generator wyzwań…"), QStringLiteral("openChallengeSettings"));
    MenuEntry replay = item(QStringLiteral("Zagraj otwarcie z falą"), QStringLiteral("replayOpening"));
    // Disabled only while an existing opening is active. Without an opening it stays enabled,
    // whatever openingActive says.
    replay.enabled = !s.openingExists || !s.openingActive;
    m << replay;
    if (s.bookExists && s.ghost)
        m << item(QStringLiteral("Zapal światło (zwykły tryb)"), QStringLiteral("lightOn"));
    m << MenuEntry::separator();
    m << item(QStringLiteral("Zakończ Orvolane"), QStringLiteral("quit"), command("Q"));
    return m;
}

// The first submenu has an empty title on purpose: the menu bar version of fill puts "ORVO" in its
// place.
QVector<MenuEntry> mainMenu() {
    return {
        submenu(
            QString(),
            {item(QStringLiteral("Otwórz ORVO"), QStringLiteral("openDevaMenu"), command("1")),
             item(QStringLiteral("Pokaż/schowaj książeczkę"), QStringLiteral("toggleBook"), command("B")),
             item(QStringLiteral("Generator wyzwań…"), QStringLiteral("openChallengeSettings"), command(",")),
             MenuEntry::separator(),
             item(QStringLiteral("Ukryj Orvolane"), QStringLiteral("hide"), command("H")),
             item(QStringLiteral("Zakończ Orvolane"), QStringLiteral("quit"), command("Q"))}),
        submenu(QStringLiteral("Edycja"),
                {item(QStringLiteral("Cofnij"), QStringLiteral("undo"), command("Z")),
                 item(QStringLiteral("Powtórz"), QStringLiteral("redo"), command("Shift+Z")),
                 MenuEntry::separator(), item(QStringLiteral("Wytnij"), QStringLiteral("cut"), command("X")),
                 item(QStringLiteral("Kopiuj"), QStringLiteral("copy"), command("C")),
                 item(QStringLiteral("Wklej"), QStringLiteral("paste"), command("V")),
                 item(QStringLiteral("Zaznacz wszystko"), QStringLiteral("selectAll"), command("A"))}),
        submenu(QStringLiteral("Okno"),
                {item(QStringLiteral("Zamknij okno"), QStringLiteral("performClose"), command("W")),
                 item(QStringLiteral("Zminimalizuj"), QStringLiteral("minimizeDeva"), command("M"))}),
    };
}

// Appends to the menu without clearing it, so filling the same menu twice doubles its entries.
// Submenus are filled by recursion with the same dispatch, to any depth.
void fill(QMenu* menu, const QVector<MenuEntry>& entries, const Dispatch& dispatch) {
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::submenu:
            fill(menu->addMenu(e.title), e.children, dispatch);
            break;
        case MenuEntry::Kind::action: {
            QAction* a = menu->addAction(e.title);
            a->setShortcut(e.key);
            // Checkable is set before checked, because only a checkable action can be checked.
            // Setting the state here emits no triggered signal, so building a menu runs no
            // command.
            a->setCheckable(e.checkable);
            a->setChecked(e.checked);
            a->setEnabled(e.enabled);
            a->setData(e.tag);
            // The command's name doubles as the object name, by which the action can be found in
            // the finished menu.
            a->setObjectName(e.action);
            // The name and the dispatch function are copied into the connection, since the entries
            // may be gone by the time the user clicks.
            const QString name = e.action;
            QObject::connect(a, &QAction::triggered, menu, [dispatch, name] {
                if (dispatch)
                    dispatch(name);
            });
            break;
        }
        }
    }
}

void fill(QMenuBar* bar, const QVector<MenuEntry>& entries, const Dispatch& dispatch) {
    for (const MenuEntry& e : entries) {
        // Only submenus make sense at the top level of the bar; separators and plain actions found
        // there are skipped.
        if (e.kind != MenuEntry::Kind::submenu)
            continue;
        fill(bar->addMenu(e.title.isEmpty() ? QStringLiteral("ORVO") : e.title), e.children, dispatch);
    }
}

} // namespace MenuModel
