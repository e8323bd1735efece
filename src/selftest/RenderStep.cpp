/*
 * Turns live widgets into a PNG without showing a window. A screen is placed on a wave tile, the
 * tiles are lined up on a sheet, the sheet is laid out and painted into an image, and the image is
 * encoded and written. Ownership moves one way, from unique_ptr to Qt parent, so destroying the
 * sheet deletes everything on it. Failures travel as a null image, which the writing step turns
 * into status 1.
 */
#include "selftest/RenderStep.h"

#include "kit/Palette.h"
#include "kit/WaveDrawings.h"
#include "platform/JsonFile.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace {

class SheetBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), Color::hex(0xD9D2C3));
    }
};

class WaveTile : public QWidget {
public:
    explicit WaveTile(Render::WaveBackdrop backdrop)
        : m_backdrop(std::move(backdrop)) {
        setFixedSize(Render::tileSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Calling an empty std::function throws, so a tile without a backdrop stays bare.
        if (!m_backdrop)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The wave fills the tile's own rectangle whatever the widget's size.
        m_backdrop(p, QRectF(QPointF(0, 0), QSizeF(Render::tileSize)));
    }

private:
    Render::WaveBackdrop m_backdrop;
};

// Room for the wave's ripples beyond the tile; less than the sheet's spacing.
constexpr int kBleed = 8;

// The backdrop of an unclipped tile: a sibling under it, a little larger,
// that follows the tile wherever the sheet lays it out.
class WaveBleed : public QWidget {
public:
    explicit WaveBleed(Render::WaveBackdrop backdrop, QWidget* parent)
        : QWidget(parent)
        , m_backdrop(std::move(backdrop)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The widget starts 8 points left of and above the tile, so this shift brings the wave's
        // origin back to the tile's own corner.
        p.translate(kBleed, kBleed);
        m_backdrop(p, QRectF(QPointF(0, 0), QSizeF(Render::tileSize)));
    }

private:
    Render::WaveBackdrop m_backdrop;
};

// A widget cannot paint outside itself, so the wave is left to a sibling that exists only while
// the tile has a parent. The sibling stays out of the layout and takes no room in the row.
class UnclippedTile : public QWidget {
public:
    explicit UnclippedTile(Render::WaveBackdrop backdrop)
        : m_backdrop(std::move(backdrop)) {
        setFixedSize(Render::tileSize);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ParentChange) {
            // The old backdrop belongs to the former parent and would stay behind there. Deleting
            // it also clears the QPointer, so follow() does nothing while the tile has no parent.
            delete m_bleed;
            if (parentWidget()) {
                m_bleed = new WaveBleed(m_backdrop, parentWidget());
                // A new child is stacked on top; without this the wave would cover the tile.
                m_bleed->lower();
                follow();
            }
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            follow();
        }
        return QWidget::event(event);
    }

private:
    void follow() {
        // A tile at (12, 12) of 540 × 720 gives a backdrop at (4, 4) of 556 × 736.
        if (m_bleed)
            m_bleed->setGeometry(geometry().adjusted(-kBleed, -kBleed, kBleed, kBleed));
    }

    Render::WaveBackdrop m_backdrop;
    QPointer<WaveBleed> m_bleed;
};

// Hands the screen to the tile and centres it; a null screen leaves the tile bare.
void placeScreen(QWidget* tile, std::unique_ptr<QWidget> screen) {
    if (!screen)
        return;
    QWidget* s = screen.release();
    s->setParent(tile);
    // Style and layout are settled before the size is read, since the size hint can depend on
    // both.
    s->ensurePolished();
    if (QLayout* layout = s->layout())
        layout->activate();
    // A 400 × 300 screen lands at (70, 210). One larger than the tile gets a negative offset and
    // is cut evenly on both sides.
    const QSize size = s->size().isEmpty() ? s->sizeHint() : s->size();
    s->setGeometry(QRect(QPoint((Render::tileSize.width() - size.width()) / 2,
                                (Render::tileSize.height() - size.height()) / 2),
                         size));
}

} // namespace

namespace Render {

QImage image(QWidget& sheet, double scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0))
        return {};
    sheet.ensurePolished();
    if (QLayout* layout = sheet.layout()) {
        layout->activate();
        // Only a sheet with a layout is resized; one without keeps the size its caller gave it.
        sheet.resize(sheet.sizeHint().expandedTo(sheet.minimumSize()));
    }
    const QSize pixels = (QSizeF(sheet.size()) * scale).toSize();
    if (pixels.isEmpty())
        return {};
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    // Lets the widgets paint in points while the image holds pixels: 1120 × 744 at scale 2 fills
    // 2240 × 1488.
    picture.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised pixels.
    picture.fill(Qt::transparent);
    sheet.render(&picture);
    return picture;
}

int writePng(const QImage& picture, const QString& path) {
    if (picture.isNull() || path.isEmpty())
        return 1;
    // Encoding goes to memory first, so a failure there leaves an existing file as it was; only
    // then is the file opened and truncated.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture) || bytes.isEmpty())
        return 1;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    if (file.write(bytes) != bytes.size())
        return 1;
    // QFile buffers its writes, so an error may surface only at the flush.
    return file.flush() ? 0 : 1;
}

int toPng(QWidget& sheet, double scale, const QString& path) {
    return writePng(image(sheet, scale), path);
}

WaveBackdrop grownWave() {
    return [](QPainter& p, const QRectF& target) { drawWaveMorph(p, 1.0, 3.2, target); };
}

// The tile keeps its own copy of the backdrop, so a temporary such as the default argument may be
// passed.
std::unique_ptr<QWidget> onWave(std::unique_ptr<QWidget> screen, const WaveBackdrop& backdrop) {
    auto tile = std::make_unique<WaveTile>(backdrop);
    placeScreen(tile.get(), std::move(screen));
    return tile;
}

std::unique_ptr<QWidget> onWaveUnclipped(std::unique_ptr<QWidget> screen, const WaveBackdrop& backdrop) {
    auto tile = std::make_unique<UnclippedTile>(backdrop);
    placeScreen(tile.get(), std::move(screen));
    return tile;
}

std::unique_ptr<QWidget> sheet(std::vector<std::unique_ptr<QWidget>> cells, const SheetStyle& style) {
    auto background = std::make_unique<SheetBackground>();
    auto* row = new QHBoxLayout(background.get());
    row->setContentsMargins(style.margin, style.margin, style.margin, style.margin);
    row->setSpacing(style.spacing);
    // Holds the sheet at its size hint. Two tiles in the default style give 12 + 540 + 16 + 540 +
    // 12 = 1120 points across.
    row->setSizeConstraint(QLayout::SetFixedSize);
    for (auto& cell : cells)
        row->addWidget(cell.release(), 0, style.alignment);
    return background;
}

} // namespace Render

namespace SampleStore {

// Only makes up a name; no file is created here.
QString path(const QString& prefix, const QString& extension) {
    const QString folder = Paths::temporary();
    if (folder.isEmpty())
        return {};
    return Paths::join(folder, prefix + Json::uuidText(QUuid::createUuid()) + extension);
}

void remove(const QString& path) {
    const QFileInfo info(path);
    // isDir() follows links, so without the second test a link to a folder would have that
    // folder's contents deleted.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace SampleStore
