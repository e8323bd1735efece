#include "platform/ChildWindows.h"

#include <QEvent>
#include <QMoveEvent>
#include <QWidget>
#include <algorithm>

namespace {

std::vector<ChildWindows*>& links() {
    static std::vector<ChildWindows*> all;
    return all;
}

} // namespace

ChildWindows::ChildWindows(QWidget* parentWindow)
    : QObject(parentWindow)
    , m_parent(parentWindow) {
    parentWindow->installEventFilter(this);
    links().push_back(this);
}

ChildWindows::~ChildWindows() {
    auto& all = links();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void ChildWindows::add(QWidget* child) {
    if (!child || parentOf(child))
        return;
    m_children.emplace_back(child);
    if (child->isVisible())
        child->raise();
}

void ChildWindows::remove(QWidget* child) {
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                    [child](const QPointer<QWidget>& c) { return !c || c == child; }),
                     m_children.end());
}

bool ChildWindows::contains(const QWidget* child) const {
    return std::any_of(m_children.begin(), m_children.end(),
                       [child](const QPointer<QWidget>& c) { return c && c == child; });
}

QWidget* ChildWindows::parentOf(const QWidget* child) {
    for (ChildWindows* link : links())
        if (link->contains(child))
            return link->m_parent;
    return nullptr;
}

void ChildWindows::raiseChildren() {
    for (const QPointer<QWidget>& c : m_children)
        if (c && c->isVisible())
            c->raise();
}

bool ChildWindows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_parent && event->type() == QEvent::Move) {
        const auto* move = static_cast<QMoveEvent*>(event);
        const QPoint delta = move->pos() - move->oldPos();
        if (!delta.isNull())
            for (const QPointer<QWidget>& c : m_children)
                if (c)
                    c->move(c->pos() + delta);
    }
    return QObject::eventFilter(watched, event);
}
