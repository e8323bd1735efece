/*
 * Paints the opening's animated widgets from clock uptime rather than from counted frames, so a
 * late tick skips ahead instead of slowing the motion. The sea view turns the shared OpeningState
 * into one picture per moment, and both its painting and the area it repaints come from that same
 * picture. The aura view passes presses on the orb to the callbacks it was given and runs a timer
 * while its light changes. The wave view remembers how old the oldest visible frame may be, so
 * that an update covers whatever has moved since then.
 */
#include "scenes/OpeningViews.h"

#include "platform/FloatingPanel.h"

#include "companion/Aura.h"
#include "kit/Palette.h"
#include "kit/WaveDrawings.h"
#include "kit/WaveStyle.h"
#include "scenes/OpeningStage.h"
#include "scenes/StreetScene.h"

#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

constexpr double frameInterval = 1.0 / 60.0;

// What the sea view draws at a moment: the arguments of drawSea and drawStreet.
struct SeaPicture {
    bool sea = false;
    // tau and t are the same number unless motion is reduced; then they are held at different
    // values, 3.8 and 0.
    double tau = 0, t = 0, recede = 0;
    std::optional<double> ride;
    bool rider = true;
    bool street = false;
    StreetKind kind;
    double s = 0;
    bool auraPlaced = false;
};

// Depends on nothing but the state and the time, so paintedBounds and paintFrame agree when given
// the same moment. With the opening started at 100, uptime 103.5 gives tau and t of 3.5.
SeaPicture pictureAt(const OpeningState& state, double now) {
    const bool still = state.reduceMotion();
    SeaPicture p;
    // The still picture is taken at 3.8 s, past SeaFrame::askAt (2.8), so the rider has already
    // landed in it.
    p.tau = still ? 3.8 : now - state.start();
    p.t = still ? 0 : p.tau;
    const StageMode mode = state.mode();
    const double since = now - mode.since;
    switch (mode.kind) {
    case StageMode::Kind::sea:
        p.sea = true;
        break;
    case StageMode::Kind::seaRide:
        p.sea = true;
        // Not held still by reduced motion: riding off runs on the clock either way, which is why
        // moves() names this kind.
        p.ride = since;
        break;
    case StageMode::Kind::away:
        // With reduced motion 99 s stands for a departure long over: recede below is then 1 and
        // the sea is fully withdrawn.
        p.s = still ? 99 : since;
        if (mode.fromHover) {
            p.sea = true;
            // The sea withdraws evenly within 0.9 s: after 0.45 s recede is 0.5.
            p.recede = std::min(p.s / 0.9, 1.0);
            p.rider = false;
        }
        p.street = true;
        p.kind = StreetKind::away(mode.fromHover);
        p.auraPlaced = state.auraPlaced();
        break;
    case StageMode::Kind::back:
        p.street = true;
        p.kind = StreetKind::back();
        p.s = still ? StreetGeo::backPeak : since;
        // Set whatever the state says, unlike in the away case, so the street does not draw the
        // thrown aura on the way back.
        p.auraPlaced = true;
        break;
    case StageMode::Kind::streetRide:
        p.street = true;
        p.kind = StreetKind::ride();
        p.s = since;
        p.auraPlaced = true;
        break;
    }
    return p;
}

} // namespace

// The sea.

SeaView::SeaView(OpeningState& state, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_clock(clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_state, &OpeningState::changed, this, [this] {
        // A new picture: the whole view once, then the painted band.
        m_lastBounds = rect();
        // With reduced motion there may be no tick to follow, and then this request alone brings
        // the new picture to the screen.
        update();
        updateTicking();
    });
}

SeaView::~SeaView() = default;

// Both rides count even with reduced motion, because pictureAt takes their seconds from the clock.
bool SeaView::moves() const {
    return !m_state.reduceMotion() || m_state.mode().kind == StageMode::Kind::seaRide ||
           m_state.mode().kind == StageMode::Kind::streetRide;
}

