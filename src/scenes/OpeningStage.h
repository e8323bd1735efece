#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QPainter;

// The smoothstep c²(3 − 2c) of c held in [0, 1]: every opening drawing eases with it.
double ease(double c);

// What the sea panel shows. Times are seconds on the clock's monotonic
// uptime, when the picture began.
struct StageMode {
    enum class Kind { seaRide, away, back, streetRide, sea };

    Kind kind = Kind::sea;
    double since = 0;
    // away: the rider comes down from his place above the sea, not from the street.
    bool fromHover = false;

    static StageMode sea() { return {}; }
    static StageMode seaRide(double since) { return {Kind::seaRide, since, false}; }
    static StageMode away(double since, bool fromHover) { return {Kind::away, since, fromHover}; }
    static StageMode back(double since) { return {Kind::back, since, false}; }
    static StageMode streetRide(double since) { return {Kind::streetRide, since, false}; }

    friend bool operator==(const StageMode& a, const StageMode& b) {
        return a.kind == b.kind && (a.kind == Kind::sea || a.since == b.since) &&
               (a.kind != Kind::away || a.fromHover == b.fromHover);
    }
};

// The opening's stage: what the director has set and the sea view draws.
class OpeningState : public QObject {
    Q_OBJECT
public:
    explicit OpeningState(double start = 0, QObject* parent = nullptr);

    // When the current opening started (clock uptime); the sea's clock runs from it.
    double start() const { return m_start; }
    void setStart(double at);
    StageMode mode() const { return m_mode; }
    void setMode(const StageMode& mode);
    // The thrown aura has landed in its own panel: the street no longer draws it.
    bool auraPlaced() const { return m_auraPlaced; }
    void setAuraPlaced(bool placed);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

signals:
    void changed();

private:
    double m_start;
    StageMode m_mode;
    bool m_auraPlaced = false;
    bool m_reduceMotion = false;
};

// The incoming sea at one moment, in the view space of a canvas (y down).
struct SeaFrame {
    double front = 0; // x of the sea's left edge
    double waveX = 0; // x of the crest
    double waveA = 0; // the crest's height above the base line

    // The question comes and the rider has landed.
    static constexpr double askAt = 2.8;
    // The rider starts falling in from above.
    static constexpr double fallStart = 0.9;

    static SeaFrame at(double t, double width);
    // y of the surface at x for animation time t.
    double surface(double x, double t, double height) const;
    // The surface under the rider when the question comes, without ripples.
    static double hoverY(double width, double height);
    // The top of the rider's head then.
    static double riderTop(double width, double height);
};

// Where and how the rider on his surfboard is drawn in one sea frame.
struct SeaRider {
    bool drawn = false;
    double x = 0;
    double y = 0;    // the surface under the board
    double tilt = 0; // radians
    double carve = 0;
    double alpha = 1;
    // Seconds since touching down while the landing splash shows.
    std::optional<double> splash;
    bool wake = false;
    SeaFrame frame; // the sea's frame, following a riding rider
};

// The rider for a canvas size at opening time tau and animation time t; ride:
// seconds since riding off began (none while not riding).
SeaRider seaRider(QSizeF size, double tau, double t, double recede, std::optional<double> ride);

// The board pointing left with its centre at the painter's origin; fin: the
// fin's opacity (none at 0 or less).
void drawSurfboard(QPainter& painter, double fin);

// The sea, its wave, foam and spray, and the rider, for a canvas of size
// (origin top left, y down). recede (0 … 1): how far the sea has withdrawn
// to the right.
void drawSea(QPainter& painter, QSizeF size, double tau, double t, double recede, std::optional<double> ride,
             bool drawRider);

// Everything drawSea paints with the same arguments lies inside this rectangle.
QRectF seaBounds(QSizeF size, double tau, double t, double recede, std::optional<double> ride,
                 bool drawRider);
