/*
 * Renders the app icon and the mascot's frame strip into images and compares chosen pixels, sizes
 * and rectangles with values worked out here. The icon is drawn once before the rows run, and each
 * row then samples one point of it. The strip is built anew for each list of times, and the
 * rectangles it reports are checked against the grid as well as against the picture. Caption text
 * is tested apart from its drawing, where pixels only tell that something dark stands in the right
 * place.
 */
#include "Probe.h"
#include "companion/IconViews.h"
#include "kit/Palette.h"

#include <QTest>
#include <cmath>
#include <numbers>

namespace {

const QColor clear(0, 0, 0, 0);
const QColor frameBackground = Color::hex(0xEFE6D2);

// The strip render mode's times.
const QList<double> stripTimes = {3.9,   4.15,  4.36, 4.6,   4.85, 5.1,  5.3,   5.5,  5.7,  5.85,  6.0,
                                  6.25,  6.5,   12.2, 12.5,  12.8, 13.1, 13.4,  13.7, 16.9, 17.25, 17.45,
                                  17.65, 17.85, 18.0, 18.15, 18.3, 18.5, 18.75, 19.0, 19.2};

// A new QImage holds undefined pixels, so it is cleared first; what the widget leaves unpainted
// then reads as transparent.
QImage rendered(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w.render(&img);
    return img;
}

// Blends over an opaque colour and gives an opaque one, with both alpha channels left aside; the
// 0.5 rounds to the nearest step. A channel of 200 under 100 at 0.42 gives 116 + 42 = 158.
QColor mix(const QColor& under, const QColor& over, double opacity) {
    auto ch = [&](int a, int b) { return int(a * (1 - opacity) + b * opacity + 0.5); };
    return QColor(ch(under.red(), over.red()), ch(under.green(), over.green()),
                  ch(under.blue(), over.blue()));
}

} // namespace

class TestIconViews : public QObject {
    Q_OBJECT

    QImage m_icon;

private slots:
    void initTestCase() {
        AppIconView view;
        m_icon = rendered(view);
    }

    void icon_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("color");

