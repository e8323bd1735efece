/*
 * Builds two sheets of captioned still pictures, one for the opening and one for the scene. Every
 * picture is a Still holding a paint function with its moment already fixed, so nothing here runs
 * on a clock and a repaint gives the same image. The constructors choose the moments, framed puts
 * each picture over its caption, and the sheet's layout takes ownership of the result. The scene's
 * sheet also places a real PollView and LightButton among the stills, with callbacks that do
 * nothing.
 */
#include "scenes/Storyboards.h"

#include "companion/MascotCanvas.h"
#include "kit/CanvasPaths.h"
#include "kit/Palette.h"
#include "kit/WaveDrawings.h"
#include "kit/WaveStyle.h"
#include "scenes/FadeLayer.h"
#include "scenes/OpeningStage.h"
#include "scenes/SceneWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>

namespace {

using Paint = std::function<void(QPainter&, QSizeF)>;

// A fixed-size picture on a background colour.
class Still : public QWidget {
public:
    // The paint function is kept and called on every repaint, so it must own what it needs: the
    // lambdas here capture their values by copy.
    Still(QSize size, QColor background, Paint paint, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_background(background)
        , m_paint(std::move(paint)) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Clipped so that a figure or wave reaching past the frame is cut at its edge. An empty
        // paint function leaves the plain background.
        p.setClipRect(rect());
        p.fillRect(rect(), m_background);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_paint)
            m_paint(p, size());
    }

private:
    QColor m_background;
    Paint m_paint;
};

QLabel* caption(const QString& text, qreal points) {
    QLabel* l = WaveStyle::label(
        text, WaveStyle::textFont(points, QFont::Normal, WaveStyle::Design::monoDigits), Qt::black);
    // Plain text stops QLabel from guessing that a caption is rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A picture over its caption, spacing between them.
QWidget* framed(QWidget* picture, const QString& text, qreal points, int spacing, Qt::Alignment align) {
    // Created without a parent; the caller has to add it to a layout, which then adopts it. The
    // picture and its caption become children of the frame through the column in the same way.
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(picture, 0, align);
    column->addWidget(caption(text, points), 0, align);
    return frame;
}

const QColor sheetBeige = Color::hex(0xD9D2C3);
const QColor cellBeige = Color::hex(0xEFE6D2);
const QColor dimmedScreen = Color::hex(0x3A4540);
constexpr QSize cellSize{172, 226};

} // namespace

// The opening.

QList<double> OpeningStripView::rideTimes() {
    return {0.15, 0.45, 1.2, 2.2};
}

QList<double> OpeningStripView::morphSteps() {
    return {0.15, 0.35, 0.6, 0.85, 1.0};
}

QVector<OpeningStripView::StreetFrame> OpeningStripView::streetFrames() {
    // The throw's moments are taken from the street geometry for 960 by 600, so these pictures
    // follow when its timings change. The other moments are fixed numbers and need checking by
    // hand.
    const StreetGeo g{960, 600};
    const StreetKind away = StreetKind::away(true);
    return {
        {QStringLiteral("„Nie”: opadanie i obrót 0.2"), away, 0.2},
        {QStringLiteral("„Nie”: kółka i lądowanie 0.5"), away, 0.5},
        {QStringLiteral("„Nie”: odpychanie 0.95"), away, 0.95},
        {QStringLiteral("„Nie”: sięga do kieszeni"), away, g.throwStart() + 0.15},
        {QStringLiteral("„Nie”: rzut aury"), away, g.release() + 0.35},
        {QStringLiteral("„Nie”: aura zostaje, odjazd"), away, g.auraSettle() + 0.2},
        {QStringLiteral("aura kliknięta: powrót 0.8"), StreetKind::back(), 0.8},
        {QStringLiteral("aura kliknięta: ollie i pytanie"), StreetKind::back(), 1.75},
    };
}

