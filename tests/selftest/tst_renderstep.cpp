/*
 * Draws small flat-coloured widgets through the Render functions and reads single pixels back,
 * either from an image in memory or from a PNG file on disk. The red top-left point of a swatch
 * marks where it landed, and its fill shows how far it reaches. Tiles and sheets are built from
 * such swatches, so each expected position follows from a margin, a spacing and a centring sum.
 * The last test leaves drawing aside and checks the unique temporary paths that SampleStore hands
 * out and removes.
 */
#include "TestSupport.h"
#include "selftest/RenderStep.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A plain widget of a fixed size filled with one colour, and a red pixel at
// its top-left point.
class Swatch : public QWidget {
public:
    Swatch(QSize size, QColor colour)
        : m_colour(colour) {
        // The fixed size keeps layouts from stretching the swatch, and the pixel sums in the tests
        // depend on that.
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
        // Painted after the fill, which would otherwise cover it.
        p.fillRect(QRect(0, 0, 1, 1), Qt::red);
    }

private:
    QColor m_colour;
};

// A failed read gives a null image of size 0 × 0, so the size comparisons in the tests fail
// cleanly. Naming the format keeps the read independent of a suffix, which the file called
// --selftest lacks.
QImage readPng(const QString& path) {
    QImageReader reader(path, "png");
    return reader.read();
}

} // namespace

// The tests share one temporary folder, so each picks file names of its own; only scale.png is
// written twice, once for each data row.
class TestRenderStep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rendersAtTheModesScale_data();
    void rendersAtTheModesScale();
    void writesAndReplacesFiles();
    void failuresGiveOneAndNoFile();
    void sheetSizes_data();
    void sheetSizes();
    void sheetBackgroundAndAlignment();
    void nestedLayoutsAreLaidOutWithoutShowing();
    void waveTile();
    void sampleStoreNames();

private:
    QTemporaryDir m_dir;
};

void TestRenderStep::initTestCase() {
    TestSupport::requirePrivateHome();
    // A failure here stops the whole run, since Qt Test skips the test functions when initTestCase
    // fails.
    QVERIFY(m_dir.isValid());
}

void TestRenderStep::rendersAtTheModesScale_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("2") << 2.0;
}

void TestRenderStep::rendersAtTheModesScale() {
    QFETCH(double, scale);
    Swatch swatch(QSize(30, 20), Qt::green);
    const QString path = m_dir.filePath(QStringLiteral("scale.png"));
    QCOMPARE(Render::toPng(swatch, scale, path), 0);
    const QImage image = readPng(path);
    // The products are doubles narrowed to int, which is exact for the scales used: scale 2 gives
    // 60 × 40.
    QCOMPARE(image.size(), QSize(30 * scale, 20 * scale));
    // One point at the top left covers scale × scale pixels.
    QCOMPARE(image.pixelColor(int(scale) - 1, int(scale) - 1), QColor(Qt::red));
    // At scale 2 red covers pixels 0 and 1 on both axes, so (1, 1) is red and (2, 2) is already
    // green, with no blended border between them.
    QCOMPARE(image.pixelColor(int(scale), int(scale)), QColor(Qt::green));
    // The far corner shows that the painting was scaled too, not just the canvas enlarged.
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::green));
}

void TestRenderStep::writesAndReplacesFiles() {
    const QString path = m_dir.filePath(QStringLiteral("replace.png"));
    {
        // The inner scope closes the file, and so flushes it, before the picture goes to the same
        // path.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x')); // longer than the picture: must not leave a tail
    }
    Swatch swatch(QSize(10, 10), Qt::white);
    QCOMPARE(Render::toPng(swatch, 1, path), 0);
    // A PNG reader stops at the end chunk, so a good read alone would not reveal leftover bytes;
    // the file size does.
    QVERIFY(QFileInfo(path).size() < 100000);
    QCOMPARE(readPng(path).size(), QSize(10, 10));

    // A relative path resolves against the working folder, whatever it looks like.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // The status is kept and compared only after the working folder is restored. QCOMPARE returns
    // from the function on failure, which would leave the later tests in the wrong folder.
    const int status = Render::toPng(swatch, 1, QStringLiteral("--selftest"));
    QDir::setCurrent(before);
    QCOMPARE(status, 0);
    QCOMPARE(readPng(m_dir.filePath(QStringLiteral("--selftest"))).size(), QSize(10, 10));
}

