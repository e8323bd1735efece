/*
 * Renders the mascot, its book cover, its bag and the canvases that show them into images, and
 * checks chosen pixels, edges and whole pictures against expected values. A test fills a
 * MascotPose, passes it through figure() to drawMascot and reads the result back with at(),
 * extent() or bottom(), which work in figure units and rely on the scale used for rendering. The
 * canvas tests go one level up: they place the same drawing in a widget-sized frame and probe it
 * or compare it with a direct drawMascot call. One of them drives a live canvas from a manual
 * clock and a time source of its own, so it never waits for real time.
 */
#include "Probe.h"
#include "companion/MascotCanvas.h"
#include "companion/MascotDrawing.h"
#include "kit/Palette.h"
#include "platform/Clock.h"

#include <QTest>
#include <numbers>

// Lets a data table hold a whole pose: addColumn and QFETCH carry values in a QVariant, which
// needs the type declared before its first use.
Q_DECLARE_METATYPE(MascotPose)

namespace {

constexpr double pi = std::numbers::pi;
// Two pixels to a figure unit, so points a quarter unit either side of an edge fall in different
// pixels: x = 43.75 lands in column 87 and x = 44.25 in column 88.
constexpr double scale = 2;
const QColor clear(0, 0, 0, 0);

// A figure box with room below the ground line for kicking feet.
QImage figure(const MascotPose& pose, double t = 0) {
    // The time given to drawMascot is separate from the pose: blink() varies it while the pose
    // stays the same. At the default of 0 the eyes are open.
    return Probe::render({140, 200}, scale, [&](QPainter& p) { drawMascot(p, pose, t); });
}

QColor at(const QImage& img, QPointF point) {
    return Probe::at(img, point, scale);
}

// Left and right edge, in figure units, of what is drawn along one row.
std::pair<double, double> extent(const QImage& img, double y, int minAlpha = 1) {
    // Both stay at -1 on an empty row, which then comes back as {-0.5, 0}, a width of half a unit.
    // Callers therefore check the width or the position against limits that such a result cannot
    // meet.
    int left = -1, right = -1;
    const int row = int(y * scale);
    for (int x = 0; x < img.width(); ++x) {
        if (qAlpha(img.pixel(x, row)) >= minAlpha) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    // The right edge is the far side of the last drawn pixel: columns 10 to 19 give 5 and 10, a
    // width of 5 units. Without the + 1 each width would come out half a unit short.
    return {left / scale, (right + 1) / scale};
}

// The lowest drawn point of one column, in figure units.
double bottom(const QImage& img, double x) {
    // The scan runs upwards, so its first hit is the lowest point, and the far side of that row is
    // returned. Alpha has to pass 128, so the faint antialiased fringe under a shape does not
    // count as its end. An empty column gives -1, which no expected foot height comes near.
    const int column = int(x * scale);
    for (int y = img.height() - 1; y >= 0; --y)
        if (qAlpha(img.pixel(column, y)) > 128)
            return (y + 1) / scale;
    return -1;
}

struct PaintCounter : QObject {
    // The counter only listens: its filter returns false, so the widget still receives the events.
    // Qt forgets a filter object once it is destroyed, so the counter may go before the widget it
    // watches.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        count += e->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

// The default pose without its shadow, so pixels around the feet stay clear unless the figure
// itself covers them. The shadow test starts from a plain MascotPose instead.
MascotPose neutral() {
    MascotPose p;
    p.shadow = false;
    return p;
}

} // namespace

// QtTest runs the private slots as tests, and runs a test once per row where a slot of the same
// name ending in _data fills a table. QFETCH finds a column by its name, so the fetched variable
// must be spelled exactly like the column.
class TestMascotDrawing : public QObject {
    Q_OBJECT

private slots:
    void figureParts_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QColor>("color");

        // The neutral pose: bag in the left hand, hands at rest, eyes open.
        QTest::newRow("green cover") << QPointF(50, 40) << Color::devaGreen();
        QTest::newRow("dark spine") << QPointF(36, 80) << Color::devaDeep();
        QTest::newRow("cream pages") << QPointF(112.4, 60) << Color::devaCream();
        QTest::newRow("white of an eye") << QPointF(62, 52.5) << Color::devaCream();
        QTest::newRow("pupil") << QPointF(63, 60) << Color::devaInk();
        QTest::newRow("ribbon") << QPointF(93, 22) << Color::devaWarm();
        QTest::newRow("terracotta shoe") << QPointF(51, 161.5) << Color::devaTerracotta();
        QTest::newRow("leg") << QPointF(54, 140) << Color::devaInk();
        QTest::newRow("leather bag") << QPointF(14, 134) << Color::devaLeather();
        QTest::newRow("brass clasp") << QPointF(19, 123.5) << Color::devaBrass();
        QTest::newRow("cream hand") << QPointF(121, 111) << Color::devaCream();
        // At x = 125 this point lies just beyond the pages, which are probed at 112.4 in the same
        // row, so a book drawn too wide shows up here.
        QTest::newRow("nothing beside the book") << QPointF(125, 60) << clear;
        QTest::newRow("nothing above the ribbon") << QPointF(99, 3) << clear;
        // The spine's line, a quarter cream over the two greens it straddles.
        const auto quarterCream = [](const QColor& ground) {
            // Each channel moves a quarter of the way from the ground to cream, as painting cream
            // at opacity 0.25 over an opaque ground does: a channel of 0.2 under a cream of 1.0
            // becomes 0.4.
            const QColor c = Color::devaCream();
            return QColor::fromRgbF(ground.redF() + (c.redF() - ground.redF()) * 0.25f,
                                    ground.greenF() + (c.greenF() - ground.greenF()) * 0.25f,
                                    ground.blueF() + (c.blueF() - ground.blueF()) * 0.25f);
        };
        QTest::newRow("spine line on the spine") << QPointF(43.75, 80) << quarterCream(Color::devaDeep());
        QTest::newRow("spine line on the cover") << QPointF(44.25, 80) << quarterCream(Color::devaGreen());
    }

    void figureParts() {
        QFETCH(QPointF, point);
        QFETCH(QColor, color);
        QCOMPARE_COLOR(at(figure(neutral()), point), color);
    }

    void drawsOverWhatIsThere_data() {
        QTest::addColumn<double>("opacity");
        QTest::newRow("plain") << 1.0;
        QTest::newRow("faded") << 0.5;
    }

    void drawsOverWhatIsThere() {
        // Whatever the figure does to draw fast, it blends like plain painting:
        // nothing it draws makes an opaque ground see-through.
        QFETCH(double, opacity);
        // The ground is opaque, so a pixel whose alpha drops below 255 was replaced or erased by
        // the figure instead of blended over.
        const QColor ground = Color::hex(0xEFE6D2);
        const QImage img = Probe::render({140, 200}, scale, [&](QPainter& p) {
            p.fillRect(QRectF(0, 0, 140, 200), ground);
            p.setOpacity(opacity);
            drawMascot(p, MascotPose::at(5.14, false), 5.14); // mid-toss, the bag flying
        });
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                QVERIFY2(qAlpha(img.pixel(x, y)) == 255, qPrintable(QString("%1, %2").arg(x).arg(y)));
        QCOMPARE_COLOR(at(img, {3, 150}), ground);
        // The shadow fades as the figure rises: a hop of 10 gives k = 0.75 and an opacity of 0.16
        // * 0.75 = 0.12. Black at opacity a leaves 1 - a of the ground in each channel. The shadow
        // stops shrinking at half, so this plain formula holds only for hops up to 20, and another
        // time chosen here must keep to that.
        const double k = 1 - MascotPose::at(5.14, false).hop / 40;
        const double a = 0.16 * k * opacity;
        QCOMPARE_COLOR(
            at(img, {70, 168}),
            QColor::fromRgbF(ground.redF() * (1 - a), ground.greenF() * (1 - a), ground.blueF() * (1 - a)));
        // At half opacity the cover mixes with the ground, so its pure colour can be expected only
        // when drawn plainly.
        if (opacity == 1)
            QCOMPARE_COLOR(at(img, {90, 40}), Color::devaGreen());
    }

    void turnedFigure() {
        // A quarter turn squeezes the figure to 0.06 of its width about x = 70.
        MascotPose side = neutral();
        side.spin = pi / 2;
        // A row 100 units wide shrinks to 6, hence the allowed 3 to 9. The second check keeps the
        // strip within 6 units of the axis, so squeezing about another line fails even if the
        // width is right.
        const auto [left, right] = extent(figure(side), 80);
        QVERIFY2(right - left > 3 && right - left < 9, qPrintable(QString("%1 .. %2").arg(left).arg(right)));
        QVERIFY(left > 64 && right < 76);

        // Half a turn mirrors it: the pages show on the left, the label replaces the face.
        MascotPose back = neutral();
        back.spin = pi;
        const QImage front = figure(neutral()), behind = figure(back);
        // Mirroring about x = 70 takes x to 140 - x: 27 comes from 113, at the pages, and 78 from
        // 62, the white of an eye. The front is probed at the same places, which proves that the
        // turn brought the colour there.
        QCOMPARE_COLOR(at(behind, {27, 80}), Color::devaCream());
        QCOMPARE_COLOR(at(front, {27, 80}), clear);
        QCOMPARE_COLOR(at(behind, {75, 57.5}), Color::devaCream()); // the label, between where the eyes were
        QCOMPARE_COLOR(at(front, {75, 57.5}), Color::devaGreen());
        // The extra 0.25 moves the point to the middle of a pixel: 78.75 * 2 is 157.5, while 78.5
        // * 2 would sit on the boundary between two columns.
        QCOMPARE_COLOR(at(behind, {140 - 61.5 + 0.25, 65}), Color::devaInk()); // a bar of the code
        QCOMPARE_COLOR(at(behind, {140 - 62, 52.5}), Color::devaGreen());      // no eye
    }

    void shadow_data() {
        QTest::addColumn<double>("hop");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("opacity");

        // The rows follow one factor, k = 1 - hop / 40 but at least 0.5, with width 64 * k and
        // opacity 0.16 * k. A hop of 30 would give 0.25 and is held at 0.5, so 32 and 0.08. There
        // is no matching upper limit in this range: a hop of -20 gives k = 1.5, so 96 and 0.24.
        QTest::newRow("on the ground") << 0.0 << 64.0 << 0.16;
        QTest::newRow("a small hop") << 10.0 << 48.0 << 0.12;
        QTest::newRow("at 20 half the width") << 20.0 << 32.0 << 0.08;
        QTest::newRow("higher stays half") << 30.0 << 32.0 << 0.08;
        QTest::newRow("below the ground grows") << -20.0 << 96.0 << 0.24;
    }

    void shadow() {
        QFETCH(double, hop);
        QFETCH(double, width);
        QFETCH(double, opacity);

        MascotPose pose;
        pose.hop = hop;
        // The bag is left out so that it cannot widen the row measured at the height of the
        // shadow.
        pose.bag = BagState::none();
        const QImage img = figure(pose);
        // The minimum alpha of 3 skips the faintest edge pixels, which would otherwise make the
        // ellipse look wider than its nominal width. The 1.5 units of tolerance are three pixels.
        const auto [left, right] = extent(img, 168, 3);
        QVERIFY2(std::abs((right - left) - width) < 1.5, qPrintable(QString::number(right - left)));
        QVERIFY(std::abs((left + right) / 2 - 70) < 0.6);
        const QColor middle = at(img, {62, 168}); // between the legs of a figure below the ground
        // Adding 0.5 before the cut to int rounds to the nearest alpha: 0.16 * 255 = 40.8 becomes
        // 41.
        QCOMPARE_COLOR(middle, QColor(0, 0, 0, int(opacity * 255 + 0.5)));

        // The same pose without its shadow must be clear at this point, which shows that the
        // colour measured above came from the shadow and not from a leg.
        MascotPose none = pose;
        none.shadow = false;
        QCOMPARE(at(figure(none), {62, 168}).alpha(), 0);
    }

    void feet_data() {
        QTest::addColumn<double>("bob");
        QTest::addColumn<double>("legL");
        QTest::addColumn<double>("dropL");
        QTest::addColumn<double>("foot");

        // The expected heights are the lower value of two limits, 160 + dropL for the ground and
        // 124 + bob + 36 * cos(legL) + dropL for the length of the leg. With a bob of 10 and a
        // drop of 24 the ground wins at 184 over 194; with a bob of -10 the leg wins at 124 - 10 +
        // 36 + 24 = 174.
        QTest::newRow("standing") << 0.0 << 0.0 << 0.0 << 160.0;
        QTest::newRow("book down, feet stay on the ground") << 10.0 << 0.0 << 0.0 << 160.0;
        QTest::newRow("book up, feet rise") << -4.0 << 0.0 << 0.0 << 156.0;
        QTest::newRow("kicking foot below the ground") << 0.0 << 0.0 << 24.0 << 184.0;
        QTest::newRow("kick stops 24 below the ground") << 10.0 << 0.0 << 24.0 << 184.0;
        QTest::newRow("kick limited by the leg") << -10.0 << 0.0 << 24.0 << 174.0;
        QTest::newRow("swung leg lifts the foot") << 0.0 << 0.6 << 0.0 << 124 + std::cos(0.6) * 36;
    }

    void feet() {
        QFETCH(double, bob);
        QFETCH(double, legL);
        QFETCH(double, dropL);
        QFETCH(double, foot);

        MascotPose pose = neutral();
        pose.bag = BagState::none();
        pose.bob = bob;
        pose.legL = legL;
        pose.dropL = dropL;
        // A swung leg carries its foot sideways, so the measured column has to follow it: at legL
        // = 0.6 the foot moves from x = 56 to about 70.7.
        const double footX = 56 + 26 * std::sin(legL);
        // The shoe reaches 6 below the foot, plus half its outline.
        const double expected = std::min(foot + 6.8, 200.0);
        // The column lies 6 units left of the foot, within the shoe. The deepest row expects 184 +
        // 6.8 = 190.8, which still fits the 200 units of the picture. A tolerance of 0.6 is just
        // over one pixel.
        const double measured = bottom(figure(pose), footX - 6);
        QVERIFY2(std::abs(measured - expected) <= 0.6, qPrintable(QString::number(measured)));
    }

    void hiddenParts() {
        // A bag in the right hand goes with the right arm: when the arm is hidden, the picture
        // must equal one with no bag at all. The left bag below must still show, so the equality
        // cannot come from bags never being drawn.
        MascotPose rightBag = neutral();
        rightBag.showArmR = false;
        rightBag.bag = BagState::right();
        MascotPose noBag = rightBag;
        noBag.bag = BagState::none();
        QCOMPARE(figure(rightBag), figure(noBag));

        MascotPose leftBag = noBag;
        leftBag.bag = BagState::left();
        QVERIFY(figure(leftBag) != figure(noBag));
        QCOMPARE_COLOR(at(figure(noBag), {14, 134}), clear);
        QCOMPARE_COLOR(at(figure(noBag), {121, 111}), clear); // no right hand
    }

    void flyingBagIgnoresTheBody() {
        // However the body turns, the flying bag is drawn in the unturned frame.
        MascotPose pose = neutral();
        pose.bag = BagState::flying({70, 0}, 0.3);
        pose.roll = pi / 2;
        pose.spin = 0.5;
        const QImage drawn = Probe::render({140, 200}, scale, [&](QPainter& p) {
            // The shift leaves 30 units of room above the figure for a bag whose point lies at y =
            // 0, which would otherwise be cut off at the top edge.
            p.translate(0, 30);
            drawMascot(p, pose, 0);
        });
        const QImage alone = Probe::render({140, 200}, scale, [&](QPainter& p) {
            p.translate(0, 30);
            // The figure draws a flying bag one unit below its point, so the pose's (70, 0) is
            // matched by a bag at (70, 1).
            drawBag(p, {70, 1}, 0.3);
        });
        const int rows = int((30 + 34) * scale); // down to y = 34 of the figure, above its left hand
        QCOMPARE(drawn.copy(0, 0, drawn.width(), rows), alone.copy(0, 0, alone.width(), rows));
        // Two blank strips would also compare equal, so this probe makes sure that the bag really
        // is in the compared rows.
        QCOMPARE_COLOR(Probe::at(alone, {64.7, 30 + 18.2}, scale), Color::devaLeather());
    }

    void blink_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("closed");

        // The blinks are 4.3 apart: 8.5 is 4.2 plus one period, and at 4.3 the eyes are open
        // again. The row at -0.1 guards against wrapping a negative time, since -0.1 + 4.3 = 4.2
        // would close them.
        QTest::newRow("start") << 0.0 << false;
        QTest::newRow("just before") << 4.15 << false;
        QTest::newRow("closed") << 4.2 << true;
        QTest::newRow("open again") << 4.3 << false;
        QTest::newRow("next blink") << 8.5 << true;
        QTest::newRow("before zero") << -0.1 << false;
    }