OpeningStripView::OpeningStripView(QWidget* parent)
    : QWidget(parent) {
    // A child widget paints its palette's Window colour only with this switched on, so the white
    // set below depends on it.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    const QSize size = frameSize();
    // Wraps a paint function as a Still of the common frame size, with its caption two points
    // below, and appends it to the column. Capturing by reference is fine here, since it is called
    // only within this constructor.
    const auto add = [&](Paint paint, const QString& text) {
        column->addWidget(framed(new Still(size, sheetBeige, std::move(paint)), text, 12, 2, Qt::AlignLeft),
                          0, Qt::AlignLeft);
    };
    // The value is copied into the lambda because painting happens long after the loop has ended.
    for (const double tau : m_taus)
        add([tau](QPainter& p, QSizeF s) { drawSea(p, s, tau, tau, 0, std::nullopt, true); },
            QString::asprintf("τ = %.1f s", tau));
    // The ride's own time r goes in separately, while both clocks stand nine seconds further on: r
    // = 0.45 is drawn at 9.45.
    for (const double r : rideTimes())
        add([r](QPainter& p, QSizeF s) { drawSea(p, s, r + 9, r + 9, 0, r, true); },
            QString::asprintf("„Tak”: jazda %.2f s", r));
    for (const StreetFrame& f : streetFrames())
        add(
            [f](QPainter& p, QSizeF s) {
                // The street's clock also starts at nine seconds, so the frame for 0.5 is drawn at
                // 9.5.
                const double t = f.s + 9;
                // Only a departure from hovering has the sea behind it, and it must be drawn first
                // to lie under the street. Its progress reaches 1 after 0.9 s: 0.2 gives about
                // 0.22, 0.5 about 0.56, and 0.95 is held at 1.
                if (f.kind.kind == StreetKind::Kind::away && f.kind.fromHover)
                    drawSea(p, s, 9, t, std::min(f.s / 0.9, 1.0), std::nullopt, false);
                drawStreet(p, s, t, f.kind, f.s, false);
            },
            f.caption);
    auto* morphs = new QWidget;
    auto* row = new QHBoxLayout(morphs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const double k : morphSteps())
        row->addWidget(framed(new Still(QSize(175, 205), sheetBeige,
                                        [k](QPainter& p, QSizeF) {
                                            // The morph's clock runs with its progress, so step
                                            // 0.6 is drawn at 0.96. The rectangle leaves 25 points
                                            // free at the sides and 20 above and below in the 175
                                            // × 205 picture.
                                            drawWaveMorph(p, k, 1.6 * k, QRectF(25, 20, 125, 165));
                                        }),
                              QString::asprintf("fala→czat %.2f", k), 12, 2, Qt::AlignHCenter),
                       0, Qt::AlignVCenter);
    column->addWidget(morphs, 0, Qt::AlignLeft);
}

// The scene.

