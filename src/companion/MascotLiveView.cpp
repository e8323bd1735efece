/*
 * Shows the companion in a panel as an orb, a moving figure, a ghost trail or a still picture,
 * with a round button that offers the other form. A change in the shared MascotState reaches
 * follow(), which picks the mode, starts a cross-fade if the form changed, and turns the 60 Hz
 * tick on or off. A tick runs updateFigure(), which fixes the pose and requests a repaint;
 * paintEvent() then hands that same time through paintFrame() to paintMode(). Once a fade to the
 * orb is over, the child canvas paints instead. The switcher replaces its button when the form or
 * the reduced-motion setting changes.
 */
#include "companion/MascotLiveView.h"

#include "companion/Aura.h"
#include "companion/MascotCanvas.h"
#include "companion/MascotDrawing.h"
#include "companion/MascotState.h"
#include "kit/Palette.h"
#include "platform/FloatingPanel.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

// The first test that holds wins, so their order is the priority. A ghost rules out the orb, and
// reduced motion turns it into still. For (true, true, false, true) the first two tests fail and
// the result is frozen, not ghost.
LiveMode liveMode(bool showsAura, bool ghost, bool reduceMotion, bool frozen) {
    if (showsAura && !ghost)
        return LiveMode::aura;
    if (reduceMotion)
        return LiveMode::still;
    if (frozen)
        return LiveMode::frozen;
    if (ghost)
        return LiveMode::ghost;
    return LiveMode::moving;
}

LiveMode liveMode(const MascotState& s) {
    return liveMode(s.showsAura(), s.ghost(), s.reduceMotion(), s.frozenAt().has_value());
}

namespace {

constexpr QSize kAuraFrame(116, 149);

// The platform's ease-in-out: a cubic Bézier through (0.42, 0) and (0.58, 1).
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The end point (1, 1) closes the spline; a QEasingCurve Bézier has to finish there for
    // progress 1 to give 1.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// A box blur of radius r over an ARGB image, applied three times: close to a
// gaussian, and cheap enough for every frame of a small figure.
void blur(QImage& img, int r) {
    if (r < 1)
        return;
    const int w = img.width(), h = img.height();
    std::vector<quint32> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int dir = 0; dir < 2; ++dir) {
            const int n = dir == 0 ? w : h;
            const int lines = dir == 0 ? h : w;
            for (int l = 0; l < lines; ++l) {
                auto at = [&](int i) -> quint32& {
                    return dir == 0 ? reinterpret_cast<quint32*>(img.scanLine(l))[i]
                                    : reinterpret_cast<quint32*>(img.scanLine(i))[l];
                };
                // The line is copied first because the averages are written back over the pixels
                // that later windows still have to read.
                for (int i = 0; i < n; ++i)
                    line[i] = at(i);
                int sum[4] = {0, 0, 0, 0};
                const auto add = [&](quint32 px, int sign) {
                    sum[0] += sign * int(px >> 24);
                    sum[1] += sign * int((px >> 16) & 0xFF);
                    sum[2] += sign * int((px >> 8) & 0xFF);
                    sum[3] += sign * int(px & 0xFF);
                };
                // The window starts centred on pixel 0. Positions beyond the ends add nothing, yet
                // the divisor stays 2r + 1, so the picture fades towards its borders. With r = 1,
                // a lone value of 255 becomes 85, 85, 85.
                for (int i = -r; i <= r; ++i)
                    if (i >= 0 && i < n)
                        add(line[i], 1);
                const int span = 2 * r + 1;
                for (int i = 0; i < n; ++i) {
                    at(i) = (quint32(sum[0] / span) << 24) | (quint32(sum[1] / span) << 16) |
                            (quint32(sum[2] / span) << 8) | quint32(sum[3] / span);
                    // Slide the window one pixel: drop the one leaving on the left, take in the
                    // one entering on the right.
                    if (i - r >= 0)
                        add(line[i - r], -1);
                    if (i + r + 1 < n)
                        add(line[i + r + 1], 1);
                }
            }
        }
    }
}

} // namespace

MascotLiveView::MascotLiveView(MascotState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_aura = new AuraCanvas(35, state.reduceMotion(), 0, 4, this);
    m_aura->hide();
    // Set before the first follow(), so that the initial form does not count as a switch and start
    // a fade.
    m_showsAura = state.showsAura();
    connect(&m_state, &MascotState::changed, this, &MascotLiveView::follow);
    follow();
}

MascotLiveView::~MascotLiveView() = default;

