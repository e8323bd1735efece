/*
 * Keeps a list of screens with y growing upwards and converts rectangles, points and window
 * positions to and from Qt's space. All conversions reflect around m_flip, which is recomputed
 * from the main screen whenever a list with screens is set or read. The system instance rereads
 * the list on Qt's screen signals. They are hooked up only at construction, so system() should
 * first be called once the application object exists.
 */
#include "platform/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

ScreenSpace& ScreenSpace::system() {
    static ScreenSpace* space = new ScreenSpace(SystemTag{});
    return *space;
}

ScreenSpace::ScreenSpace(std::vector<Screen> screens, int mainIndex, QObject* parent)
    : QObject(parent) {
    setScreens(std::move(screens), mainIndex);
}

ScreenSpace::ScreenSpace(SystemTag) {
    readSystemScreens();
    watchSystemScreens();
}

ScreenSpace::~ScreenSpace() = default;

void ScreenSpace::setScreens(std::vector<Screen> screens, int mainIndex) {
    m_screens = std::move(screens);
    // An index outside the list falls back to 0, so m_main is a valid index whenever the list is
    // not empty.
    m_main = (mainIndex >= 0 && mainIndex < int(m_screens.size())) ? mainIndex : 0;
    if (!m_screens.empty()) {
        const QRectF& main = m_screens[m_main].frame;
        m_flip = main.y() + main.height();
    }
    emit changed();
}

void ScreenSpace::readSystemScreens() {
    const QList<QScreen*> list = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<Screen> qtScreens;
    int main = 0;
    for (int i = 0; i < list.size(); ++i) {
        qtScreens.push_back({QRectF(list[i]->geometry()), QRectF(list[i]->availableGeometry())});
        if (list[i] == primary)
            main = i;
    }
    m_main = main;
    // The flip must be set before the loop below, since fromQt() reads it. A 1920x1080 main screen
    // at 0,0 gives 1080; a neighbour 1024 high at Qt y 0 then gets y 56.
    if (!qtScreens.empty()) {
        const QRectF& g = qtScreens[main].frame;
        m_flip = g.y() + g.height();
    }
    m_screens.clear();
    for (const Screen& s : qtScreens)
        m_screens.push_back({fromQt(s.frame), fromQt(s.visibleFrame)});
}

void ScreenSpace::watchSystemScreens() {
    auto reread = [this] {
        readSystemScreens();
        emit changed();
    };
    auto watch = [this, reread](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, reread);
        connect(screen, &QScreen::availableGeometryChanged, this, reread);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    auto* app = qGuiApp;
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [watch, reread](QScreen* screen) {
        watch(screen);
        reread();
    });
    // A removed screen is still in the list while this signal runs.
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen* gone) {
        // The departing screen's signals are cut first so they cannot start another reread; the
        // queued read runs from the event loop, after the list has dropped that screen.
        disconnect(gone, nullptr, this, nullptr);
        QMetaObject::invokeMethod(
            this,
            [this] {
                readSystemScreens();
                emit changed();
            },
            Qt::QueuedConnection);
    });
    connect(app, &QGuiApplication::primaryScreenChanged, this, reread);
}

std::optional<ScreenSpace::Screen> ScreenSpace::mainScreen() const {
    if (m_screens.empty())
        return std::nullopt;
    return m_screens[m_main];
}

std::optional<ScreenSpace::Screen> ScreenSpace::firstScreen() const {
    if (m_screens.empty())
        return std::nullopt;
    return m_screens.front();
}

std::optional<ScreenSpace::Screen> ScreenSpace::mainOrFirst() const {
    if (auto main = mainScreen())
        return main;
    return firstScreen();
}

std::optional<ScreenSpace::Screen> ScreenSpace::screenOf(const QRectF& rect) const {
    std::optional<Screen> best;
    double bestArea = 0;
    for (const Screen& s : m_screens) {
        const QRectF overlap = s.frame.intersected(rect);
        const double area = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
        // Strictly greater, so a tie keeps the earlier screen and no overlap leaves none. A
        // rectangle 100 high with 100 of its width on one screen and 200 on another compares 10000
        // with 20000.
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best;
}

QRectF ScreenSpace::fromQt(const QRectF& r) const {
    // Qt's y is the top edge and the result's y the bottom one, hence the height. With m_flip 1080
    // and height 200, y 100 becomes 780, and 780 becomes 100 again.
    return QRectF(r.x(), m_flip - (r.y() + r.height()), r.width(), r.height());
}

QRectF ScreenSpace::toQt(const QRectF& r) const {
    // The same reflection both ways.
    return fromQt(r);
}

QPointF ScreenSpace::pointFromQt(const QPointF& p) const {
    return QPointF(p.x(), m_flip - p.y());
}

QPointF ScreenSpace::pointToQt(const QPointF& p) const {
    return pointFromQt(p);
}

QRectF ScreenSpace::frameOf(const QWidget* window) const {
    return fromQt(QRectF(window->geometry()));
}

QPointF ScreenSpace::originOf(const QWidget* window) const {
    // QRectF's top is its smallest y, which here is the lower edge, so topLeft() is the
    // bottom-left corner.
    return frameOf(window).topLeft();
}

void ScreenSpace::setOrigin(QWidget* window, const QPointF& origin) const {
    // The window's current height enters here, because origin is the bottom edge while move()
    // takes the top: m_flip 1080, origin y 100 and height 200 move it to 780.
    const QRectF qt = toQt(QRectF(origin, QSizeF(window->size())));
    window->move(int(std::lround(qt.x())), int(std::lround(qt.y())));
}

void ScreenSpace::setFrame(QWidget* window, const QRectF& frame) const {
    const QRectF qt = toQt(frame);
    window->setGeometry(int(std::lround(qt.x())), int(std::lround(qt.y())), int(std::lround(qt.width())),
                        int(std::lround(qt.height())));
}
