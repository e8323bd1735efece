#include "kit/SessionWidgets.h"

#include "kit/Palette.h"
#include "kit/SetupControls.h"
#include "kit/WaveStyle.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

SessionClockText::SessionClockText(const QString& value, qreal pointSize, const QColor& color,
                                   QWidget* parent)
    : QLabel(parent) {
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
    setFixedHeight(int(std::lround(height)));
}

void GoalBar::setProgress(double progress) {
    m_progress = progress;
    update();
}

double GoalBar::fillFraction(double progress) {
    if (!(progress > 0))
        return 0;
    return std::min(progress, 1.0);
}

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
    const QRectF track(0, (height() - m_height) / 2, width(), m_height);
    p.fillPath(WaveStyle::capsule(track), Color::white(0.18));
    const double fraction = fillFraction(m_progress);
    if (fraction > 0) {
        QRectF fill = track;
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
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setWidget(m_content);
        m_content->setAutoFillBackground(false);
        layout()->addWidget(m_scroll);
    } else {
        m_content->setParent(this);
        layout()->addWidget(m_content);
    }
}