void TestRenderStep::failuresGiveOneAndNoFile() {
    Swatch swatch(QSize(10, 10), Qt::white);
    const QString missing = m_dir.filePath(QStringLiteral("missing/folder/out.png"));
    QCOMPARE(Render::toPng(swatch, 1, missing), 1);
    QVERIFY(!QFileInfo::exists(missing));
    // The parent folders must not be created on the way to the failure either.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("missing"))));

    QCOMPARE(Render::toPng(swatch, 1, QString()), 1);
    QCOMPARE(Render::toPng(swatch, 1, m_dir.path()), 1); // a folder is no file

    const QString locked = m_dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked));
    // Reading and entering stay allowed but creating a file does not. Root is not bound by this,
    // hence the test of isWritable before the check.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(locked).isWritable())
        qInfo("running with permissions that ignore a read-only folder");
    else
        QCOMPARE(Render::toPng(swatch, 1, locked + QStringLiteral("/out.png")), 1);

    // No width means no pixels, so there is nothing to encode even though the path itself is fine.
    Swatch empty(QSize(0, 10), Qt::white);
    const QString emptyPath = m_dir.filePath(QStringLiteral("empty.png"));
    QCOMPARE(Render::toPng(empty, 1, emptyPath), 1);
    QVERIFY(!QFileInfo::exists(emptyPath));
    QVERIFY(Render::writePng(QImage(), emptyPath) == 1 && !QFileInfo::exists(emptyPath));
}

void TestRenderStep::sheetSizes_data() {
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QSize>("size");
    // A tile is 540 × 720, the margin 12 and the spacing 16. One tile gives 12 + 540 + 12 = 564 by
    // 12 + 720 + 12 = 744, and two give 12 + 540 + 16 + 540 + 12 = 1120.
    QTest::newRow("one") << 1 << QSize(564, 744);
    QTest::newRow("two") << 2 << QSize(1120, 744);
    QTest::newRow("four") << 4 << QSize(2232, 744);
}

void TestRenderStep::sheetSizes() {
    QFETCH(int, tiles);
    QFETCH(QSize, size);
    std::vector<std::unique_ptr<QWidget>> cells;
    for (int i = 0; i < tiles; ++i)
        cells.push_back(Render::onWave(std::make_unique<Swatch>(QSize(200, 300), Qt::blue)));
    auto sheet = Render::sheet(std::move(cells));
    QCOMPARE(Render::image(*sheet, 1).size(), size);
    // Margins and spacing scale along with the tiles, so the whole size doubles.
    QCOMPARE(Render::image(*sheet, 2).size(), size * 2);
}

void TestRenderStep::sheetBackgroundAndAlignment() {
    // Two cells of different heights, no spacing and a margin of 18, as the
    // companions use it.
    std::vector<std::unique_ptr<QWidget>> cells;
    cells.push_back(std::make_unique<Swatch>(QSize(40, 100), Qt::blue));
    cells.push_back(std::make_unique<Swatch>(QSize(40, 50), Qt::green));
    // The options are margin, spacing and vertical alignment, in that order.
    auto sheet = Render::sheet(std::move(cells), {18, 0, Qt::AlignVCenter});
    const QImage image = Render::image(*sheet, 1);
    QCOMPARE(image.size(), QSize(18 + 80 + 18, 18 + 100 + 18));
    const QColor background(0xD9, 0xD2, 0xC3);
    QCOMPARE(image.pixelColor(0, 0), background);
    QCOMPARE(image.pixelColor(17, 17), background);
    // The first cell covers x 18 to 57 and y 18 to 117. The second starts at x 58 and, being 50
    // high in a row of 100, at y 18 + 25 = 43, so it ends at y 92.
    QCOMPARE(image.pixelColor(18, 18), QColor(Qt::red));
    QCOMPARE(image.pixelColor(57, 60), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(58, 60), QColor(Qt::green)); // no space between the cells
    QCOMPARE(image.pixelColor(60, 42), background);        // the short cell is centred
    QCOMPARE(image.pixelColor(58, 43), QColor(Qt::red));
    QCOMPARE(image.pixelColor(60, 94), background);
    QCOMPARE(image.pixelColor(115, 135), background);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 255);

    std::vector<std::unique_ptr<QWidget>> top;
    top.push_back(std::make_unique<Swatch>(QSize(40, 100), Qt::blue));
    top.push_back(std::make_unique<Swatch>(QSize(40, 50), Qt::green));
    // With margin 12 and spacing 16 the first cell ends at x 51, the gap runs from 52 to 67 and
    // the second cell starts at 68. Both tops lie at y 12.
    auto topSheet = Render::sheet(std::move(top), {12, 16, Qt::AlignTop});
    const QImage topImage = Render::image(*topSheet, 1);
    QCOMPARE(topImage.size(), QSize(12 + 40 + 16 + 40 + 12, 124));
    QCOMPARE(topImage.pixelColor(68, 12), QColor(Qt::red));
    QCOMPARE(topImage.pixelColor(60, 30), background);
}