// Brings mode, fade, orb and tick in line with the state. It also runs when a fade ends, to put
// the child canvas back in charge.
void MascotLiveView::follow() {
    const LiveMode before = m_mode;
    m_mode = liveMode(m_state);
    const bool formSwitched = m_state.showsAura() != m_showsAura;
    m_showsAura = m_state.showsAura();
    if (m_state.reduceMotion() || !isVisible())
        m_switchFrom.reset();
    else if (formSwitched && before != m_mode) {
        m_switchFrom = before;
        m_switchStart = Clock::current().uptime();
    }
    m_aura->setReduceMotion(m_state.reduceMotion());
    // While the forms fade, this view paints the orb itself.
    m_aura->setVisible(m_mode == LiveMode::aura && !m_switchFrom);
    updateTicking();
    // Without a known figure area the next tick repaints the whole view, and without a frame the
    // next paint computes its own pose from the clock.
    m_figureArea = QRect();
    m_frame.reset();
    update();
}

// Eased share of the incoming form, from 0 at the start of a fade to 1 at its end, and 1 when no
// fade is running.
double MascotLiveView::switchProgress() const {
    if (!m_switchFrom)
        return 1;
    const double p = std::clamp((Clock::current().uptime() - m_switchStart) / switchDuration, 0.0, 1.0);
    static const QEasingCurve curve = easeInOut();
    return curve.valueForProgress(p);
}

void MascotLiveView::updateTicking() {
    // Still and frozen pictures do not change, and the orb is left to its child canvas, so these
    // modes need ticks only while a fade runs.
    const bool moves =
        isVisible() && (m_switchFrom || m_mode == LiveMode::ghost || m_mode == LiveMode::moving);
    if (!moves) {
        m_ticks.reset();
        return;
    }
    // A running tick is kept, so repeated state changes do not restart its interval.
    if (!m_ticks)
        m_ticks = Clock::current().every(1.0 / 60.0, [this] {
            if (m_switchFrom && Clock::current().uptime() - m_switchStart >= switchDuration) {
                m_switchFrom.reset();
                // follow() may reset m_ticks from within this callback and requests the repaint
                // itself, so the callback ends right after it.
                follow();
                return;
            }
            updateFigure();
        });
}

void MascotLiveView::updateFigure() {
    // The moving figure covers under half of the panel: only the part it
    // leaves and the part it covers are repainted. The frame shows the pose
    // of its tick, however late it is painted, so no other pose counts.
    if (m_mode != LiveMode::moving || m_switchFrom) {
        m_figureArea = QRect();
        m_frame.reset();
        FloatingPanel::updateFrame(this, rect());
        return;
    }
    const double e = m_state.elapsed(Clock::current().now());
    const bool walking = m_state.walking();
    const SceneAct act = m_state.act();
    m_frame = Frame{e, walking, act, MascotCanvas::pose(e, walking, true, act)};
    const QTransform toView = MascotCanvas::figureTransform(size(), true);
    // Rounded outwards, then widened by one pixel for antialiased edges: a span from 20.3 to 60.2
    // becomes 20 to 61, then 19 to 62. Clipping keeps it inside the view.
    const QRect next =
        toView.mapRect(mascotBounds(m_frame->pose)).toAlignedRect().adjusted(-1, -1, 1, 1) & rect();
    // The old area is included to erase the previous pose. An empty one means the last position is
    // unknown, hence the full repaint.
    FloatingPanel::updateFrame(this, m_figureArea.isEmpty() ? rect() : (next | m_figureArea));
    m_figureArea = next;
}

void MascotLiveView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTicking();
}

// Hiding cuts a fade short: the view comes back in the target mode, and the orb's visibility is
// set here because the tick that would have ended the fade is gone.
void MascotLiveView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_ticks.reset();
    m_frame.reset();
    if (m_switchFrom) {
        m_switchFrom.reset();
        m_aura->setVisible(m_mode == LiveMode::aura);
    }
}

void MascotLiveView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The figure's transform depends on the view's size, so the remembered area no longer holds.
    m_figureArea = QRect();
    // Centred, then 20 points lower.
    m_aura->setGeometry((width() - kAuraFrame.width()) / 2, (height() - kAuraFrame.height()) / 2 + 20,
                        kAuraFrame.width(), kAuraFrame.height());
}

