/*
 * Fits the figure, or the closed book, into a frame of a given size and draws it at one moment.
 * Each paintEvent() passes its stored time through frameTime() to a static paint(), which also
 * serves callers with their own painter. For the figure, paint() chooses a pose with pose(), and
 * paintPose() places it with figureTransform().
 */
#include "companion/MascotCanvas.h"

#include "companion/MascotDrawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

MascotCanvas::MascotCanvas(double t, bool walking, bool roomy, bool animated, SceneAct act, QWidget* parent)
    : AnimatedCanvas(60, parent)
    , m_t(t)
    , m_walking(walking)
    , m_roomy(roomy)
    , m_animated(animated)
    , m_act(act) {}

void MascotCanvas::setT(double t) {
    m_t = t;
    update();
}

void MascotCanvas::setWalking(bool walking) {
    m_walking = walking;
    update();
}

void MascotCanvas::setRoomy(bool roomy) {
    m_roomy = roomy;
    update();
}

void MascotCanvas::setAnimated(bool animated) {
    m_animated = animated;
    // moves() returns this flag, so the ticking has to be brought into line with it.
    updateTicking();
    update();
}

void MascotCanvas::setAct(SceneAct act) {
    m_act = act;
    update();
}

QSize MascotCanvas::sizeHint() const {
    return m_roomy ? QSize(172, 226) : QSize(140, 180);
}

MascotPose MascotCanvas::pose(double t, bool walking, bool animated, const SceneAct& act) {
    // Stillness wins over everything, and an act wins over walking, which counts only when there
    // is no act.
    if (!animated)
        return MascotPose::still();
    if (act.kind == SceneAct::Kind::none)
        return MascotPose::at(t, walking);
    return MascotPose::scene(act, t);
}

QTransform MascotCanvas::figureTransform(QSizeF size, bool roomy) {
    const QSizeF box = roomy ? QSizeF(172, 226) : QSizeF(140, 180);
    // The smaller ratio keeps the proportions and the rest is split evenly: a plain figure in 280
    // x 180 has scale 1 and starts at x = 70.
    const double m = std::min(size.width() / box.width(), size.height() / box.height());
    QTransform t;
    t.translate((size.width() - box.width() * m) / 2, (size.height() - box.height() * m) / 2);
    t.scale(m, m);
    // Applied after the scale, so the room grows with the figure: at scale 2 it is 32 and 92.
    if (roomy)
        t.translate(16, 46);
    return t;
}

void MascotCanvas::paint(QPainter& p, QSizeF size, double t, bool walking, bool roomy, bool animated,
                         const SceneAct& act) {
    // A still figure has open eyes and still waves: time 0.
    paintPose(p, size, pose(t, walking, animated, act), animated ? t : 0, roomy);
}

void MascotCanvas::paintPose(QPainter& p, QSizeF size, const MascotPose& pose, double t, bool roomy) {
    const QSizeF box = roomy ? QSizeF(172, 226) : QSizeF(140, 180);
    // An empty size has no usable scale, so nothing is drawn.
    if (!(std::min(size.width() / box.width(), size.height() / box.height()) > 0))
        return;
    p.save();
    // Combined with the painter's own transform, so a caller's translation still holds.
    p.setTransform(figureTransform(size, roomy), true);
    drawMascot(p, pose, t);
    p.restore();
}

void MascotCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, size(), frameTime(m_t), m_walking, m_roomy, m_animated, m_act);
}

ClosedBookThumbnail::ClosedBookThumbnail(double t, QWidget* parent)
    : AnimatedCanvas(30, parent)
    , m_t(t) {}

void ClosedBookThumbnail::setT(double t) {
    m_t = t;
    update();
}

void ClosedBookThumbnail::paint(QPainter& p, QSizeF size, double t) {
    const double w = size.width(), h = size.height();
    const double scale = std::min(h / 137, w / 103);
    if (!(scale > 0))
        return;
    // Swings between -1 and 1 every five seconds; at t = 1.25 it is 1, which tilts the book by
    // -0.065 radians, about -3.7 degrees.
    const double k = std::sin(2 * std::numbers::pi * t / 5);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(w / 2, h / 2 + 0.65 * k);
    p.scale(scale, scale);
    p.rotate((0.035 * k - 0.1) * 180 / std::numbers::pi);
    // Brings the book's point (73, 70) to the origin, so that it turns about that point and sits
    // centred there.
    p.translate(-73, -70);
    // Time 0 keeps the cover's waves still; only the rocking moves.
    drawBookCover(p, 0, 0);
    drawBookTitle(p, {75, 73}, 20);
    p.restore();
}

void ClosedBookThumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, size(), frameTime(m_t));
}
