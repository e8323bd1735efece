#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class QRectF;
class QWidget;

// The machinery shared by the render modes: a picture of real widgets drawn
// off screen and written as PNG.
namespace Render {

// The deva wave panel's size: one screen per tile.
inline constexpr QSize tileSize{540, 720};

// The sheet's widget tree, laid out at its own size, drawn at scale pixels per
// point. A null image when the sheet has no area.
QImage image(QWidget& sheet, double scale);

// The render step: 0 when the PNG file is written, 1 when rendering, encoding
// or writing fails. Prints nothing. A relative path resolves against the
// working folder; an existing file is replaced in place.
int toPng(QWidget& sheet, double scale, const QString& path);
int writePng(const QImage& image, const QString& path);

// Paints the wave backdrop of a tile into target.
using WaveBackdrop = std::function<void(QPainter&, const QRectF& target)>;

// The deva wave fully grown (k = 1, t = 3.2 s).
WaveBackdrop grownWave();

// A 540 × 720 tile: the backdrop drawn into the whole tile, the screen centred
// over it and clipped to the tile. The tile takes the screen over.
std::unique_ptr<QWidget> onWave(std::unique_ptr<QWidget> screen, const WaveBackdrop& backdrop = grownWave());

// The same tile, its backdrop not clipped: the wave's rippled edge may reach
// beyond the tile onto the sheet around it.
std::unique_ptr<QWidget> onWaveUnclipped(std::unique_ptr<QWidget> screen,
                                         const WaveBackdrop& backdrop = grownWave());

struct SheetStyle {
    int margin = 12;
    int spacing = 16;
    // How the cells line up across the row.
    Qt::Alignment alignment = Qt::AlignVCenter;
};

// The cells in one row on the opaque sheet background, with the margin all
// round. The sheet takes the cells over.
std::unique_ptr<QWidget> sheet(std::vector<std::unique_ptr<QWidget>> cells, const SheetStyle& style = {});

} // namespace Render

// Sample stores of the render modes and data self-tests live in the user's
// temporary folder under fresh names, so the user's own stores are never touched.
namespace SampleStore {

// prefix + a new upper-case UUID + extension, in the temporary folder; empty
// when there is no temporary folder of the user's own, and then the mode
// writes nothing and fails.
QString path(const QString& prefix, const QString& extension = {});
// Removes a file or a whole folder; errors are ignored.
void remove(const QString& path);

} // namespace SampleStore
