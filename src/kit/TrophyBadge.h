#pragma once

#include <QWidget>

class QPainter;

// The golden trophy disc of the wins list and of the wins card.
class TrophyBadge : public QWidget {
    Q_OBJECT

public:
    explicit TrophyBadge(qreal size = 46, QWidget* parent = nullptr);

    qreal badgeSize() const { return m_size; }

    // The glow reaches size + 10 across; cards that paint themselves call this.
    static void paint(QPainter& painter, const QPointF& centre, qreal size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};