void TestRenderStep::nestedLayoutsAreLaidOutWithoutShowing() {
    auto screen = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(screen.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Swatch(QSize(100, 40), Qt::blue));
    column->addWidget(new Swatch(QSize(100, 40), Qt::green));
    // Exactly the two swatches stacked, so the column has no spare room to share out.
    screen->setFixedSize(100, 80);
    std::vector<std::unique_ptr<QWidget>> cells;
    cells.push_back(std::move(screen));
    auto sheet = Render::sheet(std::move(cells));
    QVERIFY(!sheet->isVisible());
    // A layout is normally activated when its window is shown. Here the rendering has to bring
    // that about, or both swatches would lie on top of each other at the screen's corner.
    const QImage image = Render::image(*sheet, 1);
    QCOMPARE(image.size(), QSize(124, 104));
    QCOMPARE(image.pixelColor(12, 12), QColor(Qt::red));
    QCOMPARE(image.pixelColor(50, 30), QColor(Qt::blue));
    // The second swatch begins at 12 + 40 = 52.
    QCOMPARE(image.pixelColor(12, 52), QColor(Qt::red));
    QCOMPARE(image.pixelColor(50, 70), QColor(Qt::green));
}

void TestRenderStep::waveTile() {
    QList<QRectF> targets;
    // Notes each call as well as painting, so the test can tell how often the backdrop ran and
    // with which rectangle. It refers to targets, which is declared first and so outlives the
    // tiles.
    auto backdrop = [&](QPainter& p, const QRectF& target) {
        targets << target;
        p.fillRect(target, Qt::darkCyan);
    };
    auto tile = Render::onWave(std::make_unique<Swatch>(QSize(200, 100), Qt::blue), backdrop);
    QCOMPARE(tile->size(), QSize(540, 720));
    const QImage image = Render::image(*tile, 1);
    QCOMPARE(image.size(), QSize(540, 720));
    QCOMPARE(targets.size(), 1);
    QCOMPARE(targets.first(), QRectF(0, 0, 540, 720));
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::darkCyan));
    QCOMPARE(image.pixelColor(170, 310), QColor(Qt::red)); // centred: (540 − 200) / 2, (720 − 100) / 2
    QCOMPARE(image.pixelColor(269, 359), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(169, 310), QColor(Qt::darkCyan));

    // A screen larger than the tile is clipped to it.
    auto big = Render::onWave(std::make_unique<Swatch>(QSize(600, 800), Qt::blue), backdrop);
    const QImage clipped = Render::image(*big, 1);
    QCOMPARE(clipped.size(), QSize(540, 720));
    // Centred, the screen starts at (−30, −40) and its red point is cut off. Placed at the tile's
    // corner it would show red here.
    QCOMPARE(clipped.pixelColor(0, 0), QColor(Qt::blue));

    // By default the tile shows the grown deva wave: deep water over the
    // whole tile, a little ripple at its edge.
    auto wave = Render::onWave(std::make_unique<Swatch>(QSize(10, 10), Qt::blue));
    const QImage sea = Render::image(*wave, 1);
    // The points keep clear of the small swatch in the middle, which covers x 265 to 274 and y 355
    // to 364.
    for (const QPoint at : {QPoint(20, 20), QPoint(270, 100), QPoint(520, 700), QPoint(100, 600)}) {
        const QColor c = sea.pixelColor(at);
        QVERIFY2(c.alpha() == 255 && c.blue() > c.red(),
                 qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    }
    QVERIFY(sea.pixelColor(269, 100) != sea.pixelColor(269, 650)); // the gradient runs top to bottom
}

void TestRenderStep::sampleStoreNames() {
    const QString temp = QDir::tempPath();
    const QString a = SampleStore::path(QStringLiteral("render-reading-"), QStringLiteral(".json"));
    const QString b = SampleStore::path(QStringLiteral("render-reading-"), QStringLiteral(".json"));
    QVERIFY(a != b);
    QVERIFY2(a.startsWith(temp + QLatin1Char('/')), qPrintable(a));
    // The name must hold 32 upper-case hex digits in groups joined by four hyphens, which is the
    // 36 characters the folder pattern below counts.
    const QRegularExpression name(QStringLiteral(
        "^render-reading-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json$"));
    QVERIFY2(name.match(QFileInfo(a).fileName()).hasMatch(), qPrintable(a));
    QVERIFY(QFileInfo(QFileInfo(a).path()).isDir());

    const QString folder = SampleStore::path(QStringLiteral("reading-shelf-"));
    QVERIFY(QRegularExpression(QStringLiteral("/reading-shelf-[0-9A-F-]{36}$")).match(folder).hasMatch());
    // A nested folder and a file make the folder non-empty, so removing it has to be recursive.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
    QFile file(folder + QStringLiteral("/reading.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SampleStore::remove(folder);
    QVERIFY(!QFileInfo::exists(folder));

    QFile store(a);
    QVERIFY(store.open(QIODevice::WriteOnly));
    store.close();
    SampleStore::remove(a);
    QVERIFY(!QFileInfo::exists(a));
    SampleStore::remove(a); // already gone: nothing happens
}

QTEST_MAIN(TestRenderStep)
#include "tst_renderstep.moc"
