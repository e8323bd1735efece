#pragma once

#include <QPolygonF>
#include <QWidget>

class FrameTicker;
class QPainter;

// One frame of the aura orb: glow, wavy body, cream wave lines inside it, rim
// and a faint outer ring. alpha scales every opacity; a radius that is not a
// finite positive length draws nothing.
void drawAura(QPainter& painter, const QPointF& center, double radius, double t, double alpha);

// The outlines the orb is built from, for callers and tests that need its shape.
namespace AuraShape {

// max(96, ⌊2.5 R⌋).
int ringSegments(double R);
// A ring of base radius R around c with k waves of depth A travelling at s
// radians a second; segments + 1 points, the last equal to the first.
QPolygonF ring(const QPointF& c, double R, double A, double k, double s, double t);
// Wave line i (0, 1, 2) across the body of an orb of radius r.
QPolygonF waveLine(const QPointF& c, double r, int i, double t);
// Where the animated view puts the orb in a view of the given size.
QPointF center(const QSizeF& size, double verticalOffset, double floatAmplitude, double t);

} // namespace AuraShape

// The animated, bobbing aura orb. It repaints at most 30 times a second while
// shown; under reduced motion it stands still in its pose at time 0. Every
// aura takes its time from the same date, so all of them pulse in step.
class AuraCanvas : public QWidget {
    Q_OBJECT
public:
    AuraCanvas(double radius, bool reduceMotion, double verticalOffset = 0, double floatAmplitude = 4,
               QWidget* parent = nullptr);

    double radius() const { return m_radius; }
    bool reduceMotion() const { return m_reduceMotion; }
    double verticalOffset() const { return m_verticalOffset; }
    double floatAmplitude() const { return m_floatAmplitude; }
    void setRadius(double radius);
    void setReduceMotion(bool reduceMotion);
    void setVerticalOffset(double offset);
    void setFloatAmplitude(double amplitude);

    bool isAnimating() const;
    // The animation time of the frame painted now: 0 under reduced motion.
    double frameTime() const;
    // The frame at time t, as the widget paints it.
    void paintFrame(QPainter& painter, double t) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    bool m_reduceMotion;
    double m_verticalOffset;
    double m_floatAmplitude;
    FrameTicker* m_ticker;
};