    void blink() {
        QFETCH(double, t);
        QFETCH(bool, closed);
        const QImage img = figure(neutral(), t);
        // Two points are needed: the white of one eye gives way to the cover, and the other eye's
        // pupil gives way to the lid line. Eyes that were merely missing would pass the first
        // check but fail the second.
        QCOMPARE_COLOR(at(img, {62, 52.5}), closed ? Color::devaGreen() : Color::devaCream());
        QCOMPARE_COLOR(at(img, {88, 60}), closed ? Color::devaCream() : Color::devaInk()); // lid or pupil
    }

    void coverAlone() {
        // The book without the face: pages, cover and ribbon only.
        const QImage book = Probe::render({140, 200}, scale, [](QPainter& p) { drawBookCover(p, 10, 0); });
        QCOMPARE_COLOR(at(book, {50, 40}), Color::devaGreen());
        QCOMPARE_COLOR(at(book, {62, 52.5}), Color::devaGreen());
        QCOMPARE_COLOR(at(book, {104.5, 11.65}), Color::devaWarm()); // the ribbon's end moved by 10
        QCOMPARE_COLOR(at(book, {97.3, 11.65}), clear);
    }

    void canvasFit_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("roomy");
        QTest::addColumn<QPointF>("origin"); // where the figure's (0, 0) lands
        QTest::addColumn<double>("m");

