/*
 * Swaps the page a widget shows, with an optional fade and slide. setPage first ends a running
 * transition, then makes the new page current at once, so page() and the size hints answer for it
 * while the old one is still leaving. The old page stays in m_leaving until the group's finished
 * handler deletes it; as m_leaving is a QPointer, that deletion is also what turns isAnimating()
 * false.
 */
#include "kit/PageStack.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>

PageStack::PageStack(QWidget* parent)
    : QWidget(parent) {}

QPoint PageStack::offset(Edge edge) const {
    switch (edge) {
    case Edge::trailing:
        return {width(), 0};
    case Edge::bottom:
        return {0, height()};
    case Edge::none:
        break;
    }
    return {};
}

void PageStack::setPage(QWidget* page) {
    setPage(page, Transition());
}

void PageStack::setPage(QWidget* page, const Transition& transition) {
    // m_leaving has room for one page, so the page of an earlier transition must be gone before
    // the pointer is reused below.
    finishTransition();
    QWidget* old = m_page;
    m_page = page;
    if (page) {
        page->setParent(this);
        page->setGeometry(rect());
        page->show();
    }
    updateGeometry();
    if (!old)
        return;
    if (transition.ms <= 0 || !isVisible()) {
        delete old;
        return;
    }
    m_leaving = old;
    old->setGeometry(rect());
    auto* group = new QParallelAnimationGroup(this);
    const auto fade = [&](QWidget* w, double from, double to) {
        auto* effect = new QGraphicsOpacityEffect(w);
        effect->setOpacity(from);
        w->setGraphicsEffect(effect);
        auto* a = new QPropertyAnimation(effect, "opacity", group);
        a->setDuration(transition.ms);
        a->setEasingCurve(transition.curve);
        a->setStartValue(from);
        a->setEndValue(to);
        group->addAnimation(a);
    };
    // Equal points add no animation, so Edge::none leaves a page fading in place. In a stack 800
    // wide, entering from trailing runs from (800, 0) to (0, 0).
    const auto move = [&](QWidget* w, const QPoint& from, const QPoint& to) {
        if (from == to)
            return;
        auto* a = new QPropertyAnimation(w, "pos", group);
        a->setDuration(transition.ms);
        a->setEasingCurve(transition.curve);
        a->setStartValue(from);
        a->setEndValue(to);
        group->addAnimation(a);
    };
    old->raise();
    fade(old, 1, 0);
    move(old, QPoint(), offset(transition.leave));
    if (page) {
        fade(page, 0, 1);
        move(page, offset(transition.enter), QPoint());
        page->move(offset(transition.enter));
    }
    QPointer<QWidget> entering(page);
    connect(group, &QAbstractAnimation::finished, this, [this, entering] {
        delete m_leaving;
        // An effect renders its widget through a picture: drop it once still.
        if (entering) {
            entering->setGraphicsEffect(nullptr);
            // resizeEvent leaves the current page alone during a transition, so a size change made
            // meanwhile is caught up here.
            entering->setGeometry(rect());
        }
    });
    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void PageStack::finishTransition() {
    // Jumping to the end makes the group emit finished before this returns, and that handler does
    // the clean-up. Calling stop() halfway would not emit it, and the old page would stay.
    if (m_animation)
        m_animation->setCurrentTime(m_animation->totalDuration());
}

QSize PageStack::sizeHint() const {
    return m_page ? m_page->sizeHint() : QSize();
}

QSize PageStack::minimumSizeHint() const {
    return m_page ? m_page->minimumSizeHint() : QSize();
}

bool PageStack::hasHeightForWidth() const {
    return m_page && m_page->hasHeightForWidth();
}

int PageStack::heightForWidth(int width) const {
    return m_page ? m_page->heightForWidth(width) : -1;
}

void PageStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_page && !isAnimating())
        m_page->setGeometry(rect());
    if (m_leaving)
        m_leaving->resize(size());
}
