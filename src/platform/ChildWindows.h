#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

// Child windows of a top-level window: they move with it by the same
// distance and are ordered above it. Qt has no such link between top levels.
class ChildWindows : public QObject {
    Q_OBJECT
public:
    explicit ChildWindows(QWidget* parentWindow);
    ~ChildWindows() override;

    // Adds the child above the parent; a child has at most one parent.
    void add(QWidget* child);
    void remove(QWidget* child);
    bool contains(const QWidget* child) const;
    const std::vector<QPointer<QWidget>>& children() const { return m_children; }

    // The window a child rides with, or null.
    static QWidget* parentOf(const QWidget* child);

    // Puts the children back above the parent after the parent was raised.
    void raiseChildren();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_parent;
    std::vector<QPointer<QWidget>> m_children;
};
