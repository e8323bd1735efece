/*
 * Builds a floating panel and its two child panels, wires the click layer's callbacks to them, and
 * decides where they stand as screens, form and visibility change. The constructor only assembles
 * the parts; enter(), show() and hide() control visibility. Placement runs through rules that
 * return an empty optional when they find no usable place, and the callers then either try the
 * next rule or set m_placementPending, which screensChanged() resolves. The ghost flag in m_state
 * selects the child panel and the placement rule, so it has to be current before either attach
 * method runs.
 */
#include "companion/BookController.h"

#include "companion/BookHitView.h"
#include "companion/MascotState.h"
#include "platform/ChildWindows.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/ReduceMotion.h"
#include "platform/ScreenSpace.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString kBookX = QStringLiteral("bookX");
const QString kBookY = QStringLiteral("bookY");
const QString kGhostMode = QStringLiteral("ghostMode");

QSize pointSize(QSizeF s) {
    return s.toSize();
}

// Covers both an absent factory and a factory that returns null, so the layout and the hosting
// views always receive a widget.
QWidget* orPlaceholder(QWidget* view) {
    return view ? view : new QWidget;
}

} // namespace

// The environment objects are kept as references, so any passed in must outlive the controller.
BookController::BookController(Action onClick, Action onDoubleClick, std::function<QMenu*()> menu,
                               Parts parts, Environment env, QObject* parent)
    : QObject(parent)
    , m_screens(env.screens ? *env.screens : ScreenSpace::system())
    , m_defaults(env.defaults ? *env.defaults : Defaults::standard())
    , m_clock(env.clock ? *env.clock : Clock::current())
    , m_motion(env.motion ? *env.motion : ReduceMotionSetting::system()) {
    m_state = new MascotState(this);
    // The companion panel is made before its children, so that raising panels
    // of one level in creation order keeps the children above it.
    m_panel = makeFloatingPanel(pointSize(size));
    m_panel->setWindowTitle(QStringLiteral("Książeczka ORVO"));
    m_panel->setAccessibleName(
        QStringLiteral("Towarzysz ORVO. Kliknij, aby pokazać warunki deva. Kliknij dwa razy, aby przywrócić "
                       "interfejs lub otworzyć czat."));
    m_children = new ChildWindows(m_panel);
    m_lightPanel = makeFloatingPanel(pointSize(lightSize));
    m_formPanel = makeFloatingPanel(pointSize(formSize));

    auto* container = new QWidget;
    container->resize(pointSize(size));
    auto* stack = new QGridLayout(container);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(orPlaceholder(parts.content ? parts.content(*m_state) : nullptr), 0, 0);
    m_hit = new BookHitView(nullptr, &m_clock);
    m_hit->setToolTip(QStringLiteral(
        "Kliknij, aby pokazać chmurkę. Kliknij dwa razy, aby przywrócić interfejs lub otworzyć czat."));
    stack->addWidget(m_hit, 0, 0);
    // Content and click layer share grid cell (0, 0); the layer has to be on top to receive the
    // mouse.
    m_hit->raise();
    m_panel->setContentView(container);

    // The callbacks below are stored in views and handed to factories, so they may be called after
    // the controller is gone; the QPointer then turns them into no-ops.
    QPointer<BookController> self(this);
    m_hit->onClick = std::move(onClick);
    m_hit->onDoubleClick = std::move(onDoubleClick);
    m_hit->menuProvider = std::move(menu);
    // Without this, the next walk tick would pull the panel back onto its path during the drag.
    m_hit->onDragStart = [self] {
        if (self)
            self->stopEntrance();
    };
    m_hit->onMoved = [self] {
        if (!self)
            return;
        // A dragged ghost only takes its strip along. Its place is not stored, so the saved one
        // stays that of the normal form.
        if (self->m_state->ghost())
            self->attachLight();
        else
            self->savePosition();
    };

    Action light = [self] {
        if (self && self->onLightOn)
            self->onLightOn();
    };
    Action minimize = [self] {
        if (self)
            self->hide();
    };
    Action quit = [] { QCoreApplication::quit(); };
    m_lightPanel->setContentView(new FirstClickHostingView(
        orPlaceholder(parts.lightStrip ? parts.lightStrip(light, minimize, quit) : nullptr)));

    m_formPanel->setWindowTitle(QStringLiteral("Zmień formę towarzysza ORVO"));
    Action switchForm = [self] {
        // During the scene the form button does nothing.
        if (self && self->m_hit->enabled)
            self->toggleForm();
    };
    m_formPanel->setContentView(new FirstClickHostingView(
        orPlaceholder(parts.formButton ? parts.formButton(*m_state, switchForm) : nullptr)));

    m_state->setGhost(m_defaults.boolValue(kGhostMode, false));
    // Applied once by hand, since the signal connected below only reports later changes.
    applyReduceMotion();

    connect(&m_motion, &ReduceMotionSetting::changed, this, &BookController::applyReduceMotion);
    connect(&m_screens, &ScreenSpace::changed, this, &BookController::screensChanged);
}

