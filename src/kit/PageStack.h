#pragma once

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

// Shows one page at a time, filling the stack. A new page may come in moving
// from an edge while fading in, and the old one leave the same or another
// way; a stack that is not shown swaps at once.
class PageStack : public QWidget {
    Q_OBJECT

public:
    enum class Edge { none, trailing, bottom };
    struct Transition;

    explicit PageStack(QWidget* parent = nullptr);

    QWidget* page() const { return m_page; }
    // Takes the page over; the old one is deleted once it has left.
    void setPage(QWidget* page);
    void setPage(QWidget* page, const Transition& transition);
    bool isAnimating() const { return bool(m_leaving); }
    // Ends a running transition at once, as it would end.
    void finishTransition();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint offset(Edge edge) const;

    QPointer<QWidget> m_page;
    QPointer<QWidget> m_leaving;
    QPointer<QAbstractAnimation> m_animation;
};

struct PageStack::Transition {
    Edge enter = Edge::none;
    Edge leave = Edge::none;
    int ms = 0; // 0: no animation
    QEasingCurve curve = QEasingCurve::InOutQuad;
};
