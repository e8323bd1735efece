#pragma once

#include <QKeySequence>
#include <QString>
#include <QVector>
#include <functional>

class QMenu;
class QMenuBar;

// The application's commands as plain data, so that the tray menu, the
// companion's context menu and the main menu come from one description that
// tests can read without a tray.
struct MenuEntry {
    enum class Kind { action, separator, submenu };

    Kind kind = Kind::action;
    QString title;
    QString action; // the command's name ("openDevaMenu", "quit", "undo" …)
    int tag = 0;
    QKeySequence key;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    QVector<MenuEntry> children; // submenus only

    static MenuEntry separator() {
        MenuEntry e;
        e.kind = Kind::separator;
        return e;
    }
};

// What the tray and companion menu reflect at the moment it opens.
struct MenuState {
    bool bookExists = false;
    bool bookVisible = false;
    bool alwaysOnTop = true;
    bool openingExists = false;
    bool auraHidden = false;
    bool openingActive = false;
    bool ghost = false;
    int winsCount = 0;
};

namespace MenuModel {

// The tray item's menu and the companion's context menu.
QVector<MenuEntry> companionMenu(const MenuState& state);
// The menu bar: application, "Edycja" and "Okno" submenus.
QVector<MenuEntry> mainMenu();

using Dispatch = std::function<void(const QString& action)>;
// Fills a menu with the entries; each action calls dispatch with its name.
void fill(QMenu* menu, const QVector<MenuEntry>& entries, const Dispatch& dispatch);
void fill(QMenuBar* bar, const QVector<MenuEntry>& entries, const Dispatch& dispatch);

} // namespace MenuModel
