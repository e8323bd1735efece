#pragma once

#include <QObject>

// The side of the bubble's card that carries the tail: `bottom` means the
// bubble stands above its anchor, `top` below it, `left` to its right and
// `right` to its left.
enum class BubbleEdge { bottom, top, left, right };

// Where the tail goes, written by the bubble controller at every placement
// and read by the bubble view.
class BubbleLayout : public QObject {
    Q_OBJECT
public:
    explicit BubbleLayout(QObject* parent = nullptr)
        : QObject(parent) {}

    BubbleEdge edge() const { return m_edge; }
    void setEdge(BubbleEdge edge) {
        if (m_edge == edge)
            return;
        m_edge = edge;
        emit changed();
    }

    // Shift of the tail from the middle of its side, in points: to the right
    // along the top and bottom sides, downwards in the view along the others.
    double tailOffset() const { return m_tailOffset; }
    void setTailOffset(double offset) {
        if (m_tailOffset == offset)
            return;
        m_tailOffset = offset;
        emit changed();
    }

signals:
    void changed();

private:
    BubbleEdge m_edge = BubbleEdge::bottom;
    double m_tailOffset = 0;
};