// Must run after each change of m_shown or of the state. A timer that is already running is kept,
// so repeated calls do not disturb its rhythm.
void SeaView::updateTicking() {
    if (!(m_shown && moves()))
        m_ticks.reset();
    else if (!m_ticks)
        m_ticks = m_clock.every(frameInterval, [this] { tick(); });
}

// A band from x 100 to 200 followed by one from 110 to 210 repaints 100 to 210, and 2 more on each
// side.
void SeaView::tick() {
    const QRectF now = paintedBounds(m_clock.uptime());
    // Where the last frame painted must be cleared as well.
    update((now | m_lastBounds).toAlignedRect().adjusted(-2, -2, 2, 2));
    m_lastBounds = now;
}

void SeaView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_shown = true;
    // The first tick after showing repaints the whole view, as nothing is assumed about what was
    // left from before.
    m_lastBounds = rect();
    updateTicking();
}

// A hidden view costs no ticks. The picture comes from the clock, so it returns at the current
// moment and not where it stopped.
void SeaView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_shown = false;
    updateTicking();
}

// Has to take the same branches as paintFrame, or parts would be painted outside the area that
// gets cleared. The empty box adds nothing to a union.
QRectF SeaView::paintedBounds(double now) const {
    const SeaPicture p = pictureAt(m_state, now);
    const QSizeF size = this->size();
    QRectF box;
    if (p.sea)
        box |= seaBounds(size, p.tau, p.t, p.recede, p.ride, p.rider);
    if (p.street)
        box |= streetBounds(size, p.kind, p.s, p.t, p.auraPlaced);
    return box;
}

void SeaView::paintFrame(QPainter& painter, double now) const {
    const SeaPicture p = pictureAt(m_state, now);
    const QSizeF size = this->size();
    // The sea goes first, so that when both are drawn, as in leaving from the hover, the street
    // lies on top.
    if (p.sea)
        drawSea(painter, size, p.tau, p.t, p.recede, p.ride, p.rider);
    if (p.street)
        drawStreet(painter, size, p.t, p.kind, p.s, p.auraPlaced);
}

void SeaView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFrame(painter, m_clock.uptime());
}

// The aura.

namespace {

// The parent owns the button, so the view's plain pointers to it need no delete.
PillButton* auraControl(const QString& symbol, const QString& tip, std::function<void()> action,
                        QWidget* parent) {
    PillButton::Look look = PillButton::circleLook(symbol, 10);
    look.font = WaveStyle::textFont(10, QFont::Bold);
    look.textColor = Color::oceanInk();
    look.fill = [] {
        QColor c = Color::devaCream();
        c.setAlphaF(0.95f);
        return c;
    }();
    look.stroke = [] {
        QColor c = Color::oceanAccent();
        c.setAlphaF(0.5f);
        return c;
    }();
    look.strokeWidth = 1;
    look.frame = QSizeF(22, 22);
    auto* b = new PillButton(QString(), look, parent);
    b->setAction(std::move(action));
    b->setToolTip(tip);
    b->resize(22, 22);
    return b;
}

constexpr double hoverSeconds = 0.15;

} // namespace