        // The scale is the smaller of width and height over the frame, which is 140 by 180 or,
        // when roomy, 172 by 226 with the figure at (16, 46) inside it; the rest is split evenly.
        // For 280 by 720 that is min(2, 4) = 2, leaving (720 - 360) / 2 = 180 above. The companion
        // panel is limited by its height, 238 / 226 against 182 / 172.
        QTest::newRow("box") << QSize(140, 180) << false << QPointF(0, 0) << 1.0;
        QTest::newRow("wide, centred") << QSize(280, 180) << false << QPointF(70, 0) << 1.0;
        QTest::newRow("tall, centred") << QSize(280, 720) << false << QPointF(0, 180) << 2.0;
        QTest::newRow("roomy") << QSize(172, 226) << true << QPointF(16, 46) << 1.0;
        QTest::newRow("companion panel")
            << QSize(182, 238) << true
            << QPointF((182 - 172 * 238 / 226.0) / 2 + 16 * 238 / 226.0, 46 * 238 / 226.0) << 238 / 226.0;
    }

    void canvasFit() {
        QFETCH(QSize, size);
        QFETCH(bool, roomy);
        QFETCH(QPointF, origin);
        QFETCH(double, m);

        MascotCanvas canvas(0, false, roomy, false);
        canvas.resize(size);
        // Passing DrawChildren alone leaves out the window background that render() paints by
        // default, so pixels the figure does not cover stay clear.
        const QImage img =
            Probe::render(size, 1, [&](QPainter& p) { canvas.render(&p, {}, {}, QWidget::DrawChildren); });
        auto mapped = [&](QPointF figurePoint) { return origin + figurePoint * m; };
        QCOMPARE_COLOR(Probe::at(img, mapped({50, 40})), Color::devaGreen());
        QCOMPARE_COLOR(Probe::at(img, mapped({36, 80})), Color::devaDeep());
        QCOMPARE_COLOR(Probe::at(img, mapped({24, 60})), clear);
        QCOMPARE_COLOR(Probe::at(img, mapped({128, 62})), Color::devaCream()); // the waving hand
    }

    void stillCanvasNeverMoves() {
        auto shot = [](MascotCanvas& c) {
            c.resize(182, 238);
            return Probe::render({182, 238}, 1,
                                 [&](QPainter& p) { c.render(&p, {}, {}, QWidget::DrawChildren); });
        };
        // The last flag of the three-flag constructor is off in all three, so neither time,
        // walking nor an act may show. The others get values that would change a live picture: a
        // toss time, a blink time and two acts.
        MascotCanvas a(0, false, true, false);
        MascotCanvas b(5.14, true, true, false, SceneAct::run(1));
        MascotCanvas c(4.2, false, true, false, SceneAct::pullCord(0.5));
        const QImage first = shot(a);
        QCOMPARE(shot(b), first);
        QCOMPARE(shot(c), first);

        const QImage expected = Probe::render({182, 238}, 1, [](QPainter& p) {
            MascotCanvas::paint(p, {182, 238}, 0, false, true, true, SceneAct::none());
        });
        QVERIFY(expected != first); // the idle pose at 0 does not wave
    }

    void canvasPoseFollowsAct() {
        auto shot = [](double t, bool walking, SceneAct act) {
            return Probe::render({172, 226}, 1, [&](QPainter& p) {
                MascotCanvas::paint(p, {172, 226}, t, walking, true, true, act);
            });
        };
        // At 172 by 226 the roomy frame has a scale of exactly 1 and its origin at (16, 46), so a
        // direct drawing shifted by that much can be compared pixel for pixel.
        const QImage idle = Probe::render({172, 226}, 1, [](QPainter& p) {
            p.translate(16, 46);
            drawMascot(p, MascotPose::at(2.5, false), 2.5);
        });
        QCOMPARE(shot(2.5, false, SceneAct::none()), idle);
        const QImage jump = Probe::render({172, 226}, 1, [](QPainter& p) {
            p.translate(16, 46);
            drawMascot(p, MascotPose::scene(SceneAct::jump(0.4, 1), 2.5), 2.5);
        });
        // An act takes the place of walking: the canvas is told to walk and must still show the
        // jump. The next check drops the act, and then walking has to make a difference.
        QCOMPARE(shot(2.5, true, SceneAct::jump(0.4, 1)), jump);
        QVERIFY(shot(2.5, true, SceneAct::none()) != idle);
    }

    void liveCanvasTicksOnlyWhileShown() {
        // The clock must be current before the canvas is made, and the canvas must be gone before
        // the clock is taken away again, which is why it lives in an inner block.
        ManualClock clock;
        Clock::setCurrent(&clock);
        double now = 0;
        {
            MascotCanvas canvas(0, false, true, true);
            canvas.resize(182, 238);
            // The lambda holds a reference to now, so changing the variable moves the time the
            // canvas shows. Having a source is not enough to tick: the canvas must also be visible
            // and animated, and the checks below switch these off one by one.
            canvas.follow([&] { return now; });
            QVERIFY(!canvas.isTicking());
            canvas.show();
            QVERIFY(canvas.isTicking());

            now = 4.2; // eyes closed at this time of the source, whatever t says
            QImage img = canvas.grab().toImage();
            // The white of an eye, carried through the roomy frame by hand: (62 + 16, 52.5 + 46)
            // times 238 / 226, plus about 0.43 for centring, is close to (82.6, 103.7).
            const QPointF eye =
                QPointF(16 + 62, 46 + 52.5) * (238 / 226.0) + QPointF((182 - 172 * 238 / 226.0) / 2, 0);
            QCOMPARE_COLOR(Probe::at(img, eye), Color::devaGreen());
            now = 4.3;
            QCOMPARE_COLOR(Probe::at(canvas.grab().toImage(), eye), Color::devaCream());

            // Created after the grabs above, so that their painting is not counted.
            PaintCounter paints(&canvas);
            clock.advance(3 / 60.0);
            // A repaint asked for by a tick is only queued, so the events have to be processed
            // before the count can change.
            QCoreApplication::processEvents();
            QVERIFY(paints.count > 0);

            canvas.setAnimated(false);
            QVERIFY(!canvas.isTicking());
            canvas.setAnimated(true);
            QVERIFY(canvas.isTicking());
            canvas.hide();
            QVERIFY(!canvas.isTicking());
            QCOMPARE(clock.pendingTimers(), 0);
            paints.count = 0;
            clock.advance(1);
            QCoreApplication::processEvents();
            QCOMPARE(paints.count, 0);
            canvas.show();
            // An empty source ends the following, and ticking stops even though the canvas is
            // shown and still animated.
            canvas.follow({});
            QVERIFY(!canvas.isTicking());
            QVERIFY(!canvas.isFollowing());
        }
        Clock::setCurrent(nullptr);
    }

    void closedBook() {
        const QSize size(103, 137);
        auto shot = [&](double t) {
            return Probe::render(size, 2, [&](QPainter& p) { ClosedBookThumbnail::paint(p, size, t); });
        };
        const QImage rest = shot(0);
        QVERIFY(Probe::alike(shot(5), rest)); // a five-second rocking
        // A quarter and three quarters through the period must differ, so a book that never moves
        // cannot pass on the strength of the comparison above.
        QVERIFY(shot(1.25) != shot(3.75));
        // The book stands in the middle, its title in the warm orange.
        QCOMPARE_COLOR(Probe::at(rest, {40, 40}, 2), Color::devaGreen());
        // Glyph shapes depend on the font, so no single pixel of the title is relied on. Instead,
        // more than 150 of the 90 * 40 = 3600 pixels in its area must be within 8 of the warm
        // colour.
        int warm = 0;
        for (int y = 120; y < 160; ++y)
            for (int x = 60; x < 150; ++x)
                warm += Probe::same(QColor::fromRgba(rest.pixel(x, y)), Color::devaWarm(), 8);
        QVERIFY2(warm > 150, qPrintable(QString::number(warm)));
        QCOMPARE_COLOR(Probe::at(rest, {2, 2}, 2), clear);
    }

    // Its fixed parts keep their curves flattened for the scales they are
    // drawn at: drawn again at a scale not kept before, the figure has the
    // very pixels of its first drawing there, flattened anew.
    void drawnAgainAlike_data() {
        QTest::addColumn<MascotPose>("pose");
        QTest::addColumn<double>("t");
        QTest::newRow("idle") << MascotPose::at(1.3, false) << 1.3;
        QTest::newRow("side flip, the back") << MascotPose::at(18.2, false) << 18.2;
        QTest::newRow("walking") << MascotPose::at(0.7, true) << 0.7;
        QTest::newRow("bag in the air") << MascotPose::at(5.14, false) << 5.14;
    }

    void drawnAgainAlike() {
        QFETCH(MascotPose, pose);
        QFETCH(double, t);
        const auto shot = [&](double at) {
            return Probe::render({140, 200}, at, [&](QPainter& p) { drawMascot(p, pose, t); });
        };
        // Two other scales first, which take what may be kept of any part.
        shot(1.31);
        shot(1.33);
        // Earlier rows of this test drew at 1.37 in the same process, so this is a fresh
        // flattening only because of the two shots before it. Take those away and a later row
        // might compare kept curves with themselves.
        const QImage first = shot(1.37);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(shot(1.37), first);
    }

    // Every pixel the figure paints lies inside the bounds given for its
    // pose: idle tricks, walking, the scene's acts and the riders' poses.
    void boundsHoldTheDrawing_data() {
        QTest::addColumn<MascotPose>("pose");
        // One full cycle of 22 in 60 steps, the last at 21.83, which samples the tosses and the
        // flip at several heights.
        for (double t = 0; t < 22; t += 0.37)
            QTest::addRow("idle t=%.2f", t) << MascotPose::at(t, false);
        for (double t : {0.1, 0.3, 0.55, 0.9})
            QTest::addRow("walking t=%.2f", t) << MascotPose::at(t, true);
        for (double p : {0.0, 0.3, 0.5, 0.8, 1.0}) {
            QTest::addRow("jump p=%.1f", p) << MascotPose::scene(SceneAct::jump(p, 1), 2.0);
            QTest::addRow("pull cord p=%.1f", p) << MascotPose::scene(SceneAct::pullCord(p), 2.0);
        }
        QTest::newRow("run") << MascotPose::scene(SceneAct::run(-1), 0.4);
        QTest::newRow("ride") << MascotPose::scene(SceneAct::ride(0.7), 1.1);
        QTest::newRow("surf") << MascotPose::surf(1.2, 0.8);
        // At a kick of 0.25 the foot is at its lowest, 24 below the ground, so the pose tests the
        // bounds where the figure reaches far down.
        QTest::newRow("skate, kick and throw") << MascotPose::skate(0.8, -1, 0.25, 0.5, pi);
        QTest::newRow("prone") << MascotPose::prone(1.3, 1, 0.5);
        QTest::newRow("still") << MascotPose::still();
    }

    void boundsHoldTheDrawing() {
        QFETCH(MascotPose, pose);
        const QRectF bounds = mascotBounds(pose);
        // Room around the figure box for anything that would stray out.
        const QPointF origin(100, 120);
        const QImage img = Probe::render({340, 440}, 1, [&](QPainter& p) {
            p.translate(origin);
            drawMascot(p, pose, 1.3);
        });
        // toAlignedRect rounds outwards, so a pixel that the bounds cover only in part still
        // counts as inside.
        const QRect inside = bounds.translated(origin).toAlignedRect();
        // Without this flag an empty picture would pass, as it has no pixel to lie outside.
        bool drawn = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (qAlpha(img.pixel(x, y)) == 0)
                    continue;
                drawn = true;
                QVERIFY2(inside.contains(x, y),
                         qPrintable(QStringLiteral("(%1, %2) is painted outside").arg(x).arg(y)));
            }
        QVERIFY(drawn);
    }
};

// The canvas tests create widgets, and those need the application object that this macro sets up
// before running the tests.
QTEST_MAIN(TestMascotDrawing)
#include "tst_mascotdrawing.moc"