// Draws three poses, 0.22 s, 0.11 s and 0 s behind e, over a blurred glow. The buffers are kept
// between frames and reallocated only when the pixel size changes.
void MascotLiveView::paintGhost(QPainter& painter, double e) {
    const QSize sz = size();
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize px = sz * dpr;
    if (m_stack.size() != px) {
        m_stack = QImage(px, QImage::Format_ARGB32_Premultiplied);
        m_stack.setDevicePixelRatio(dpr);
    }
    if (m_layer.size() != px) {
        m_layer = QImage(px, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(dpr);
    }
    m_stack.fill(Qt::transparent);
    {
        QPainter p(&m_stack);
        const double times[] = {e - 0.22, e - 0.11, e};
        // The oldest pose is the faintest. Where all three overlap, the opacity is 1 - 0.90 × 0.82
        // × 0.58, about 0.57.
        const double opacities[] = {0.10, 0.18, 0.42};
        for (int i = 0; i < 3; ++i) {
            // Each copy is faded as a whole, so its overlapping parts do not add up.
            m_layer.fill(Qt::transparent);
            {
                QPainter l(&m_layer);
                l.setRenderHint(QPainter::Antialiasing);
                MascotCanvas::paint(l, sz, times[i], false, true, true, SceneAct::none());
            }
            p.setOpacity(opacities[i]);
            p.drawImage(QPointF(0, 0), m_layer);
        }
    }
    // The cream glow: the stack's shape, tinted, blurred at half size.
    const QSize half = (px / 2).expandedTo(QSize(1, 1));
    if (m_glow.size() != half)
        m_glow = QImage(half, QImage::Format_ARGB32_Premultiplied);
    m_glow.fill(Qt::transparent);
    {
        QPainter g(&m_glow);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(QRect(QPoint(0, 0), half), m_stack);
        // SourceIn keeps the alpha already in the image and replaces its colour, so the fill takes
        // the shape of the stack.
        g.setCompositionMode(QPainter::CompositionMode_SourceIn);
        g.fillRect(m_glow.rect(), Color::withOpacity(Color::devaCream(), 0.9));
    }
    // The radius is in pixels of the half-size image: 1.75 rounds to 2 at a pixel ratio of 1, and
    // 3.5 to 4 at a ratio of 2. The painter above has to be finished before the pixels are changed
    // directly.
    blur(m_glow, std::max(1, qRound(7 * dpr / 2 / 2)));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The glow has no pixel ratio of its own; the target rectangle stretches it back to the view's
    // size. It goes under the stack.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(sz)), m_glow);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(sz)), m_stack);
    painter.restore();
}

void MascotLiveView::paintFrame(QPainter& painter, double e) {
    if (!m_switchFrom) {
        paintMode(painter, m_mode, e);
        return;
    }
    const double p = switchProgress();
    // The outgoing form lies beneath the incoming one. Halfway both have opacity 0.5, which gives
    // 0.75 where they overlap.
    paintFaded(painter, *m_switchFrom, e, 1 - p);
    paintFaded(painter, m_mode, e, p);
}

void MascotLiveView::paintFaded(QPainter& painter, LiveMode mode, double e, double opacity) {
    if (opacity <= 0)
        return;
    // Faded as a whole, so that overlapping parts do not show through.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize px = size() * dpr;
    // This buffer must stay separate from m_stack and m_layer, because paintMode() may call
    // paintGhost(), which fills those while this one is being painted.
    if (m_fade.size() != px) {
        m_fade = QImage(px, QImage::Format_ARGB32_Premultiplied);
        m_fade.setDevicePixelRatio(dpr);
    }
    m_fade.fill(Qt::transparent);
    {
        QPainter layer(&m_fade);
        paintMode(layer, mode, e);
    }
    painter.save();
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(0, 0), m_fade);
    painter.restore();
}

