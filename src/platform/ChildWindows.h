#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <vector>

class QWidget;

// Child windows of a top-level window: they keep their offset from it, so
// they move with it, and they stay on the side of it they were added on.
// Qt has no such link between top levels.
class ChildWindows : public QObject {
    Q_OBJECT
public:
    enum class Side { above, below };

    explicit ChildWindows(QWidget* parentWindow);
    ~ChildWindows() override;

    QWidget* parentWindow() const { return m_parent; }

    // Adds the child on the given side of the parent, at its current offset
    // from it; a child has at most one parent. Adding a child again takes its
    // new offset, for a child its owner has just placed anew.
    void add(QWidget* child, Side side = Side::above);
    void remove(QWidget* child);
    bool contains(const QWidget* child) const;
    std::vector<QWidget*> children() const;

    // The window a child rides with, or null, and the side it keeps.
    static QWidget* parentOf(const QWidget* child);
    static Side sideOf(const QWidget* child);
    // The children of a window on one side, in the order they were added.
    static std::vector<QWidget*> childrenOf(const QWidget* parent, Side side);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Child {
        QPointer<QWidget> window;
        QPoint offset;
        Side side;
    };
    void follow();
    const Child* find(const QWidget* child) const;

    QPointer<QWidget> m_parent;
    std::vector<Child> m_children;
};
