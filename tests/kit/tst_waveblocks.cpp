/*
 * Checks the click-catching colour, the centred column and the expand button of the wave window.
 * The button tests act through WaveWindow::shared(), one object for the whole run, so cleanup()
 * puts its toggle and expanded flag back after each test. The column test lays a widget out in a
 * real panel and compares its final geometry.
 */
#include "kit/WaveBlocks.h"

#include "KitTest.h"

#include <QVBoxLayout>

class TestWaveBlocks : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void catchClicksIsAlmostClearBlack();
    void waveColumn_data();
    void waveColumn();
    void expandButtonBeforeToggleDoesNothing();
    void expandButtonCallsToggleAndFollowsExpanded();
};

void TestWaveBlocks::cleanup() {
    // The toggle set in the last test captures that test's local counter by reference, so it must
    // not survive the test.
    WaveWindow::shared().setToggle({});
    WaveWindow::shared().setExpanded(false);
}

void TestWaveBlocks::catchClicksIsAlmostClearBlack() {
    const QColor c = devaCatchClicks();
    QCOMPARE(c.rgb() & 0xFFFFFF, 0u);
    // An alpha of 0.01 is 2.55 out of 255. The tolerance admits both neighbours, 2 (0.0078) and 3
    // (0.0118), while the next check rules out zero.
    QVERIFY(qAbs(c.alphaF() - 0.01) < 0.003);
    QVERIFY(c.alpha() > 0);
}

void TestWaveBlocks::waveColumn_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("contentMaxWidth");
    QTest::addColumn<QRect>("expected");
    // The column is at most 820 wide and centred: (1800 − 820) / 2 = 490, and (900 − 820) / 2 =
    // 40. A 600-wide screen leaves no margin. Content limited to 500 still starts at 490 instead
    // of being centred at 650.
    QTest::newRow("enlarged wave, 1800 wide")
        << QSize(1800, 1000) << QWIDGETSIZE_MAX << QRect(490, 0, 820, 1000);
    QTest::newRow("normal wave, 900 wide") << QSize(900, 700) << QWIDGETSIZE_MAX << QRect(40, 0, 820, 700);
    QTest::newRow("narrower than a column") << QSize(600, 500) << QWIDGETSIZE_MAX << QRect(0, 0, 600, 500);
    QTest::newRow("narrow content sits at the column's leading edge")
        << QSize(1800, 1000) << 500 << QRect(490, 0, 500, 1000);
}

void TestWaveBlocks::waveColumn() {
    QFETCH(QSize, screen);
    QFETCH(int, contentMaxWidth);
    QFETCH(QRect, expected);
    QWidget panel;
    auto* content = new QWidget;
    content->setMaximumWidth(contentMaxWidth);
    auto* l = new QVBoxLayout(&panel);
    l->setContentsMargins(0, 0, 0, 0);
    // The :: is needed because the test method of the same name hides the free function.
    l->addWidget(::waveColumn(content));
    panel.resize(screen);
    panel.show();
    QCoreApplication::processEvents();
    QCOMPARE(content->geometry(), expected);
    // the column fills the screen, so the content's top is the panel's top
    QCOMPARE(content->mapTo(&panel, QPoint(0, 0)).y(), 0);
}

void TestWaveBlocks::expandButtonBeforeToggleDoesNothing() {
    ExpandButton button;
    button.resize(button.sizeHint());
    button.show();
    // No toggle is set at this point, so the click has to pass without calling an empty function
    // and without expanding.
    KitTest::click(&button);
    QCOMPARE(WaveWindow::shared().expanded(), false);
    QCOMPARE(button.size(), QSize(28, 28));
}

void TestWaveBlocks::expandButtonCallsToggleAndFollowsExpanded() {
    int calls = 0;
    // Plays the window's part: it flips the flag, and the button is expected to change symbol,
    // tooltip and picture from that flag alone.
    WaveWindow::shared().setToggle([&] {
        ++calls;
        WaveWindow::shared().setExpanded(!WaveWindow::shared().expanded());
    });
    ExpandButton button;
    button.resize(button.sizeHint());
    button.show();
    QCOMPARE(button.symbol(), QStringLiteral("arrow.up.left.and.arrow.down.right"));
    QCOMPARE(button.toolTip(), QStringLiteral("Powiększ na cały ekran"));
    const QImage small = KitTest::renderOnWave(&button, 4);
    KitTest::click(&button);
    QCOMPARE(calls, 1);
    QCOMPARE(button.symbol(), QStringLiteral("arrow.down.right.and.arrow.up.left"));
    QCOMPARE(button.toolTip(), QStringLiteral("Przywróć rozmiar"));
    const QImage big = KitTest::renderOnWave(&button, 4);
    QVERIFY(small != big);
    KitTest::keep(small, QStringLiteral("expand-off"));
    KitTest::keep(big, QStringLiteral("expand-on"));
}

QTEST_MAIN(TestWaveBlocks)
#include "tst_waveblocks.moc"
