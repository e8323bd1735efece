#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMenu;

// The status item: the tray icon with its menu. The application object
// talks to it only through this, so tests run without a tray.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    // The menu stays the caller's.
    virtual void setMenu(QMenu* menu) = 0;
    virtual QMenu* menu() const = 0;
    virtual bool isShown() const = 0;

    // A notice beside the icon, as the desktop shows them.
    virtual void showMessage(const QString& text) { Q_UNUSED(text); }

    // A click on the icon (not the menu).
    std::function<void()> onActivated;

    // The system tray icon with the symbol "book.closed.fill".
    static std::unique_ptr<StatusItem> system(const QString& accessibleName);
};
