#pragma once

#include "companion/AnimatedCanvas.h"
#include "companion/MascotPose.h"

class QPainter;

// The companion figure fitted into the widget's frame. `roomy` leaves room
// above (46 units) and at the sides (16) for hops and thrown bags. An animated
// canvas shows the pose of `act` (or the idle or walking pose) at its time; a
// still one always shows MascotPose::still() with open eyes and still waves.
// Given a time source (follow()), it redraws 60 times a second while shown.
class MascotCanvas : public AnimatedCanvas {
    Q_OBJECT

public:
    explicit MascotCanvas(double t = 0, bool walking = false, bool roomy = false, bool animated = true,
                          SceneAct act = SceneAct::none(), QWidget* parent = nullptr);

    double t() const { return m_t; }
    bool walking() const { return m_walking; }
    bool roomy() const { return m_roomy; }
    bool animated() const { return m_animated; }
    SceneAct act() const { return m_act; }
    void setT(double t);
    void setWalking(bool walking);
    void setRoomy(bool roomy);
    void setAnimated(bool animated);
    void setAct(SceneAct act);

    // One frame of such a canvas of the given size, for views that paint
    // figures themselves.
    static void paint(QPainter& p, QSizeF size, double t, bool walking, bool roomy, bool animated,
                      const SceneAct& act);
    // The same with a pose already worked out for time t (0 for a still figure).
    static void paintPose(QPainter& p, QSizeF size, const MascotPose& pose, double t, bool roomy);
    // The pose such a canvas shows, and where figure units lie in it.
    static MascotPose pose(double t, bool walking, bool animated, const SceneAct& act);
    static QTransform figureTransform(QSizeF size, bool roomy);

    QSize sizeHint() const override;

protected:
    bool moves() const override { return m_animated; }
    void paintEvent(QPaintEvent* e) override;

private:
    double m_t;
    bool m_walking;
    bool m_roomy;
    bool m_animated;
    SceneAct m_act;
};

// The closed book with its title, rocking gently on a five-second swing: the
// picture of the form button while the aura shows. Redraws 30 times a second
// while it follows a time source.
class ClosedBookThumbnail : public AnimatedCanvas {
    Q_OBJECT

public:
    explicit ClosedBookThumbnail(double t = 0, QWidget* parent = nullptr);

    double t() const { return m_t; }
    void setT(double t);

    static void paint(QPainter& p, QSizeF size, double t);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double m_t;
};
