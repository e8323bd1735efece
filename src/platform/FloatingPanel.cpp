#include "platform/FloatingPanel.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <vector>

namespace {

// Every live panel, in creation order, so that raising can keep levels apart.
std::vector<FloatingPanel*>& livePanels() {
    static std::vector<FloatingPanel*> panels;
    return panels;
}

} // namespace

FloatingPanel::FloatingPanel(QSize size, Activation activation)
    : QWidget(nullptr)
    , m_activation(activation)
    , m_background(Qt::transparent) {
    Qt::WindowFlags flags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;
    if (activation == Activation::nonActivating)
        flags |= Qt::WindowDoesNotAcceptFocus;
    setWindowFlags(flags);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, activation == Activation::nonActivating);
    // Tool windows would otherwise vanish when the application loses focus on macOS.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setGeometry(QRect(QPoint(0, 0), size));
    livePanels().push_back(this);
}

FloatingPanel::~FloatingPanel() {
    auto& panels = livePanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
}

void FloatingPanel::setLevel(int level) {
    if (level == m_level)
        return;
    const bool wasOnTop = m_level != WindowLevel::normal;
    const bool onTop = level != WindowLevel::normal;
    m_level = level;
    if (wasOnTop != onTop) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (wasVisible)
            show();
    }
    if (isVisible())
        raiseInLevelOrder();
}

void FloatingPanel::setBackground(const QColor& color) {
    m_background = color;
    update();
}

void FloatingPanel::setContentView(QWidget* view) {
    if (m_content == view)
        return;
    // The old screen goes once its events are done: a screen's own button
    // often asks for the next screen.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void FloatingPanel::orderFront() {
    show();
    raiseInLevelOrder();
}

void FloatingPanel::raiseInLevelOrder() {
    std::vector<FloatingPanel*> panels;
    for (FloatingPanel* p : livePanels())
        if (p->isVisible())
            panels.push_back(p);
    std::stable_sort(panels.begin(), panels.end(),
                     [](const FloatingPanel* a, const FloatingPanel* b) { return a->level() < b->level(); });
    for (FloatingPanel* p : panels)
        p->raise();
}

void FloatingPanel::paintEvent(QPaintEvent*) {
    if (m_background.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_background);
}

void FloatingPanel::resizeEvent(QResizeEvent*) {
    if (m_content)
        m_content->setGeometry(rect());
}

FloatingPanel* makeFloatingPanel(QSize size) {
    return new FloatingPanel(size, FloatingPanel::Activation::nonActivating);
}

FirstClickHostingView::FirstClickHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent)
    , m_root(rootView) {
    if (rootView) {
        rootView->setParent(this);
        rootView->show();
    }
}

void FirstClickHostingView::resizeEvent(QResizeEvent*) {
    // No layout on purpose: a layout would hand the content's minimum and
    // maximum sizes up to the panel.
    if (m_root)
        m_root->setGeometry(rect());
}

KeyPanel::KeyPanel(QSize size)
    : FloatingPanel(size, Activation::activating) {}

QWidget* KeyPanel::firstTextInput(QWidget* root) {
    if (!root)
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(root); line && !line->isReadOnly())
        return line;
    if (auto* text = qobject_cast<QTextEdit*>(root); text && !text->isReadOnly())
        return text;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(root); plain && !plain->isReadOnly())
        return plain;
    for (QObject* child : root->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // A child window is another window, not part of this content.
        if (!w || w->isWindow())
            continue;
        if (QWidget* found = firstTextInput(w))
            return found;
    }
    return nullptr;
}

void KeyPanel::focusFirstTextInput() {
    if (QWidget* input = firstTextInput(contentView()))
        input->setFocus(Qt::OtherFocusReason);
}
