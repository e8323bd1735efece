#pragma once

#include "guidance/DevaBubbleLayout.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class FrameTicker;
class PillButton;
class QPainter;

// One of the four conditions of deva.
struct DevaCondition {
    QString id;
    QString title;
    QString text;
    QString symbol;
    quint32 tint; // 0xRRGGBB of the symbol's circle

    // The four, in the order of display.
    static const std::vector<DevaCondition>& all();
};

// The speech bubble of the deva conditions: a card in the shape of a formed
// wave with a tail pointing at the companion from the layout's side. Animated
// it bobs and its tail swings; still it is drawn at t = 1.3.
class DevaConditionsBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr double tail = 18;

    DevaConditionsBubble(BubbleLayout* layout, std::function<void()> close, bool animated = true,
                         QWidget* parent = nullptr);

    bool animated() const { return m_animated; }
    // The animation time now: seconds since the first animated bubble asked,
    // or 1.3 for a still bubble.
    double time() const;

    // The card's rectangle in the view (origin top left, y down).
    static QRectF cardRect();
    // How far the whole bubble sits below its rest position at t.
    static double bob(double t);
    // The tail's three points: start, tip, end.
    struct TailPoints {
        QPointF start, tip, end;
    };
    static TailPoints tailPoints(BubbleEdge edge, double offset, double t);

    // One whole frame at t, as the widget paints it (the close button aside).
    void paintFrame(QPainter& painter, double t) const;

    PillButton* closeButton() const { return m_close; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeCloseButton(double t);

    QPointer<BubbleLayout> m_layout;
    std::function<void()> m_onClose;
    bool m_animated;
    PillButton* m_close = nullptr;
    FrameTicker* m_ticker = nullptr;
};
