#include "companion/MascotDrawing.h"

#include "kit/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double degrees = 180 / pi;

QColor ink(double opacity = 1) {
    return Color::withOpacity(Color::devaInk(), opacity);
}

// Strokes default to butt caps and mitre joins with a limit of 10.
QPen pen(const QColor& c, double width, Qt::PenCapStyle cap = Qt::FlatCap,
         Qt::PenJoinStyle join = Qt::MiterJoin) {
    QPen pen(c, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(10);
    return pen;
}

void strokeQuad(QPainter& p, QPointF from, QPointF control, QPointF to, const QPen& style) {
    QPainterPath path(from);
    path.quadTo(control, to);
    p.strokePath(path, style);
}

void fillAndStroke(QPainter& p, const QPainterPath& path, const QColor& fill, const QPen& outline) {
    p.fillPath(path, fill);
    p.strokePath(path, outline);
}

void fillEllipse(QPainter& p, const QRectF& r, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r);
}

void drawFace(QPainter& p, const MascotPose& pose, double t) {
    drawBookTitle(p, {76, 92}, 9.5);

    const bool blinking = std::fmod(t, 4.3) > 4.16;
    for (double ex : {62.0, 88.0}) {
        if (blinking) {
            strokeQuad(p, {ex - 5, 58}, {ex, 62}, {ex + 5, 58}, pen(Color::devaCream(), 2.2, Qt::RoundCap));
            continue;
        }
        fillEllipse(p, {ex - 6, 51, 12, 14}, Color::devaCream());
        const QRectF pupil(ex - 3.3 + pose.look.x(), 55.5 + pose.look.y(), 6.6, 6.6);
        fillEllipse(p, pupil, ink());
        fillEllipse(p, {pupil.x() + 1.9, pupil.y() + 0.9, 2, 2}, Qt::white);
    }

    const QColor cheek = Color::withOpacity(Color::devaWarm(), 0.55);
    fillEllipse(p, {49.5, 67, 9, 5}, cheek);
    fillEllipse(p, {91.5, 67, 9, 5}, cheek);

    strokeQuad(p, {67, 72}, {75, 80}, {83, 72}, pen(Color::devaCream(), 2.4, Qt::RoundCap));
}

void drawBackLabel(QPainter& p) {
    p.fillPath(continuousRoundedRect({58, 56, 30, 18}, 2), Color::devaCream());
    for (int i = 0; i < 9; ++i) {
        const double x = 61.5 + 2.9 * i;
        p.setPen(pen(ink(), i % 3 == 0 ? 1.6 : 0.8));
        p.drawLine(QPointF(x, 59), QPointF(x, 71));
    }
}

void drawLeg(QPainter& p, double x0, double angle, double drop, double bob, double side) {
    const QPointF hip(x0, 124 + bob);
    const QPointF foot(x0 + 26 * std::sin(angle),
                       std::min(124 + bob + std::cos(angle) * (36 + drop), 160 + drop));
    const QPointF mid = (hip + foot) / 2;
    strokeQuad(p, hip, {mid.x() + 4 * side, mid.y()}, foot, pen(ink(), 5.5, Qt::RoundCap, Qt::RoundJoin));
    fillAndStroke(p, continuousRoundedRect({foot.x() - 9 + 3 * side, foot.y() - 3, 18, 9}, 4.5),
                  Color::devaTerracotta(), pen(ink(), 1.6));
}

void drawArm(QPainter& p, QPointF shoulder, QPointF arm, bool holdsBag, double bagSwing, double side) {
    const QPointF hand = shoulder + arm;
    if (holdsBag)
        drawBag(p, {hand.x(), hand.y() + 1}, bagSwing);
    strokeQuad(p, shoulder, {shoulder.x() + arm.x() / 2 + 5 * side, shoulder.y() + arm.y() / 2 - 3}, hand,
               pen(ink(), 5, Qt::RoundCap, Qt::MiterJoin));
    p.setPen(pen(ink(), 1.6));
    p.setBrush(Color::devaCream());
    p.drawEllipse(QRectF(hand.x() - 5.5, hand.y() - 5.5, 11, 11));
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF& r, double radius) {
    QPainterPath path;
    const double half = std::min(r.width(), r.height()) / 2;
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    constexpr double extent = 1.52866483;
    if (radius * extent > half) {
        const double c = std::min(radius, half);
        path.addRoundedRect(r, c, c);
        return path;
    }

    struct Corner {
        QPointF at, along, across;
    };
    const Corner corners[] = {
        {r.topRight(), {1, 0}, {0, 1}},
        {r.bottomRight(), {0, 1}, {-1, 0}},
        {r.bottomLeft(), {-1, 0}, {0, -1}},
        {r.topLeft(), {0, -1}, {1, 0}},
    };
    for (const Corner& c : corners) {
        auto pt = [&](double a, double b) { return c.at - c.along * (a * radius) + c.across * (b * radius); };
        if (path.isEmpty())
            path.moveTo(pt(extent, 0));
        else
            path.lineTo(pt(extent, 0));
        path.cubicTo(pt(1.08849323, 0), pt(0.86840689, 0), pt(0.63149399, 0.07491100));
        path.cubicTo(pt(0.37282392, 0.16905899), pt(0.16905899, 0.37282392), pt(0.07491100, 0.63149399));
        path.cubicTo(pt(0, 0.86840689), pt(0, 1.08849323), pt(0, extent));
    }
    path.closeSubpath();
    return path;
}