AuraView::AuraView(OpeningState& state, Clock& clock, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_clock(clock)
    , m_actions(std::move(actions))
    , m_orb(new AuraCanvas(34, state.reduceMotion(), 8, 4, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // The view itself tells a click from a drag.
    m_orb->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_minimize = auraControl(
        QStringLiteral("minus"), QStringLiteral("Schowaj aurę (wróci po kliknięciu ikony w zasobniku)"),
        [this] {
            // Calling an empty std::function throws, so each action is tested before use.
            if (m_actions.minimize)
                m_actions.minimize();
        },
        this);
    m_quit = auraControl(
        QStringLiteral("xmark"), QStringLiteral("Zakończ Orvolane"),
        [this] {
            if (m_actions.quit)
                m_actions.quit();
        },
        this);
    // setGraphicsEffect gives the effect to its button; the member just points at it for
    // applyLight.
    m_minimizeFade = new QGraphicsOpacityEffect(m_minimize);
    m_minimize->setGraphicsEffect(m_minimizeFade);
    m_quitFade = new QGraphicsOpacityEffect(m_quit);
    m_quit->setGraphicsEffect(m_quitFade);
    connect(&m_state, &OpeningState::changed, this,
            [this] { m_orb->setReduceMotion(m_state.reduceMotion()); });
    // resizeEvent places the orb and both buttons, so they have to exist by now.
    resize(size);
    applyLight();
}

AuraView::~AuraView() = default;

QString AuraView::orbTip() {
    return QStringLiteral("Kliknij: ludzik wróci i zapyta jeszcze raz. Przeciągnij: przenieś aurę.");
}

// `size` is the class constant here, hiding QWidget::size(), so the centre is (75, 75). A point at
// (109, 109) is about 48.1 away and hits; (110, 110) is about 49.5 away and misses.
bool AuraView::onOrb(QPointF location) {
    const QPointF d = location - QPointF(size.width() / 2.0, size.height() / 2.0);
    return std::hypot(d.x(), d.y()) <= hitRadius;
}

void AuraView::resizeEvent(QResizeEvent*) {
    m_orb->setGeometry(rect());
    // The row of buttons: 6 points from the top and the trailing edge, 6 apart.
    m_quit->move(width() - 6 - 22, 6);
    // In a view 150 wide the quit button stands at x 122 and this one at 94.
    m_minimize->move(width() - 6 - 22 - 6 - 22, 6);
}

bool AuraView::event(QEvent* event) {
    switch (event->type()) {
    // One visit of the pointer can arrive as both a hover and an enter event; setHover drops the
    // repeat.
    case QEvent::HoverEnter:
    case QEvent::Enter:
        setHover(true);
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHover(false);
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        if (onOrb(help->pos()))
            QToolTip::showText(help->globalPos(), orbTip(), this);
        else
            QToolTip::hideText();
        // Handled here for the whole square, so QWidget does not show a tip of its own outside the
        // orb.
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void AuraView::setHover(bool on) {
    if (on == m_hover)
        return;
    m_hover = on;
    // Starts from the light reached so far, so turning back halfway does not jump: leaving at 0.6
    // falls from 0.6 to 0, again over the full time.
    m_lightFrom = m_light;
    m_lightSince = m_clock.uptime();
    // A timer still running from the last change is kept; it reads the new start values at its
    // next step.
    if (!m_lightTicks)
        m_lightTicks = m_clock.every(frameInterval, [this] { stepLight(); });
}

// After 0.075 s p is 0.5 and e is 0.75, so a light rising from 0 stands at 0.75 and the orb's
// radius at 37.
void AuraView::stepLight() {
    const double target = m_hover ? 1.0 : 0.0;
    const double p = std::min((m_clock.uptime() - m_lightSince) / hoverSeconds, 1.0);
    // Ease out: fast at first, settling at the end.
    const double e = 1 - (1 - p) * (1 - p);
    m_light = m_lightFrom + (target - m_lightFrom) * e;
    applyLight();
    // At p = 1 a falling light lands on exactly 0, which applyLight needs to hide the buttons.
    if (p >= 1)
        m_lightTicks.reset();
}

void AuraView::applyLight() {
    m_orb->setRadius(34 + 4 * m_light);
    m_minimizeFade->setOpacity(m_light);
    m_quitFade->setOpacity(m_light);
    // Gone buttons take no clicks.
    m_minimize->setVisible(m_light > 0);
    m_quit->setVisible(m_light > 0);
}

QPointF AuraView::viewPoint(QMouseEvent* event) const {
    // From the pointer on the screen and where the panel stands now, so a
    // panel that moves under the pointer keeps following it exactly.
    return event->globalPosition() - QPointF(window()->geometry().topLeft()) -
           QPointF(mapTo(window(), QPoint()));
}

void AuraView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !onOrb(event->position())) {
        // An ignored press goes on to the parent widget.
        event->ignore();
        return;
    }
    m_pressing = true;
    // The press itself is reported as the first point of the gesture; the answer does not matter
    // until the release.
    if (m_actions.drag)
        m_actions.drag(false, viewPoint(event));
}

void AuraView::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking also delivers moves with no button held, and those are not a drag.
    if (!m_pressing)
        return;
    if (m_actions.drag)
        m_actions.drag(false, viewPoint(event));
}

void AuraView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressing || event->button() != Qt::LeftButton)
        return;
    m_pressing = false;
    // Just this last answer decides between drag and tap. Without a drag callback a release after
    // a press on the orb is a tap.
    const bool moved = m_actions.drag ? m_actions.drag(true, viewPoint(event)) : false;
    if (!moved && m_actions.tap)
        m_actions.tap();
}

