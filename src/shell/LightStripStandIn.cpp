/*
 * Builds a row of three buttons that pass their clicks to functions given by the owner. The
 * constructor moves each function into a button made by the local helper, and the connection keeps
 * it for the button's lifetime.
 */
#include "shell/LightStripStandIn.h"

#include "kit/Palette.h"
#include "platform/Symbols.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

QToolButton* button(const QString& symbol, const QString& text, const QString& tip,
                    std::function<void()> fn) {
    // Created without a parent; adding it to the row's layout gives it to the widget, which then
    // deletes it.
    auto* b = new QToolButton;
    b->setIcon(Symbols::icon(symbol, Color::devaCream(), 14));
    b->setText(text);
    b->setToolTip(tip);
    // An empty text leaves the icon alone, so the tooltip is what explains such a button.
    b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    b->setStyleSheet(QStringLiteral("QToolButton { color: #F4EBD9; background: rgba(23, 63, 102, 0.85);"
                                    " border-radius: 10px; padding: 4px 8px; }"));
    QObject::connect(b, &QToolButton::clicked, b, [fn = std::move(fn)] {
        if (fn)
            fn();
    });
    return b;
}

} // namespace

LightStripStandIn::LightStripStandIn(std::function<void()> action, std::function<void()> minimize,
                                     std::function<void()> quit, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // Stretch 1 gives spare width to this button. At the hinted width of 214, two gaps of 5 leave
    // 204 for the three buttons.
    row->addWidget(button(QStringLiteral("lightbulb.fill"), QStringLiteral("Zapal światło"),
                          QStringLiteral("Wróć do zwykłego trybu książeczki"), std::move(action)),
                   1);
    row->addWidget(button(QStringLiteral("minus"), QString(),
                          QStringLiteral("Schowaj smugę (wraca po kliknięciu ikony w zasobniku)"),
                          std::move(minimize)));
    row->addWidget(
        button(QStringLiteral("xmark"), QString(), QStringLiteral("Zakończ Orvolane"), std::move(quit)));
}