void drawBookTitle(QPainter& p, QPointF centre, double size) {
    // Laid out once at ten times the size and scaled down, since pixel
    // sizes are whole numbers.
    struct Title {
        QFont font;
        double width, ascent, descent;
    };
    static const Title title = [] {
        QFont f(QStringLiteral("Noto Serif"));
        f.setPixelSize(100);
        f.setWeight(QFont::Black);
        f.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF m(f);
        return Title{f, m.horizontalAdvance(QStringLiteral("ORVO")), m.ascent(), m.descent()};
    }();

    p.save();
    p.translate(centre);
    p.scale(size / 100, size / 100);
    p.setFont(title.font);
    p.setPen(Color::devaWarm());
    p.drawText(QPointF(-title.width / 2, (title.ascent - title.descent) / 2), QStringLiteral("ORVO"));
    p.restore();
}

void drawBookCover(QPainter& p, double r, double t) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);

    strokeQuad(p, {92, 40}, {90 - r / 2, 22}, {99 + r, 9}, pen(Color::devaWarm(), 7));
    const QPointF notch[] = {{95.5 + r, 7}, {99 + r, 12}, {102.5 + r, 7}};
    p.setPen(pen(Color::devaWarm(), 3, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(notch, 3);

    fillAndStroke(p, continuousRoundedRect({38, 34, 78, 98}, 6), Color::devaCream(), pen(ink(), 1.6));
    p.setPen(pen(ink(0.22), 0.8));
    for (double x : {113.5, 111.3, 109.1, 106.9})
        p.drawLine(QPointF(x, 40), QPointF(x, 127));

    const QPainterPath cover = continuousRoundedRect({30, 30, 80, 100}, 8);
    p.fillPath(cover, Color::devaGreen());
    p.fillPath(continuousRoundedRect({30, 30, 14, 100}, 8), Color::devaDeep());
    p.fillRect(QRectF(37, 30, 7, 100), Color::devaDeep());
    p.setPen(pen(Color::withOpacity(Color::devaCream(), 0.25), 1));
    p.drawLine(QPointF(44, 34), QPointF(44, 126));
    p.strokePath(cover, pen(ink(), 2));

    QPointF wave[41];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j <= 40; ++j)
            wave[j] = {48 + 1.45 * j, 103 + 6 * i + 2.4 * std::sin(1.8 * t + 0.9 * i + 2.4 * pi * j / 40)};
        p.setPen(pen(Color::withOpacity(Color::devaCream(), 0.6 - 0.18 * i), 1.6, Qt::RoundCap));
        p.drawPolyline(wave, 41);
    }
    p.restore();
}

void drawBag(QPainter& p, QPointF handle, double angle) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(handle);
    p.rotate(angle * degrees);

    strokeQuad(p, {-6, 6}, {0, -4}, {6, 6}, pen(ink(), 2.6, Qt::RoundCap));
    const QPainterPath body = continuousRoundedRect({-15, 5, 30, 21}, 3.5);
    p.fillPath(body, Color::devaLeather());
    p.setPen(pen(Color::devaLeatherDark(), 1.5));
    p.drawLine(QPointF(-15, 11.5), QPointF(15, 11.5));
    p.setPen(pen(Color::withOpacity(Color::devaCream(), 0.3), 1.4, Qt::RoundCap));
    p.drawLine(QPointF(-11, 15.5), QPointF(-11, 22));
    p.strokePath(body, pen(ink(), 1.8));
    fillAndStroke(p, continuousRoundedRect({-3.5, 9, 7, 5.5}, 1.2), Color::devaBrass(), pen(ink(), 1));
    p.restore();
}

void drawMascot(QPainter& p, const MascotPose& pose, double t) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QTransform base = p.transform();

    if (pose.shadow) {
        const double k = pose.hop > 20 ? 0.5 : 1 - pose.hop / 40;
        fillEllipse(p, {70 - 32 * k, 163, 64 * k, 10}, Color::black(std::min(1.0, 0.16 * k)));
    }

    if (pose.cord) {
        const double cx = pose.cord->x(), cy = pose.cord->y();
        p.setPen(pen(ink(0.75), 1.3));
        p.drawLine(QPointF(cx, -46), QPointF(cx, cy - 4));
        p.setPen(pen(ink(), 1.2));
        p.setBrush(Color::devaWarm());
        p.drawEllipse(QRectF(cx - 3.5, cy - 4, 7, 9));
    }

    // Body frame: hop, roll and the squeeze of the turn about the vertical axis.
    const double c = std::cos(pose.spin);
    const double sx = c >= 0 ? std::max(c, 0.06) : std::min(c, -0.06);
    p.translate(70, 88 - pose.hop);
    p.rotate(pose.roll * degrees);
    p.scale(sx, 1);
    p.translate(-70, -88);

    drawLeg(p, 56, pose.legL, pose.dropL, pose.bob, -1);
    drawLeg(p, 84, pose.legR, pose.dropR, pose.bob, +1);

    // Book frame: the bob and the tilt about the middle of the book.
    p.translate(70, 80 + pose.bob);
    p.rotate(pose.tilt * degrees);
    p.translate(-70, -80);

    drawBookCover(p, pose.ribbon, t);
    if (c >= 0)
        drawFace(p, pose, t);
    else
        drawBackLabel(p);

    using Kind = BagState::Kind;
    drawArm(p, MascotPose::shoulderL, pose.armL, pose.bag.kind == Kind::left, pose.bagSwing, -1);
    if (pose.showArmR)
        drawArm(p, MascotPose::shoulderR, pose.armR, pose.bag.kind == Kind::right, pose.bagSwing, +1);

    if (pose.bag.kind == Kind::flying) {
        p.setTransform(base);
        drawBag(p, {pose.bag.point.x(), pose.bag.point.y() + 1}, pose.bag.angle);
    }
    p.restore();
}
