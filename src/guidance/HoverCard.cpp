/*
 * Turns hover and enabled changes into a light between 0 and 1 that drives how a card is painted.
 * Pointer events reach setHover, which runs m_fade; each value of the fade is stored in m_light
 * and asks for a repaint, and paintEvent hands the scaled painter to the subclass's paintCard.
 * Heights go the other way: cardHeight sees the width without the bleed, and heightForWidth adds
 * the vertical bleed back.
 */
#include "guidance/HoverCard.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

HoverCard::HoverCard(std::function<void()> action, QWidget* parent)
    : PlainButton(std::move(action), parent)
    , m_fade(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);
    m_fade->setDuration(150);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_light = v.toReal();
        update();
    });
}

// Also sets m_light directly, so the card ends at its target even when no fade was running.
void HoverCard::finishFade() {
    if (m_fade->state() == QAbstractAnimation::Running)
        m_fade->setCurrentTime(m_fade->duration());
    m_fade->stop();
    m_light = m_hover ? 1.0 : 0.0;
    update();
}

// Dropping the picture forces a new one, so a subclass whose content changes at the same size and
// light can call this again.
void HoverCard::setCachesFrames(bool on) {
    m_cachesFrames = on;
    m_frame = QImage();
}

QSize HoverCard::sizeHint() const {
    return {420, heightForWidth(420)};
}

QSize HoverCard::minimumSizeHint() const {
    // Layouts take a minimum height as it is, whatever the width turns out to
    // be; the height at a usual width keeps a narrow guess from inflating it.
    return {240, heightForWidth(420)};
}

// At width 420 the card gets 406; a card height of 61.2 rounds up to 62 and gives 66.
int HoverCard::heightForWidth(int width) const {
    return int(std::ceil(cardHeight(width - 2 * bleedH))) + 2 * bleedV;
}

// Scales about the widget's centre. A 406-wide card at full light grows to about 412, roughly 3 a
// side, inside the bleed of 7; growth past the bleed would be clipped.
void HoverCard::paintLit(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF card(width() - 2 * bleedH, height() - 2 * bleedV);
    const qreal scale = 1 + m_growth * m_light;
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-card.width() / 2, -card.height() / 2);
    paintCard(p, card);
}

void HoverCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool steady = m_fade->state() != QAbstractAnimation::Running;
    if (!m_cachesFrames || !steady) {
        paintLit(p);
        return;
    }
    const qreal ratio = p.device()->devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_frame.size() != pixels || m_frame.devicePixelRatioF() != ratio || m_frameLight != m_light) {
        m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(ratio);
        m_frame.fill(Qt::transparent);
        QPainter cache(&m_frame);
        paintLit(cache);
        m_frameLight = m_light;
    }
    p.drawImage(0, 0, m_frame);
}

bool HoverCard::hitButton(const QPoint& pos) const {
    return rect().adjusted(bleedH, bleedV, -bleedH, -bleedV).contains(pos);
}

void HoverCard::setHover(bool hover) {
    hover = hover && canHover() && isEnabled();
    if (hover == m_hover)
        return;
    m_hover = hover;
    m_fade->stop();
    // Starts from the present light, so a pointer leaving at 0.4 fades from 0.4 without a jump.
    m_fade->setStartValue(m_light);
    m_fade->setEndValue(hover ? 1.0 : 0.0);
    m_fade->start();
}

void HoverCard::enterEvent(QEnterEvent* event) {
    setHover(true);
    PlainButton::enterEvent(event);
}

void HoverCard::leaveEvent(QEvent* event) {
    setHover(false);
    PlainButton::leaveEvent(event);
}

void HoverCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setHover(false);
    PlainButton::changeEvent(event);
}
