#pragma once

#include "kit/Palette.h"

#include <QLinearGradient>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QWidget>
#include <vector>

class FrameTicker;
class QPainter;

// The wave that grows from a point at the target's centre (k = 0) through a
// wobbling circle into the target rectangle with a rippling edge (k = 1).
// Stateless: every frame is a function of k, t and the target.
void drawWaveMorph(QPainter& painter, double k, double t, const QRectF& target);

// The pieces of the wave morph, for callers and tests that need its shape.
namespace WaveMorph {

// Radius of the round stage: eases out to 0.92 of the half-diagonal by k = 0.6.
double roundRadius(double k, const QRectF& target);
// How far the outline has bent from the circle into the rectangle.
double blend(double k);
// Distance from the centre to the edge of a hw × hh half-size rectangle in
// direction theta; finite even for a rectangle of zero width or height.
double rectRadius(double theta, double hw, double hh);
// 181 points, or the 721 of the finished rippled rectangle once blend ≥ 0.999;
// the last point equals the first.
QPolygonF outline(double k, double t, const QRectF& target);
// Line j (0 … 6) of the cream wave lines for the blend m.
QPolygonF line(int j, double m, double t, const QRectF& target);
double lineOpacity(int j);
// The water's fill: oceanMid at the target's top to oceanDeep at its bottom.
QLinearGradient water(const QRectF& target);

// How far the finished outline's ripples reach in and out of the target's edge.
inline constexpr double rippleSix = 3.5;
inline constexpr double rippleEleven = 2.0;
inline constexpr double rippleReach = rippleSix + rippleEleven;

// Rows of the target the wave lines can touch for the blend m, at a device
// pixel of devicePixel target units: lines whose rows meet share a band.
struct LineBand {
    double y0, y1;
    int firstLine, lastLine;
};
std::vector<LineBand> lineBands(double m, const QRectF& target, double devicePixel);

// Every pixel (target coordinates, rounded outwards, at a device pixel of
// devicePixel target units) whose colour may differ between frames at
// progress k0 and k1, whatever their times, including every frame in
// between. Once grown the water stands still: only the rim's ripples and the
// line bands move.
QRegion movingArea(double k0, double k1, const QRectF& target, double devicePixel = 1.0);

} // namespace WaveMorph

// Translucent sine-wave layers rolling along the bottom of a size; T is the
// animation time (AnimationTime).
void drawOceanWaves(QPainter& painter, const QSizeF& size, double T, const QColor& color, int layers,
                    double amplitude, double speed);

namespace OceanWaveLayers {

// The closed outline of layer i: bottom left, 61 wave points, bottom right.
QPolygonF layer(int i, const QSizeF& size, double T, double amplitude, double speed);
// 0.16 + 0.12 i, held at 1 from the eighth layer on.
double opacity(int i);

} // namespace OceanWaveLayers

// A background strip of rolling wave layers that fills its frame, redrawn at
// most 30 times a second while shown.
class OceanWaves : public QWidget {
    Q_OBJECT
public:
    explicit OceanWaves(QWidget* parent = nullptr);
    OceanWaves(const QColor& color, int layers = 3, double amplitude = 5, double speed = 1,
               QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    int layers() const { return m_layers; }
    double amplitude() const { return m_amplitude; }
    double speed() const { return m_speed; }
    void setColor(const QColor& color);
    void setLayers(int layers);
    void setAmplitude(double amplitude);
    void setSpeed(double speed);

    bool isAnimating() const;
    // One frame at animation time T, as the widget paints it.
    void paintFrame(QPainter& painter, double T) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    int m_layers;
    double m_amplitude;
    double m_speed;
    FrameTicker* m_ticker;
};
