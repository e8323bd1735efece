/*
 * Supplies widgets for session and result screens: a clock label, a goal bar, a tinted panel, a
 * column that can gain or lose its scroll view, and builders for result rows. OptionalScroll keeps
 * a function that makes its content rather than a fixed widget, so a switch can throw the old tree
 * away and call the function again. The ResultParts builders take no parent; what they return
 * belongs to the caller until a layout or another widget adopts it.
 */
#include "kit/SessionWidgets.h"

#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SetupControls.h"
#include "kit/WaveBlocks.h"
#include "kit/WaveStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

SessionClockText::SessionClockText(const QString& value, qreal pointSize, const QColor& color,
                                   QWidget* parent)
    : QLabel(parent) {
    // Plain text keeps QLabel from guessing at markup in the value.
    setTextFormat(Qt::PlainText);
    setText(value);
    setFont(WaveStyle::textFont(pointSize, QFont::Bold, WaveStyle::Design::monoDigits));
    WaveStyle::setTextColor(this, color);
}

GoalBar::GoalBar(double progress, qreal height, QWidget* parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_height(height) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Widgets have whole-pixel heights, so the height is rounded here while m_height keeps the
    // exact value for painting.
    setFixedHeight(int(std::lround(height)));
}

void GoalBar::setProgress(double progress) {
    m_progress = progress;
    update();
}

double GoalBar::fillFraction(double progress) {
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // gives 0. A test for progress <= 0 would let it through to the painter.
    if (!(progress > 0))
        return 0;
    return std::min(progress, 1.0);
}

// Takes the raw progress, not the limited fraction: 0.999 is still cream, 1 and 1.4 are both mint,
// and NaN falls to cream.
QColor GoalBar::fillColor(double progress) {
    return progress >= 1 ? mint() : Color::devaCream();
}

QSize GoalBar::sizeHint() const {
    return {100, int(std::lround(m_height))};
}

QSize GoalBar::minimumSizeHint() const {
    return {0, int(std::lround(m_height))};
}

void GoalBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the exact height in the rounded one: a bar of 5.5 in a widget 6 high starts 0.25
    // down.
    const QRectF track(0, (height() - m_height) / 2, width(), m_height);
    p.fillPath(WaveStyle::capsule(track), Color::white(0.18));
    const double fraction = fillFraction(m_progress);
    if (fraction > 0) {
        QRectF fill = track;
        // At progress 0.25 a track 200 wide gets a fill of 50. The capsule is made from the
        // shortened rectangle, so the fill has its own rounded right end.
        fill.setWidth(track.width() * fraction);
        p.fillPath(WaveStyle::capsule(fill), fillColor(m_progress));
    }
}

TintPanel::TintPanel(qreal radius, double opacity, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_opacity(opacity) {}

void TintPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(WaveStyle::continuousRect(QRectF(rect()), m_radius), Color::white(m_opacity));
}

OptionalScroll::OptionalScroll(bool enabled, std::function<QWidget*()> content, QWidget* parent)
    : QWidget(parent)
    , m_enabled(enabled)
    , m_build(std::move(content)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

void OptionalScroll::setScrolls(bool enabled) {
    // A rebuild discards the content with whatever state its widgets hold, so an unchanged setting
    // must not cause one.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    rebuild();
}

void OptionalScroll::rebuild() {
    // The scroll view owns the content it shows.
    if (m_scroll)
        delete m_scroll;
    else
        delete m_content;
    // The deletion above left the old pointers stale. This one is cleared and m_content is
    // overwritten next, so a missing builder or a null result leaves an empty widget with both
    // pointers null.
    m_scroll = nullptr;
    m_content = m_build ? m_build() : nullptr;
    if (!m_content)
        return;
    if (m_enabled) {
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_scroll->setAutoFillBackground(false);
        // The viewport is a widget of its own and would paint its background over what lies behind
        // the scroll area.
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setWidget(m_content);
        // Has to follow setWidget(), which turns background filling on for the widget it is given.
        m_content->setAutoFillBackground(false);
        layout()->addWidget(m_scroll);
    } else {
        m_content->setParent(this);
        layout()->addWidget(m_content);
    }
}

OptionalScroll* fillWithWaveColumn(QWidget* owner, bool scrolls, std::function<QWidget*()> content) {
    // The stored function runs again on every rebuild, after the earlier content was deleted, so
    // content must return a fresh widget each time.
    auto* scroll =
        new OptionalScroll(scrolls, [content = std::move(content)] { return waveColumn(content()); });
    if (QScrollArea* area = scroll->scrollArea())
        WaveStyle::quietScrollBar(area->verticalScrollBar());
    // The layout gives the scroll its parent, owner, which should not have a layout yet, as Qt
    // refuses a second one.
    auto* root = new QVBoxLayout(owner);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll);
    return scroll;
}