BookController::~BookController() {
    // The timer goes first because its callback uses this and moves m_panel.
    m_entranceTimer.reset();
    delete m_formPanel;
    delete m_lightPanel;
    delete m_panel;
}

void BookController::applyReduceMotion() {
    // A forced value stays on whatever the desktop says.
    m_state->setReduceMotion(ReduceMotionSetting::forced() || m_motion.desktopReducesMotion());
}

QPointF BookController::origin() const {
    return m_screens.originOf(m_panel);
}

void BookController::moveTo(const QPointF& origin) {
    m_screens.setOrigin(m_panel, origin);
}

// Position rules.

std::optional<QPointF> BookController::defaultOrigin() const {
    const auto screen = m_screens.mainOrFirst();
    if (!screen)
        return std::nullopt;
    const QRectF& v = screen->visibleFrame;
    // With a visible frame of 1920 x 1040 at (0, 0) this gives (1698, 40).
    return QPointF(v.x() + v.width() - size.width() - 40, v.y() + 40);
}

bool BookController::isOnScreen(const QPointF& origin) const {
    // Only the inner 102 x 158 points count, so a sliver at the edge is not enough. On a screen
    // starting at x = 0, an origin at x = -142 puts the core's right edge at 0, which does not
    // intersect.
    const QRectF core = QRectF(origin, size).adjusted(40, 40, -40, -40);
    return std::any_of(m_screens.screens().begin(), m_screens.screens().end(),
                       [&core](const ScreenSpace::Screen& s) { return s.visibleFrame.intersects(core); });
}

std::optional<QPointF> BookController::savedOrigin() const {
    // savePosition() writes both keys together, so testing one is enough.
    if (!m_defaults.contains(kBookX))
        return std::nullopt;
    const QPointF origin(m_defaults.number(kBookX).value_or(0), m_defaults.number(kBookY).value_or(0));
    if (!isOnScreen(origin))
        return std::nullopt;
    return origin;
}

std::optional<QPointF> BookController::ghostOrigin() const {
    // The ghost docks on the screen the panel is on now, and uses the main one only if there is
    // none.
    auto screen = m_screens.screenOf(m_screens.frameOf(m_panel));
    if (!screen)
        screen = m_screens.mainOrFirst();
    if (!screen)
        return std::nullopt;
    const QRectF& v = screen->visibleFrame;
    // Docked at the right edge and centred vertically: a 1920 x 1040 frame at (0, 0) gives (1732,
    // 401).
    return QPointF(v.x() + v.width() - size.width() - 6, v.center().y() - size.height() / 2);
}

void BookController::savePosition() {
    const QPointF o = origin();
    m_defaults.setValue(kBookX, o.x());
    m_defaults.setValue(kBookY, o.y());
}

void BookController::keepOnScreen() {
    // A ghost is docked again on every call, even if it was dragged elsewhere; the normal form
    // moves only when it is off screen.
    if (m_state->ghost()) {
        if (const auto ghost = ghostOrigin())
            moveTo(*ghost);
        else
            m_placementPending = true;
        attachLight();
        return;
    }
    if (isOnScreen(origin()))
        return;
    if (const auto home = defaultOrigin()) {
        moveTo(*home);
        savePosition();
    } else {
        m_placementPending = true;
    }
}

void BookController::placeHome() {
    std::optional<QPointF> home;
    if (m_state->ghost())
        home = ghostOrigin();
    else if (!(home = savedOrigin()))
        home = defaultOrigin();
    if (home)
        moveTo(*home);
    else
        m_placementPending = true;
}

void BookController::screensChanged() {
    if (m_placementPending && !m_screens.isEmpty()) {
        // The last rule had no screen to work with; the saved place may be
        // valid again, so go home instead of to the default spot.
        m_placementPending = false;
        // The flag is cleared before this call because placeHome() sets it again if it still finds
        // no place.
        placeHome();
        if (m_state->ghost())
            attachLight();
        else
            attachFormButton();
        return;
    }
    keepOnScreen();
}

// Walk-in.

double BookController::walkDuration(double distance) {
    // 260 points a second within limits: 520 points take 2 s, while 228 points would take 0.88 s
    // and are raised to 1.2 s.
    return std::clamp(std::abs(distance) / 260.0, 1.2, 2.6);
}

