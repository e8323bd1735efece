/*
 * Places a floating panel beside an anchor window and runs it from show() to hide(). show() sets
 * the level, places the panel, fades it in and starts a follow timer, a hide timer and an
 * outside-press monitor; hide() drops these three and fades out. place() picks the screen, lets
 * the static frame() compute rectangle, side and tail offset, and passes the last two to the view
 * through the shared BubbleLayout. m_follow doubles as the mark that the bubble is meant to be
 * shown.
 */
#include "guidance/DevaBubbleController.h"

#include "guidance/DevaBubble.h"
#include "platform/FloatingPanel.h"
#include "platform/GlobalClickMonitor.h"
#include "platform/ScreenSpace.h"

#include <algorithm>

namespace {

// Edges of a rectangle in bottom-left space, where QRectF's top() is the
// lowest y.
double minX(const QRectF& r) {
    return r.x();
}
double maxX(const QRectF& r) {
    return r.x() + r.width();
}
double minY(const QRectF& r) {
    return r.y();
}
double maxY(const QRectF& r) {
    return r.y() + r.height();
}
double area(const QRectF& a, const QRectF& b) {
    const QRectF overlap = a.intersected(b);
    return overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
}

QRectF clampInto(const QRectF& frame, const QRectF& room) {
    // The inner max covers a frame larger than the room: it then starts at the room's minimum and
    // runs over the far side. In a room from 8 to 1432, a frame 376 wide at x 1200 moves to 1056.
    const double x =
        std::min(std::max(frame.x(), minX(room)), std::max(minX(room), maxX(room) - frame.width()));
    const double y =
        std::min(std::max(frame.y(), minY(room)), std::max(minY(room), maxY(room) - frame.height()));
    return QRectF(QPointF(x, y), frame.size());
}

int anchorLevel(const QWidget* anchor) {
    if (const auto* panel = qobject_cast<const FloatingPanel*>(anchor))
        return panel->level();
    return anchor->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? WindowLevel::floating
                                                                    : WindowLevel::normal;
}

} // namespace

DevaBubbleController::DevaBubbleController(ScreenSpace* screens, Clock* clock, MonitorFactory monitor,
                                           QObject* parent)
    : QObject(parent)
    , m_screens(screens ? *screens : ScreenSpace::system())
    , m_clock(clock ? *clock : Clock::current())
    , m_monitorFactory(monitor ? std::move(monitor) : MonitorFactory(&GlobalClickMonitor::install)) {
    m_layout = new BubbleLayout(this);
    m_panel = makeFloatingPanel(size.toSize());
    m_panel->setWindowTitle(QStringLiteral("Warunki deva"));
    QPointer<DevaBubbleController> self(this);
    auto* bubble = new DevaConditionsBubble(
        m_layout,
        [self] {
            if (self)
                self->hide();
        },
        true);
    m_panel->setContentView(new FirstClickHostingView(bubble));
}

DevaBubbleController::~DevaBubbleController() {
    // The fade's callback uses this and the panel without a QPointer, so it has to stop before the
    // panel is deleted.
    m_fade.reset();
    m_outsideMonitor.reset();
    delete m_panel;
}

bool DevaBubbleController::isVisible() const {
    return m_panel->isVisible();
}

void DevaBubbleController::toggle(QWidget* anchor) {
    if (isVisible())
        hide();
    else
        show(anchor);
}

void DevaBubbleController::show(QWidget* anchor) {
    if (!anchor)
        return;
    m_anchor = anchor;
    // Above the anchor's own level, and above floating even when the anchor is a normal window.
    m_panel->setLevel(std::max(anchorLevel(anchor), WindowLevel::floating) + 1);
    // Placed before it is ordered front, so the panel does not appear at its former spot.
    place(m_screens.frameOf(anchor));

    m_panel->setWindowOpacity(0);
    m_panel->orderFront();
    fadeTo(1, fadeIn, nullptr);

    QPointer<DevaBubbleController> self(this);
    m_follow = m_clock.every(followInterval, [self] {
        if (self)
            self->followCheck();
    });
    // Assigning replaces a timer that is still running, so another show() starts the 45 s anew.
    m_hideTimer = m_clock.after(hideAfter, [self] {
        if (self)
            self->hide();
    });
    if (!m_outsideMonitor)
        m_outsideMonitor = m_monitorFactory([self] {
            if (self)
                self->hide();
        });
}

void DevaBubbleController::hide() {
    // Cleared before the fade starts, because the end of the fade checks m_follow to tell whether
    // a show() came in between.
    m_follow.reset();
    m_hideTimer.reset();
    m_outsideMonitor.reset();
    if (!isVisible())
        return;
    QPointer<DevaBubbleController> self(this);
    fadeTo(0, fadeOut, [self] {
        // A show during the fade keeps the panel.
        if (self && !self->m_follow)
            self->m_panel->hide();
    });
}

void DevaBubbleController::followCheck() {
    if (!m_anchor)
        return; // stays until the timer or an outside press
    if (!m_anchor->isVisible()) {
        hide();
        return;
    }
    const QRectF frame = m_screens.frameOf(m_anchor);
    if (frame != m_lastAnchor)
        place(frame);
}

void DevaBubbleController::place(const QRectF& anchorFrame) {
    m_lastAnchor = anchorFrame;
    const auto visible = screen(anchorFrame, m_screens);
    if (!visible)
        return; // no screen at all: the panel keeps its last place
    const Placement p = frame(anchorFrame, size, *visible);
    m_layout->setEdge(p.edge);
    m_layout->setTailOffset(p.tailOffset);
    m_screens.setFrame(m_panel, p.rect);
    m_panel->update();
}

