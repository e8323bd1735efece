/*
 * Backs the abstract status item with a QSystemTrayIcon. The class is local to this file, so
 * callers get it through the factory at the end and hold it as a StatusItem. Clicks travel from
 * the tray's activated signal to onActivated.
 */
#include "shell/StatusItem.h"

#include "kit/Palette.h"
#include "platform/Symbols.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace {

class SystemStatusItem : public StatusItem {
public:
    explicit SystemStatusItem(const QString& name) {
        m_icon.setIcon(Symbols::icon(QStringLiteral("book.closed.fill"), Color::devaLeather(), 22));
        m_icon.setToolTip(name);
        QObject::connect(&m_icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
            // Trigger is the plain click; a context menu request or double click is ignored. The
            // callback is looked up at each click, so it may be set after construction.
            if (why == QSystemTrayIcon::Trigger && onActivated)
                onActivated();
        });
        m_icon.show();
    }
    void setMenu(QMenu* menu) override {
        m_menu = menu;
        m_icon.setContextMenu(menu);
    }
    QMenu* menu() const override { return m_menu; }
    bool isShown() const override { return m_icon.isVisible(); }
    void showMessage(const QString& text) override { m_icon.showMessage(QString(), text); }

private:
    QSystemTrayIcon m_icon;
    QMenu* m_menu = nullptr;
};

} // namespace

std::unique_ptr<StatusItem> StatusItem::system(const QString& accessibleName) {
    return std::make_unique<SystemStatusItem>(accessibleName);
}
