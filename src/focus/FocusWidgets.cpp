/*
 * Builds the labels, buttons and layouts that the timer's steps have in common, so that fonts,
 * colours and margins are set in one place. The functions keep no state and pass the parent on to
 * what they create.
 */
#include "focus/FocusWidgets.h"

#include "kit/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using WaveStyle::textFont;

namespace FocusWidgets {

QLabel* text(const QString& value, const QFont& font, const QColor& color, bool wrap, QWidget* parent) {
    QLabel* l = WaveStyle::label(value, font, color, parent);
    l->setWordWrap(wrap);
    // Only a wrapping label has a height that depends on its width; the others keep their default
    // size policy.
    if (wrap) {
        // A new policy would drop the height-for-width that wrapping set.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        l->setSizePolicy(policy);
    }
    return l;
}

QLabel* heading(const QString& value, double opacity, QWidget* parent) {
    return text(value, textFont(10, QFont::Bold, WaveStyle::Design::sans, 0.8),
                Color::withOpacity(Color::devaCream(), opacity), false, parent);
}

// Reads the opacity back from the widget's graphics effect. With no effect, or one of another
// type, the cast gives null and the widget counts as fully opaque.
double opacityOf(const QWidget* widget) {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

PillButton* pill(const QString& title, bool filled, std::function<void()> action, QWidget* parent) {
    PillButton::Look look = PillButton::capsuleLook(textFont(13, QFont::DemiBold),
                                                    filled ? Color::oceanInk() : Color::devaCream(),
                                                    filled ? Color::devaCream() : Color::clear(), 16, 9);
    // The outlined look has a clear fill, so this stroke is what marks the button's edge.
    if (!filled)
        look.stroke = Color::withOpacity(Color::devaCream(), 0.7);
    auto* b = new PillButton(title, look, parent);
    b->setAction(std::move(action));
    return b;
}

void styleScrollBar(QScrollArea* area) {
    // The area and its viewport each fill their own background; both must be off for the wave
    // behind to show through.
    area->setFrameShape(QFrame::NoFrame);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WaveStyle::quietScrollBar(area->verticalScrollBar());
}

// Passing the owner to the constructor installs the layout on it, so the owner must not have a
// layout yet. The same holds for row.
QBoxLayout* column(QWidget* owner, int spacing) {
    auto* l = new QVBoxLayout(owner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QBoxLayout* row(QWidget* owner, int spacing) {
    auto* l = new QHBoxLayout(owner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

} // namespace FocusWidgets
