#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <functional>

class QScrollBar;
class QPainter;

// Fonts, shapes and the chrome-less button that the wave screens share.
namespace WaveStyle {

// The rounded design is the sans family; monospaced digits are Noto Sans's own
// tabular figures.
enum class Design { sans, serif, rounded, monoDigits };

// A font of `size` points; fractional sizes go to the nearest whole pixel.
QFont textFont(qreal size, QFont::Weight weight = QFont::Normal, Design design = Design::sans,
               qreal letterSpacing = 0);

// A rounded rectangle with continuous corners: the curve eases into the
// straight edge instead of meeting it at a sharp change of curvature.
QPainterPath continuousRect(const QRectF& rect, qreal radius);
QPainterPath capsule(const QRectF& rect);

// Word-wrapped text with lines 1.2 em apart, the leading of the platform's
// system font (Noto's own is taller); a line break in the text is kept.
// Returns the height used; with no painter it only measures.
qreal wrappedText(QPainter* painter, const QFont& font, const QPointF& at, qreal width, const QString& text);

// The height of a text word-wrapped at a width, in the font's own leading.
qreal wrappedHeight(const QFont& font, const QString& text, qreal width);

// A plain-text label in a font and colour.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// The same, word-wrapped at the width its layout gives it, which the layout
// asks its height for.
QLabel* wrappingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
void setTextColor(QWidget* widget, const QColor& color);
// A lone symbol glyph; the icon font draws a little smaller than text of the same size.
QLabel* glyph(const QString& symbol, qreal points, const QColor& color, QWidget* parent = nullptr);

// Draws a widget (and its children) at an opacity; 1 takes the effect away.
void setOpacity(QWidget* widget, qreal opacity);
// Enabled at full opacity, or disabled and drawn at the given one.
void setEnabledLook(QWidget* widget, bool enabled, qreal disabledOpacity = 0.5);

// A thin, quiet scroll bar that floats over the wave instead of the system's grey one.
void quietScrollBar(QScrollBar* bar);

} // namespace WaveStyle

// A button without system chrome or pressed highlight that runs an action on
// each click; its subclasses paint it.
class PlainButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlainButton(std::function<void()> action = {}, QWidget* parent = nullptr);
    void setAction(std::function<void()> action) { m_action = std::move(action); }

private:
    std::function<void()> m_action;
};

// An optional symbol and a text on a painted capsule, circle or rounded
// rectangle. The whole shape takes the click.
class PillButton : public PlainButton {
    Q_OBJECT

public:
    enum class Shape { capsule, circle, rounded };

    struct Look {
        QFont font;
        QColor textColor = Qt::white;
        QColor fill = Qt::transparent;
        // When valid, the fill runs as a gradient from fill (leading) to fillEnd (trailing).
        QColor fillEnd;
        // When valid, a stroke of strokeWidth along the shape.
        QColor stroke;
        qreal strokeWidth = 1;
        Shape shape = Shape::capsule;
        qreal radius = 0;
        qreal padH = 10;
        qreal padV = 6;
        QString symbol;
        // Glyph size of the symbol; 0 follows the font.
        qreal symbolSize = 0;
        // Space between the symbol and the text.
        qreal gap = 6;
        // The symbol after the text, as on a button that goes on.
        bool symbolTrailing = false;
        // A fixed frame (such as 28 × 28) instead of one fitted to the content.
        QSizeF frame;
        // Whether the button stretches to the width its row gives it.
        bool stretch = false;
    };

    explicit PillButton(const QString& text, const Look& look, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    void setLook(const Look& look);
    QString symbol() const { return m_look.symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A text (and symbol) on a filled capsule.
    static Look capsuleLook(const QFont& font, const QColor& text, const QColor& fill, qreal padH,
                            qreal padV);
    // A round 28 × 28 button with one symbol, like the close and enlarge buttons.
    static Look circleLook(const QString& symbol, qreal symbolPoints);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal glyphSize() const;
    Look m_look;
};

// A symbol followed by a text, in one colour.
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    SymbolLabel(const QString& symbol, const QString& text, const QFont& font, const QColor& color,
                QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString text() const;
    void setText(const QString& text);
    void setSymbol(const QString& symbol);

private:
    QString m_symbol;
    QLabel* m_glyph;
    QLabel* m_text;
    QFont m_font;
};