void MascotLiveView::paintMode(QPainter& painter, LiveMode mode, double e) {
    painter.setRenderHint(QPainter::Antialiasing);
    switch (mode) {
    case LiveMode::aura:
        painter.save();
        // The orb is painted at the child's place and by the child's own frame time, not by e, so
        // the picture does not jump when the child takes over.
        painter.translate(m_aura->pos());
        m_aura->paintFrame(painter, m_aura->frameTime());
        painter.restore();
        return;
    case LiveMode::still:
        // Time 0 is used whatever e is, which keeps the pose fixed. A ghost goes through a layer
        // at 0.42, the opacity of the newest copy in the moving ghost.
        if (m_state.ghost()) {
            QImage layer(size() * painter.device()->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(painter.device()->devicePixelRatioF());
            layer.fill(Qt::transparent);
            {
                QPainter l(&layer);
                l.setRenderHint(QPainter::Antialiasing);
                MascotCanvas::paint(l, size(), 0, false, true, false, SceneAct::none());
            }
            painter.save();
            painter.setOpacity(0.42);
            painter.drawImage(QPointF(0, 0), layer);
            painter.restore();
        } else {
            MascotCanvas::paint(painter, size(), 0, false, true, false, SceneAct::none());
        }
        return;
    case LiveMode::frozen:
        MascotCanvas::paint(painter, size(), *m_state.frozenAt(), false, true, true, m_state.act());
        return;
    case LiveMode::ghost:
        paintGhost(painter, e);
        return;
    case LiveMode::moving:
        // The stored pose is reused only if time, walking and act still match. Comparing the times
        // exactly works because paintEvent() passes the frame's own time; any other caller's time
        // gets a freshly computed pose.
        if (m_frame && m_frame->time == e && m_frame->walking == m_state.walking() &&
            m_frame->act == m_state.act())
            MascotCanvas::paintPose(painter, size(), m_frame->pose, e, true);
        else
            MascotCanvas::paint(painter, size(), e, m_state.walking(), true, true, m_state.act());
        return;
    }
}

void MascotLiveView::paintEvent(QPaintEvent*) {
    if (m_mode == LiveMode::aura && !m_switchFrom)
        return; // the aura child paints itself
    QPainter p(this);
    // The tick's time takes precedence over the current clock: a later pose could reach outside
    // the area that updateFigure() marked for repainting.
    paintFrame(p, m_frame ? m_frame->time : m_state.elapsed(Clock::current().now()));
}

CompanionFormButton::CompanionFormButton(bool showsAura, bool reduceMotion, std::function<void()> action,
                                         QWidget* parent)
    : QWidget(parent)
    , m_showsAura(showsAura)
    , m_reduceMotion(reduceMotion)
    , m_action(std::move(action)) {
    setAttribute(Qt::WA_TranslucentBackground);
    const QString tip = showsAura ? QStringLiteral("Zamień w książeczkę") : QStringLiteral("Zamień w aurę");
    setToolTip(tip);
    setAccessibleName(tip);
    setCursor(Qt::PointingHandCursor);
    // The picture shows the form a click leads to, not the current one: a book while the orb is
    // shown, and the reverse.
    if (showsAura) {
        auto* book = new ClosedBookThumbnail(0, this);
        m_picture = book;
    } else {
        m_picture = new AuraCanvas(10.5, reduceMotion, 0, 1, this);
    }
    // Clicks belong to the round button, not to its picture.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CompanionFormButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A start handed over through setStart() is kept; otherwise the first showing sets it, and
    // later showings continue from there.
    if (!m_start.isValid())
        m_start = Clock::current().now();
    if (auto* book = qobject_cast<ClosedBookThumbnail*>(m_picture)) {
        if (m_reduceMotion) {
            book->follow({});
            book->setT(0);
        } else {
            // The start is copied into the function, so the book's clock does not depend on this
            // button's members.
            const QDateTime start = m_start;
            book->follow([start] { return start.msecsTo(Clock::current().now()) / 1000.0; });
        }
    }
}

void CompanionFormButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A 34 × 36 picture in the middle of the 46 × 46 button.
    m_picture->setGeometry((width() - 34) / 2, (height() - 36) / 2, 34, 36);
}

// The radius is half the shorter side. At 46 × 46 the limit is 23² = 529: the point (7, 7) gives
// 512 and counts, while the corner (0, 0) gives 1058 and does not.
bool CompanionFormButton::inCircle(const QPointF& pos) const {
    const double r = std::min(width(), height()) / 2.0;
    const QPointF d = pos - QPointF(width() / 2.0, height() / 2.0);
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void CompanionFormButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && inCircle(event->position())) {
        m_pressed = true;
        event->accept();
        return;
    }
    // Presses in the corners or with other buttons are passed on, so the parent can handle them.
    event->ignore();
}

void CompanionFormButton::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs both press and release inside the circle. Any release clears the flag, so
    // letting go of another button in between cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && inCircle(event->position());
    m_pressed = false;
    if (click && m_action)
        m_action();
}

CompanionFormSwitcher::CompanionFormSwitcher(MascotState& state, std::function<void()> action,
                                             QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_action(std::move(action)) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_state, &MascotState::showsAuraChanged, this, &CompanionFormSwitcher::rebuild);
    connect(&m_state, &MascotState::reduceMotionChanged, this, &CompanionFormSwitcher::rebuild);
    rebuild();
}

// The button takes form and motion setting at construction, so a change of either means a new one.
// The start time has to be read before the old button is deleted, and set before show(), since
// showEvent() fills in a missing start.
void CompanionFormSwitcher::rebuild() {
    // One button across the switch, as far as its picture's time goes.
    const QDateTime start = m_button ? m_button->start() : QDateTime();
    delete m_button;
    m_button = new CompanionFormButton(m_state.showsAura(), m_state.reduceMotion(), m_action, this);
    m_button->setStart(start);
    m_button->setGeometry((width() - 46) / 2, (height() - 46) / 2, 46, 46);
    m_button->show();
}

void CompanionFormSwitcher::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_button)
        m_button->setGeometry((width() - 46) / 2, (height() - 46) / 2, 46, 46);
}