namespace {

// Holds the canvas flags in one place, so the scene's pictures differ only in time, act and size.
void figure(QPainter& p, QSizeF size, double t, SceneAct act) {
    MascotCanvas::paint(p, size, t, false, true, true, act);
}

// A board framed at 100 × 30, centred and lifted `up` points from the bottom of a picture.
void board(QPainter& p, QSizeF size, double wheel, double up) {
    p.save();
    // In a 172 × 226 cell with up = 13 the board's box starts at (36, 183) and ends 13 points
    // above the bottom edge. The saved state keeps this shift from reaching later drawing.
    p.translate((size.width() - 100) / 2, size.height() - up - 30);
    SkateboardCanvas::paint(p, QSizeF(100, 30), wheel);
    p.restore();
}

QWidget* cell(double t, SceneAct act, const QString& text) {
    return framed(new Still(cellSize, cellBeige, [t, act](QPainter& p, QSizeF s) { figure(p, s, t, act); }),
                  text, 11, 2, Qt::AlignHCenter);
}

QWidget* pollFrame() {
    auto* picture = new QWidget;
    auto* stack = new QVBoxLayout(picture);
    stack->setContentsMargins(0, 0, 0, 0);
    // No spacing here, so the poll's frame sits directly on the picture and its tail points down
    // at the figure.
    stack->setSpacing(0);
    stack->addWidget(new PollView([](bool) {}), 0, Qt::AlignHCenter);
    stack->addWidget(new Still(QSize(330, 226), cellBeige,
                               [](QPainter& p, QSizeF s) {
                                   p.save();
                                   // The picture is as wide as the poll, so the cell-sized figure
                                   // is moved 79 points right. That puts its middle at x = 165,
                                   // the same as the board's.
                                   p.translate((s.width() - cellSize.width()) / 2,
                                               s.height() - cellSize.height());
                                   figure(p, QSizeF(cellSize), 0.1, SceneAct::jump(0.5, -1));
                                   p.restore();
                                   board(p, s, 0.4, 13);
                               }),
                     0, Qt::AlignHCenter);
    return framed(picture, QStringLiteral("zatrzymanie i ankieta"), 11, 0, Qt::AlignHCenter);
}

QWidget* rideFrame() {
    return framed(new Still(cellSize, cellBeige,
                            [](QPainter& p, QSizeF s) {
                                p.save();
                                // Raises the figure by 23 points to stand on the board. The shift
                                // is undone before the board is drawn, which then comes out in
                                // front of the feet.
                                p.translate(0, -23);
                                figure(p, s, 0.3, SceneAct::ride(1));
                                p.restore();
                                board(p, s, 1.2, 13);
                            }),
                  QStringLiteral("„Tak”: jazda"), 11, 2, Qt::AlignHCenter);
}

// Three fading copies of the figure glowing on the dimmed screen.
void ghosts(QPainter& p, QSizeF s) {
    // The ratio of the surface being painted, so the off-screen group has as many pixels as the
    // target and stays sharp: 344 × 452 at ratio 2.
    const qreal ratio = p.device()->devicePixelRatioF();
    QImage group(QSize(int(s.width() * ratio), int(s.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    group.fill(Qt::transparent);
    group.setDevicePixelRatio(ratio);
    {
        QPainter g(&group);
        g.setRenderHint(QPainter::Antialiasing);
        // The moments lie 0.12 and 0.11 s apart, and the latest is the strongest, so the earlier
        // ones read as a trail behind it.
        const double times[] = {4.6, 4.72, 4.83};
        const double opacities[] = {0.10, 0.18, 0.42};
        for (int i = 0; i < 3; ++i)
            drawFaded(g, opacities[i], QRectF(QPointF(0, 0), s),
                      [&](QPainter& l) { figure(l, s, times[i], SceneAct::none()); });
    }
    QImage glow = group.convertToFormat(QImage::Format_Alpha8);
    CanvasPaths::blurAlpha(glow, 7 * ratio);
    QImage tinted(glow.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Color::withOpacity(Color::devaCream(), 0.9));
    {
        QPainter t(&tinted);
        // This mode keeps the cream already in the image in proportion to the alpha drawn over it:
        // an alpha of one half turns 0.9 into 0.45.
        t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        t.drawImage(0, 0, glow);
    }
    tinted.setDevicePixelRatio(ratio);
    // The glow goes down first, so the copies stay crisp on top of it.
    p.drawImage(QPointF(0, 0), tinted);
    p.drawImage(QPointF(0, 0), group);
}

QWidget* ghostFrame() {
    auto* picture = new QWidget;
    auto* stack = new QVBoxLayout(picture);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    stack->addWidget(new Still(cellSize, dimmedScreen, ghosts), 0, Qt::AlignHCenter);
    // The strip is 214 points wide and the cell 172, so the strip sets the column's width and the
    // cell is centred above it.
    auto* strip = new LightButton([] {}, [] {}, [] {});
    strip->setFixedSize(LightButton::size);
    stack->addWidget(strip, 0, Qt::AlignHCenter);
    return framed(picture, QStringLiteral("smuga"), 11, 2, Qt::AlignHCenter);
}

} // namespace

// In the order of the pictures. The constructor reads only entries 0, 1, 4 and 5; the poll, ride
// and ghost frames carry their own copies of the other three, so a new wording has to be entered
// in both places.
QStringList SceneStripView::captions() {
    return {QStringLiteral("bieg"),
            QStringLiteral("odbicie"),
            QStringLiteral("zatrzymanie i ankieta"),
            QStringLiteral("„Tak”: jazda"),
            QStringLiteral("sznurek 0.3"),
            QStringLiteral("pociąga 0.55"),
            QStringLiteral("smuga")};
}

SceneStripView::SceneStripView(QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    const QStringList text = captions();
    // Aligned at the bottom because the frames differ in height: the poll adds 160 points above
    // its picture. The captions then stand on one line.
    row->addWidget(cell(0.1, SceneAct::run(-1), text[0]), 0, Qt::AlignBottom);
    row->addWidget(cell(0.1, SceneAct::jump(0.25, -1), text[1]), 0, Qt::AlignBottom);
    row->addWidget(pollFrame(), 0, Qt::AlignBottom);
    row->addWidget(rideFrame(), 0, Qt::AlignBottom);
    row->addWidget(cell(0.1, SceneAct::pullCord(0.3), text[4]), 0, Qt::AlignBottom);
    row->addWidget(cell(0.1, SceneAct::pullCord(0.55), text[5]), 0, Qt::AlignBottom);
    row->addWidget(ghostFrame(), 0, Qt::AlignBottom);
}