        const QColor top = Color::hex(0xFBF4E4), bottom = Color::hex(0xE8D9BA);
        // The figure stands at 4 times its size in the 560 x 720 frame at (232, 132).
        auto figure = [](double x, double y) { return QPoint(int(232 + 4 * x), int(132 + 4 * y)); };
        QTest::newRow("transparent corner") << QPoint(2, 2) << clear;
        QTest::newRow("outside the card's rounded corner") << QPoint(110, 110) << clear;
        QTest::newRow("below the card") << QPoint(512, 1000) << clear;
        // Sampled just inside the card, whose gradient runs from y = 100 over 824 pixels; this
        // near the ends it differs from the end colours by less than one step.
        QTest::newRow("card top") << QPoint(512, 101) << top;
        QTest::newRow("card bottom") << QPoint(512, 922) << bottom;
        // Line 0 at j = 75, over the card's gradient three quarters down.
        const double y = 760 + 16 * std::sin(2.2 * std::numbers::pi * 75 / 80);
        // The sine is about 0.195 here, so y is 763.1 and the pixel row 763. Its centre, 763.5,
        // lies 663.5 / 824 = 0.805 down the gradient; that colour is mixed first and the green
        // laid over it at 0.42.
        QTest::newRow("first wave line")
            << QPoint(872, int(y))
            << mix(mix(top, bottom, (int(y) + 0.5 - 100) / 824), Color::devaGreen(), 0.42);
        QTest::newRow("green cover") << figure(50, 40) << Color::devaGreen();
        QTest::newRow("cream pages") << figure(112.4, 60) << Color::devaCream();
        QTest::newRow("eye") << figure(62, 52.5) << Color::devaCream();
        QTest::newRow("waving hand") << figure(128, 62) << Color::devaCream();
        QTest::newRow("terracotta shoe") << figure(51, 161.5) << Color::devaTerracotta();
        QTest::newRow("leather bag") << figure(14, 134) << Color::devaLeather();
    }

    void icon() {
        QFETCH(QPoint, point);
        QFETCH(QColor, color);

        QCOMPARE(m_icon.size(), QSize(1024, 1024));
        const QColor actual = QColor::fromRgba(m_icon.pixel(point));
        QVERIFY2(Probe::same(actual, color, 4),
                 qPrintable(Probe::describe(actual) + " instead of " + Probe::describe(color)));
    }

    void stripLayout_data() {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QList<int>>("rows"); // frames in each row

        // A row takes 8 frames before the next begins, so 31 makes 8 + 8 + 8 + 7. The numbers in a
        // row list must add up to the number of times.
        QTest::newRow("render mode's 31 frames") << stripTimes << QList<int>{8, 8, 8, 7};
        QTest::newRow("nine frames") << stripTimes.mid(0, 9) << QList<int>{8, 1};
        QTest::newRow("one frame") << QList<double>{0} << QList<int>{1};
        QTest::newRow("eight frames") << stripTimes.mid(0, 8) << QList<int>{8};
        QTest::newRow("none") << QList<double>{} << QList<int>{};
    }

    void stripLayout() {
        QFETCH(QList<double>, times);
        QFETCH(QList<int>, rows);

        MascotStripView strip(times);
        const QImage img = rendered(strip);
        // An empty range has no largest element to read, hence the case for no rows; the strip is
        // then just its margins, 16 x 16.
        const int widest = rows.isEmpty() ? 0 : *std::max_element(rows.begin(), rows.end());
        // Read from the view and only held to a range, as the positions below build on it. Frame 0
        // is asked for even when the strip has none.
        const int caption = strip.captionRect(0).height();
        QVERIFY(caption >= 11 && caption <= 16);
        // Margins of 8 on both sides, then the frames and the gaps between them: nine frames give
        // 16 + 8 * 172 + 7 * 6 = 1434 across.
        const QSize expected(16 + widest * 172 + std::max(0, widest - 1) * 6,
                             16 + int(rows.size()) * (226 + 2 + caption) +
                                 std::max(0, int(rows.size()) - 1) * 6);
        QCOMPARE(strip.size(), expected);
        QCOMPARE(img.size(), expected);

        QCOMPARE_COLOR(Probe::at(img, {3, 3}), QColor(Qt::white));
        int frame = 0;
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < 8; ++c) {
                // Frames start at the leading edge, 6 apart, each 172 x 226 and captioned below.
                const QPoint corner(8 + c * 178, 8 + r * (226 + 2 + caption + 6));
                if (c < rows[r]) {
                    QCOMPARE(strip.frameRect(frame), QRect(corner, QSize(172, 226)));
                    QCOMPARE_COLOR(Probe::at(img, corner + QPoint(1, 1)), frameBackground);
                    QCOMPARE_COLOR(Probe::at(img, corner + QPoint(171, 225)), frameBackground);
                    QCOMPARE_COLOR(Probe::at(img, corner + QPoint(-1, 100)), QColor(Qt::white));
                    QCOMPARE(strip.captionRect(frame).top(), corner.y() + 228);
                    // A figure standing idle: its cover 16 + 50, 46 + 45 into the roomy frame.
                    if (times[frame] < 4)
                        QCOMPARE_COLOR(Probe::at(img, corner + QPoint(66, 91)), Color::devaGreen());
                    ++frame;
                } else if (corner.x() < img.width()) {
                    // An unfilled cell has to stay white where the picture reaches it. With one
                    // frame the picture is 188 wide, so the cell at x = 186 is still probed at
                    // 187, in the right margin, and the cells after it are skipped.
                    QCOMPARE_COLOR(Probe::at(img, corner + QPoint(1, 1)), QColor(Qt::white));
                }
            }
        }
        QCOMPARE(frame, int(times.size()));
    }

    void captionsAreDrawn() {
        MascotStripView strip(stripTimes.mid(0, 2));
        const QImage img = rendered(strip);
        for (int i = 0; i < 2; ++i) {
            const QRect line = strip.captionRect(i);
            // The bounds start crossed over, so the first dark pixel sets both; with none found
            // the count check below fails before they are used.
            int dark = 0, left = line.right(), right = line.left();
            for (int y = line.top(); y <= line.bottom(); ++y) {
                for (int x = line.left(); x <= line.right(); ++x) {
                    if (qGray(img.pixel(x, y)) < 100) {
                        ++dark;
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
            // Six monospaced characters, centred under the frame.
            QVERIFY(right - left > 30 && right - left < 50);
            QVERIFY(std::abs((left + right) / 2.0 - line.center().x()) < 3);
        }
    }

    void caption_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("text");

        QTest::newRow("two decimals") << 2.5 << "t=2.50";
        QTest::newRow("zero") << 0.0 << "t=0.00";
        QTest::newRow("first of the strip") << 3.9 << "t=3.90";
        QTest::newRow("last of the strip") << 19.2 << "t=19.20";
        // Tells rounding from cutting off, which would give 4.15.
        QTest::newRow("rounded") << 4.155 << "t=4.16";
        QTest::newRow("negative") << -1.0 << "t=-1.00";
    }

    void caption() {
        QFETCH(double, t);
        QFETCH(QString, text);
        QCOMPARE(MascotStripView::caption(t), text);
    }
};

QTEST_MAIN(TestIconViews)
#include "tst_iconviews.moc"
