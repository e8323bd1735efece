#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

class QWidget;

// The screens in the space the placement rules are written in: points, origin
// at the bottom left of the main screen, y growing upwards. Qt places windows
// with the origin at the top left and y growing downwards; every conversion
// between the two happens here, when a window is placed or read.
//
// The system instance follows the desktop's screens; tests build one over a
// fixed list of fake screens and change it with setScreens().
class ScreenSpace : public QObject {
    Q_OBJECT
public:
    struct Screen {
        QRectF frame;        // the whole screen
        QRectF visibleFrame; // without panels and docks
    };

    // The desktop's screens, kept up to date for the life of the process.
    static ScreenSpace& system();

    // A fixed list in bottom-left space; the main screen is at mainIndex.
    explicit ScreenSpace(std::vector<Screen> screens, int mainIndex = 0, QObject* parent = nullptr);
    ~ScreenSpace() override;

    // Replaces the list and reports the change, as a display being plugged,
    // unplugged or rearranged does.
    void setScreens(std::vector<Screen> screens, int mainIndex = 0);

    // In the platform's screen order. May be empty: with no screen attached
    // no placement rule can run, and callers keep what they have.
    const std::vector<Screen>& screens() const { return m_screens; }
    bool isEmpty() const { return m_screens.empty(); }
    std::optional<Screen> mainScreen() const;
    std::optional<Screen> firstScreen() const;
    // The main screen, else the first one.
    std::optional<Screen> mainOrFirst() const;
    // The screen that holds most of the rectangle, as the platform reports a
    // window's own screen; none when it touches no screen.
    std::optional<Screen> screenOf(const QRectF& rect) const;

    // Rectangles and points between bottom-left space and Qt's global space.
    QRectF fromQt(const QRectF& qtRect) const;
    QRectF toQt(const QRectF& rect) const;
    QPointF pointFromQt(const QPointF& qtPoint) const;
    QPointF pointToQt(const QPointF& point) const;

    // A top-level window's frame and origin (its bottom-left corner).
    QRectF frameOf(const QWidget* window) const;
    QPointF originOf(const QWidget* window) const;
    void setOrigin(QWidget* window, const QPointF& origin) const;
    void setFrame(QWidget* window, const QRectF& frame) const;

signals:
    // The screen list or a screen's frames changed.
    void changed();

private:
    struct SystemTag {};
    explicit ScreenSpace(SystemTag);
    void readSystemScreens();
    void watchSystemScreens();

    std::vector<Screen> m_screens;
    int m_main = 0;
    // The line y = 0 of bottom-left space in Qt's space: the main screen's
    // bottom edge. Kept when the last screen goes, so conversions stay defined.
    double m_flip = 0;
};