void clearLater(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() acts only once control is back in the event loop; without hiding, the
            // old widget would stay on screen until then, beside its replacement.
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLater(inner);
        }
        // For a widget this frees only the layout's wrapper around it. For an inner layout the
        // item is the layout itself, emptied just above.
        delete item;
    }
}

namespace ResultParts {

using WaveStyle::textFont;

GuardedNav* nav(const QString& symbol, const QString& title, qreal tracking, std::function<void()> back,
                std::function<void()> close) {
    auto* middle = new QWidget;
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new SymbolLabel(symbol, title,
                                   textFont(11, QFont::Bold, WaveStyle::Design::sans, tracking),
                                   Color::withOpacity(Color::devaCream(), 0.85)),
                   0, Qt::AlignVCenter);
    // The stretch takes the spare width and pushes the expand button to the right end.
    row->addStretch(1);
    row->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    return new GuardedNav(std::move(back), std::move(close), middle);
}

QWidget* factTile(const QString& symbol, QWidget* value, const QString& label) {
    auto* box = new TintPanel(12, 0.12);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(6, 9, 6, 9);
    col->setSpacing(3);
    col->addWidget(WaveStyle::glyph(symbol, 12, Color::winGold()), 0, Qt::AlignHCenter);
    col->addWidget(value);
    auto* caption =
        WaveStyle::label(label, textFont(10, QFont::DemiBold), Color::withOpacity(Color::devaCream(), 0.8));
    caption->setObjectName(QStringLiteral("label"));
    caption->setAlignment(Qt::AlignHCenter);
    col->addWidget(caption);
    // Tiles placed side by side may widen to share a row, but keep the height their content asks
    // for.
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

QLineEdit* noteField(const QString& placeholder, qreal points, int radius, int padding) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setFont(textFont(points));
    // Each arg() fills the lowest-numbered marker left, so the radius must come before the
    // padding.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255, 255, 255, 0.95); color: #173F66;"
                                        " border: none; border-radius: %1px; padding: %2px; }")
                             .arg(radius)
                             .arg(padding));
    return field;
}

PillButton* pill(const QString& text, bool filled, std::function<void()> action) {
    PillButton::Look look = PillButton::capsuleLook(textFont(14, QFont::DemiBold),
                                                    filled ? Color::oceanInk() : Color::devaCream(),
                                                    filled ? Color::devaCream() : Color::clear(), 18, 10);
    // An unfilled pill has a clear background, so this outline is all that marks its shape.
    if (!filled)
        look.stroke = Color::withOpacity(Color::devaCream(), 0.7);
    auto* b = new PillButton(text, look);
    b->setAction(std::move(action));
    return b;
}

// Both buttons become children of the row through its layout, so deleting the row deletes them
// too.
QWidget* buttonRow(QWidget* again, QWidget* finish) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(again);
    layout->addStretch(1);
    layout->addWidget(finish);
    return row;
}

QLabel* decideFirst() {
    return WaveStyle::label(QStringLiteral("Najpierw zdecyduj: zapisać czy spalić."), textFont(11),
                            Color::withOpacity(Color::devaCream(), 0.75));
}

} // namespace ResultParts