// The wave morph.

WaveMorphView::WaveMorphView(double start, const QRectF& target, double duration, Clock& clock,
                             QWidget* parent)
    : AnimatedCanvas(60, parent)
    , m_start(start)
    , m_target(target)
    , m_duration(duration)
    , m_clock(clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    follow([this] { return m_clock.uptime(); });
}

// Limited to 1 but not to 0: before the start it is negative, and the callers raise it to 0. A
// duration of 0 counts as finished. With start 10 and duration 2, uptime 10.5 gives 0.25.
double WaveMorphView::progressAt(double now) const {
    const double e = now - m_start;
    return m_duration > 0 ? std::min(e / m_duration, 1.0) : 1.0;
}

void WaveMorphView::paintFrame(QPainter& painter, double now) const {
    // The elapsed time runs on after progress has stopped at 1, which keeps the ripples going.
    drawWaveMorph(painter, std::max(progressAt(now), 0.0), now - m_start, m_target);
}

void WaveMorphView::paintEvent(QPaintEvent* event) {
    const double now = frameTime(m_clock.uptime());
    QPainter painter(this);
    paintFrame(painter, now);
    // Once what was asked is painted, nothing older shows: a part painted
    // on its own (an expose) leaves older frames around it.
    const QRegion painted = event->region();
    if ((QRegion(rect()) - painted).isEmpty() ||
        (!std::isnan(m_shownSince) && (m_asked - painted).isEmpty())) {
        // Two cases lead here: the whole view was painted, or it had been before and this paint
        // covers all that was asked since. Otherwise the older time stays and the next request
        // reaches back to it.
        m_shownSince = now;
        m_asked = QRegion();
    }
}

void WaveMorphView::resizeEvent(QResizeEvent* event) {
    AnimatedCanvas::resizeEvent(event);
    // NaN makes updateFrame ask for the whole view until a paint has covered it.
    m_shownSince = std::numeric_limits<double>::quiet_NaN();
}

void WaveMorphView::updateFrame() {
    // A frame may be painted a little later than asked: what moves until the
    // tick after next counts too.
    const double now = frameTime(m_clock.uptime());
    // k0 can be NaN while no full frame has been painted; the isnan test below settles that case
    // before k0 matters.
    const double k0 = std::max(progressAt(m_shownSince), 0.0), k1 = std::max(progressAt(now + 2.0 / 60), 0.0);
    // The first frame and the one that finishes growing repaint everything.
    if (std::isnan(m_shownSince) || (k0 < 1 && k1 >= 1))
        m_asked = rect();
    else
        m_asked += WaveMorph::movingArea(k0, k1, m_target) & rect();
    // m_asked gathers the requests until paintEvent clears it, so a frame that was not painted
    // loses no area.
    FloatingPanel::updateFrame(this, m_asked);
}
