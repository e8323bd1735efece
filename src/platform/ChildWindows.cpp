#include "platform/ChildWindows.h"

#include "platform/FloatingPanel.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

std::vector<ChildWindows*>& links() {
    static std::vector<ChildWindows*> all;
    return all;
}

// A window manager keeps a transient window above the window it is
// transient for, whatever it raises; Qt writes the hint when the window is
// shown, so a visible child is shown again to take it.
void setTransientParent(QWidget* child, QWidget* parent) {
    child->winId();
    QWindow* window = child->windowHandle();
    QWindow* target = nullptr;
    if (parent) {
        parent->winId();
        target = parent->windowHandle();
    }
    if (!window || window->transientParent() == target)
        return;
    window->setTransientParent(target);
    if (child->isVisible()) {
        child->hide();
        child->show();
    }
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

const ChildWindows::Child* ChildWindows::find(const QWidget* child) const {
    for (const Child& c : m_children)
        if (c.window && c.window == child)
            return &c;
    return nullptr;
}

void ChildWindows::add(QWidget* child, Side side) {
    if (!child || !m_parent)
        return;
    const QPoint offset = child->pos() - m_parent->pos();
    for (Child& c : m_children)
        if (c.window == child) {
            c.offset = offset;
            return;
        }
    if (parentOf(child))
        return;
    m_children.push_back({child, offset, side});
    if (side == Side::above) {
        // A child above its parent lives at the parent's level.
        auto* panel = qobject_cast<FloatingPanel*>(child);
        auto* parentPanel = qobject_cast<FloatingPanel*>(m_parent.data());
        if (panel && parentPanel)
            panel->setLevel(parentPanel->level());
        setTransientParent(child, m_parent);
    }
    if (child->isVisible())
        FloatingPanel::raiseInLevelOrder();
}

void ChildWindows::remove(QWidget* child) {
    for (auto it = m_children.begin(); it != m_children.end();) {
        if (!it->window || it->window == child) {
            if (it->window && it->side == Side::above)
                setTransientParent(it->window, nullptr);
            it = m_children.erase(it);
        } else {
            ++it;
        }
    }
}

bool ChildWindows::contains(const QWidget* child) const {
    return find(child) != nullptr;
}

std::vector<QWidget*> ChildWindows::children() const {
    std::vector<QWidget*> all;
    for (const Child& c : m_children)
        if (c.window)
            all.push_back(c.window);
    return all;
}

QWidget* ChildWindows::parentOf(const QWidget* child) {
    for (ChildWindows* link : links())
        if (link->contains(child))
            return link->m_parent;
    return nullptr;
}

ChildWindows::Side ChildWindows::sideOf(const QWidget* child) {
    for (ChildWindows* link : links())
        if (const Child* c = link->find(child))
            return c->side;
    return Side::above;
}

std::vector<QWidget*> ChildWindows::childrenOf(const QWidget* parent, Side side) {
    std::vector<QWidget*> found;
    for (ChildWindows* link : links())
        if (link->m_parent == parent)
            for (const Child& c : link->m_children)
                if (c.window && c.side == side)
                    found.push_back(c.window);
    return found;
}

void ChildWindows::follow() {
    // From the offset, not by the distance of each move: a window manager
    // that placed a child on its own (one shown off screen, say) must not
    // leave it off its spot for good.
    const QPoint origin = m_parent->pos();
    for (const Child& c : m_children)
        if (c.window && c.window->pos() != origin + c.offset)
            c.window->move(origin + c.offset);
}

bool ChildWindows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_parent && event->type() == QEvent::Move)
        follow();
    return QObject::eventFilter(watched, event);
}
