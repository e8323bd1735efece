/*
 * Checks the small widgets of a session screen: how GoalBar turns progress into a fill and a
 * colour, how SessionClockText keeps its digits equally wide, and how OptionalScroll rebuilds its
 * content when scrolling is switched. The bar is tested twice, first through its static functions
 * with a table of values and then by reading single pixels of a rendered bar. render() puts clocks
 * and bars on one sheet and keeps the picture.
 */
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"

#include "KitTest.h"

#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

class TestSessionWidgets : public QObject {
    Q_OBJECT

private slots:
    void goalBarFill_data();
    void goalBarFill();
    void goalBarDrawsWithinTrack();
    void clockDigitsKeepOneWidth();
    void optionalScroll();
    void render();
};

void TestSessionWidgets::goalBarFill_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("reached");
    // Just short of the goal must not be rounded up: the bar is nearly full but keeps the
    // unreached colour.
    QTest::newRow("almost") << 0.999 << 0.999 << false;
    QTest::newRow("exactly the goal") << 1.0 << 1.0 << true;
    QTest::newRow("beyond the goal") << 1.7 << 1.0 << true;
    QTest::newRow("negative") << -0.2 << 0.0 << false;
    // NaN fails every ordered comparison, so it can slip through a plain range clamp. It has to
    // end as an empty, unreached bar.
    QTest::newRow("undefined") << std::numeric_limits<double>::quiet_NaN() << 0.0 << false;
    QTest::newRow("half") << 0.5 << 0.5 << false;
}

void TestSessionWidgets::goalBarFill() {
    QFETCH(double, progress);
    QFETCH(double, fraction);
    QFETCH(bool, reached);
    // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing at zero, so the rows
    // expecting 0.0 need an exact zero.
    QCOMPARE(GoalBar::fillFraction(progress), fraction);
    QCOMPARE(GoalBar::fillColor(progress), reached ? mint() : Color::devaCream());
}

void TestSessionWidgets::goalBarDrawsWithinTrack() {
    auto pixelAt = [](double progress, int x) {
        GoalBar bar(progress, 6);
        bar.resize(200, 6);
        // The image is 40 pixels wider than the bar, so columns 200 to 239 stay black unless the
        // bar paints outside itself.
        QImage image(240, 6, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // Leaving out DrawWindowBackground keeps the black underneath, which the translucent track
        // is measured against.
        bar.render(&image, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(x, 3);
    };
    QCOMPARE(pixelAt(1.7, 150).rgb(), mint().rgb());
    QCOMPARE(pixelAt(1.7, 220).rgb(), QColor(Qt::black).rgb()); // never wider than the track
    // The fill ends at 0.999 * 200 = 199.8, so column 150 lies well inside it.
    QCOMPARE(pixelAt(0.999, 150).rgb(), Color::devaCream().rgb());
    // 0.18 * 255 is about 46, which falls between the two bounds. Equal red and blue then rule out
    // a tinted fill.
    const QColor track = pixelAt(-0.2, 100);
    QVERIFY(track.red() > 30 && track.red() < 60); // white at 0.18 over black: the empty track only
    QCOMPARE(track.red(), track.blue());
}

void TestSessionWidgets::clockDigitsKeepOneWidth() {
    SessionClockText clock(QStringLiteral("9:59"));
    QCOMPARE(clock.font().pixelSize(), 64);
    QVERIFY(clock.font().bold());
    const QFontMetricsF m(clock.font());
    const qreal zero = m.horizontalAdvance(QLatin1Char('0'));
    // If one digit were narrower than the others, the clock would shift sideways as it counts.
    for (char d = '1'; d <= '9'; ++d)
        QCOMPARE(m.horizontalAdvance(QLatin1Char(d)), zero);
    // "10:00" has exactly one digit more than "9:59", so the colon's width cancels out.
    QCOMPARE(m.horizontalAdvance(QStringLiteral("10:00")) - m.horizontalAdvance(QStringLiteral("9:59")),
             zero);
}

void TestSessionWidgets::optionalScroll() {
    int builds = 0;
    OptionalScroll scroll(false, [&] {
        ++builds;
        auto* content = new QWidget;
        // Far taller than the 400 pixels of the widget, so the scrolling variant is sure to have
        // something to scroll.
        content->setMinimumHeight(2000);
        return content;
    });
    scroll.resize(300, 400);
    scroll.show();
    QCOMPARE(builds, 1);
    QVERIFY(!scroll.scrollArea());
    QCOMPARE(scroll.content()->parentWidget(), &scroll);

    scroll.setScrolls(true);
    // Each switch calls the builder again, so a pointer to earlier content must not be kept;
    // content() has to be asked anew.
    QCOMPARE(builds, 2);
    QVERIFY(scroll.scrollArea());
    QCOMPARE(scroll.scrollArea()->widget(), scroll.content());
    // The scroll bar gets its range only once layout events have run, so the check is retried
    // while events are processed.
    QTRY_VERIFY(scroll.scrollArea()->verticalScrollBar()->maximum() > 0);

    scroll.setScrolls(false);
    QCOMPARE(builds, 3);
    QVERIFY(!scroll.scrollArea());
    QCOMPARE(scroll.content()->parentWidget(), &scroll);
}

void TestSessionWidgets::render() {
    QWidget sheet;
    auto* column = new QVBoxLayout(&sheet);
    // addWidget() on an installed layout makes the sheet the parent, so these widgets are deleted
    // with it.
    column->addWidget(new SessionClockText(QStringLiteral("24:59")));
    column->addWidget(new GoalBar(0.4));
    column->addWidget(new GoalBar(0.999));
    column->addWidget(new GoalBar(1.7));
    column->addWidget(new GoalBar(-0.2, 10));
    column->addWidget(new SessionClockText(QStringLiteral("1:02:03"), 32, Color::devaCream()));
    sheet.resize(360, sheet.sizeHint().height());
    sheet.show();
    QCoreApplication::processEvents();
    KitTest::keep(KitTest::renderOnWave(&sheet), QStringLiteral("sessionwidgets"));
}

QTEST_MAIN(TestSessionWidgets)
#include "tst_sessionwidgets.moc"