void BookController::enter() {
    if (m_state->ghost()) {
        if (const auto ghost = ghostOrigin())
            moveTo(*ghost);
        else
            m_placementPending = true;
        m_panel->orderFront();
        attachLight();
        return;
    }
    std::optional<QPointF> target = savedOrigin();
    if (!target)
        target = defaultOrigin();
    if (!target || m_state->reduceMotion() || qEnvironmentVariableIsSet("ORVO_NO_ENTRANCE")) {
        if (target)
            moveTo(*target);
        else
            m_placementPending = true; // no screen: keep the last place
        m_panel->orderFront();
        attachFormButton();
        return;
    }

    // Finds the screen whose right edge the walk starts from. The probe can miss: a saved x of -50
    // on a screen starting at 0 passes isOnScreen(), yet probes -40, hence the fallback below.
    const QPointF probe = *target + QPointF(10, 10);
    std::optional<ScreenSpace::Screen> screen;
    for (const ScreenSpace::Screen& s : m_screens.screens())
        if (s.frame.contains(probe)) {
            screen = s;
            break;
        }
    if (!screen)
        screen = m_screens.mainOrFirst();
    const double startX = screen->visibleFrame.x() + screen->visibleFrame.width() + 6;
    const double targetX = target->x();
    const double y = target->y();

    stopEntrance();
    moveTo(QPointF(startX, y));
    // Shown only after the move, so it does not appear at its old place first, and before
    // attachFormButton(), which ignores a hidden panel.
    m_panel->orderFront();
    attachFormButton();
    m_state->setWalking(true);
    const double startedAt = m_clock.uptime();
    const double duration = walkDuration(startX - targetX);

    m_entranceTimer = m_clock.every(1.0 / 60.0, [this, startedAt, duration, startX, targetX, y] {
        // Progress follows elapsed time, not the number of ticks, so a late tick jumps ahead and
        // the walk keeps its length.
        const double p = std::min((m_clock.uptime() - startedAt) / duration, 1.0);
        // Fast start, slow finish: at p = 0.5 about 78% of the distance is covered.
        const double eased = 1 - std::pow(1 - p, 2.2);
        moveTo(QPointF(startX + (targetX - startX) * eased, y));
        if (p >= 1) {
            // Keep the timer alive until this tick returns.
            auto finished = std::move(m_entranceTimer);
            // m_entranceTimer is already null here, so isWalking() and the state's flag end in the
            // same tick.
            m_state->setWalking(false);
        }
    });
}

void BookController::stopEntrance() {
    // Leaves the panel wherever the walk had brought it; with no walk running the reset does
    // nothing.
    m_entranceTimer.reset();
    m_state->setWalking(false);
}

void BookController::show() {
    m_panel->orderFront();
    keepOnScreen();
    // Returns at once for a ghost, whose strip keepOnScreen() has already attached.
    attachFormButton();
}

void BookController::detach(FloatingPanel* child) {
    m_children->remove(child);
    child->hide();
}

void BookController::hide() {
    // Keeps a click that is still waiting from acting once the panel is hidden.
    m_hit->cancelPendingClick();
    stopEntrance();
    detach(m_formPanel);
    detach(m_lightPanel);
    m_panel->hide();
}

// Child panels.

void BookController::attachFormButton() {
    if (m_state->ghost() || !m_panel->isVisible())
        return;
    const QRectF frame = m_screens.frameOf(m_panel);
    // For a panel at (1698, 40) the button goes to (1764, 225), its top 3 points below the
    // panel's.
    m_screens.setOrigin(m_formPanel,
                        QPointF(frame.center().x() - formSize.width() / 2, frame.y() + frame.height() - 53));
    // Added again when attached already: it takes its new offset.
    m_children->add(m_formPanel);
    m_formPanel->orderFront();
}

void BookController::attachLight() {
    if (!m_state->ghost() || !m_panel->isVisible())
        return;
    const QRectF frame = m_screens.frameOf(m_panel);
    // The strip is 34 points high and starts 20 below the panel, so they overlap by 14.
    m_screens.setOrigin(m_lightPanel, QPointF(frame.center().x() - lightSize.width() / 2, frame.y() - 20));
    m_children->add(m_lightPanel);
    m_lightPanel->orderFront();
}

// Forms.

void BookController::setGhost(bool on) {
    // Set before the attach calls, which check this flag and return when it does not match their
    // form.
    m_state->setGhost(on);
    m_defaults.setValue(kGhostMode, on);
    if (on) {
        if (const auto ghost = ghostOrigin())
            moveTo(*ghost);
        else
            m_placementPending = true;
        attachLight();
        detach(m_formPanel);
    } else {
        detach(m_lightPanel);
        attachFormButton();
    }
}

void BookController::toggleForm() {
    m_hit->cancelPendingClick();
    // The start time is set before the flag flips, so anything reacting to the flip finds the new
    // start.
    m_state->setStart(m_clock.now());
    // The live view animates the change over 0.25 s unless motion is reduced.
    m_state->setShowsAura(!m_state->showsAura());
}