void DevaBubbleController::fadeTo(double target, double seconds, std::function<void()> done) {
    // Starts from the present opacity, so a hide() during the fade-in goes on without a jump.
    // Progress comes from the clock, not from a count of ticks: fading out from 1 over 0.15 s,
    // 0.05 s gives p = 1/3 and an opacity of 2/3. seconds must be above 0.
    const double from = m_panel->windowOpacity();
    const double start = m_clock.uptime();
    m_fade = m_clock.every(1.0 / 60.0, [this, from, target, seconds, start, done] {
        const double p = std::min((m_clock.uptime() - start) / seconds, 1.0);
        m_panel->setWindowOpacity(from + (target - from) * p);
        if (p < 1)
            return;
        // Taking the timer out of m_fade leaves the member free for a new fade, while the timer
        // object itself stays until done() has returned.
        auto finished = std::move(m_fade);
        if (done)
            done();
    });
}

std::optional<QRectF> DevaBubbleController::screen(const QRectF& rect, const ScreenSpace& screens) {
    const auto& list = screens.screens();
    const QPointF centre = rect.center();
    for (const ScreenSpace::Screen& s : list)
        if (s.frame.contains(centre))
            return s.visibleFrame;
    // No screen holds the centre, so the largest overlap wins. A tie keeps the earlier screen;
    // with no overlap at all that is the first of the list.
    if (!list.empty()) {
        const ScreenSpace::Screen* best = &list.front();
        double bestArea = area(best->frame, rect);
        for (const ScreenSpace::Screen& s : list) {
            const double a = area(s.frame, rect);
            if (a > bestArea) {
                bestArea = a;
                best = &s;
            }
        }
        return best->visibleFrame;
    }
    if (const auto main = screens.mainScreen())
        return main->visibleFrame;
    return std::nullopt;
}

DevaBubbleController::Placement DevaBubbleController::frame(const QRectF& anchor, const QSizeF& size,
                                                            const QRectF& screen) {
    const double W = size.width(), H = size.height();
    const QRectF& S = screen;

    // Only the part of the anchor that can be seen counts.
    QRectF E = anchor.intersected(S);
    // Too little is visible to point at, so a 20 × 20 square stands in. On a screen from 0 to
    // 1440, a centre at x 1500 is held at 1420 and E spans 1410 to 1430.
    if (E.isEmpty() || E.width() < 20 || E.height() < 20) {
        const double cx = std::min(std::max(anchor.center().x(), minX(S) + 20), maxX(S) - 20);
        const double cy = std::min(std::max(anchor.center().y(), minY(S) + 20), maxY(S) - 20);
        E = QRectF(cx - 10, cy - 10, 20, 20);
    }

    // The bubble may cover the anchor's margin: a 100 × 100 anchor is inset by 15 and 12 points, a
    // 300 × 300 one by the limits 30 and 26.
    const double dx = std::min(0.15 * E.width(), 30.0);
    const double dy = std::min(0.12 * E.height(), 26.0);
    const QRectF B = E.adjusted(dx, dy, -dx, -dy);
    const double bMidX = B.center().x(), bMidY = B.center().y();

    struct Candidate {
        QRectF rect;
        BubbleEdge edge;
    };
    // In order of preference, since the first that fits is taken. Each reaches 4 points into B.
    const Candidate candidates[4] = {
        {QRectF(bMidX - W / 2, maxY(B) - 4, W, H), BubbleEdge::bottom},    // above
        {QRectF(minX(B) - W + 4, bMidY - H / 2, W, H), BubbleEdge::right}, // left
        {QRectF(maxX(B) - 4, bMidY - H / 2, W, H), BubbleEdge::left},      // right
        {QRectF(bMidX - W / 2, minY(B) - H + 4, W, H), BubbleEdge::top},   // below
    };
    const QRectF R = S.adjusted(8, 8, -8, -8);

    // Each candidate is tested on its own side only; the clamp pulls it in.
    auto fits = [&R](const Candidate& c) {
        switch (c.edge) {
        case BubbleEdge::bottom:
            return maxY(c.rect) <= maxY(R);
        case BubbleEdge::right:
            return minX(c.rect) >= minX(R);
        case BubbleEdge::left:
            return maxX(c.rect) <= maxX(R);
        case BubbleEdge::top:
            return minY(c.rect) >= minY(R);
        }
        return false;
    };

    const Candidate* chosen = nullptr;
    for (const Candidate& c : candidates)
        if (fits(c)) {
            chosen = &c;
            break;
        }
    // Nothing fits: take the candidate that, once clamped, covers the least of E, on a tie the
    // earlier one.
    if (!chosen) {
        double least = 0;
        for (const Candidate& c : candidates) {
            const double a = area(clampInto(c.rect, R), E);
            if (!chosen || a < least) {
                chosen = &c;
                least = a;
            }
        }
    }

    Placement result;
    result.rect = clampInto(chosen->rect, R);
    result.edge = chosen->edge;
    // The tail aims at the middle of B even when the clamp moved the panel: pushed 50 points to
    // the left, it gets the offset 50. The limits of 140 and 137 keep the tail's middle 30 points
    // from the card's corners.
    const double halfW = card.width() / 2 - 30, halfH = card.height() / 2 - 30;
    if (result.edge == BubbleEdge::bottom || result.edge == BubbleEdge::top)
        result.tailOffset = std::clamp(bMidX - result.rect.center().x(), -halfW, halfW);
    else
        // The view's y axis points down.
        result.tailOffset = std::clamp(result.rect.center().y() - bMidY, -halfH, halfH);
    return result;
}
