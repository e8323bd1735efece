#pragma once

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QWidget>

// Window levels, kept as a number on each panel; a higher level stays above a
// lower one. Only the normal level drops the stay-on-top hint.
namespace WindowLevel {
inline constexpr int normal = 0;
inline constexpr int floating = 3;
// The deva wave's content panels: one above the floating companion, bubble
// and wave backdrop.
inline constexpr int devaContent = 4;
} // namespace WindowLevel

// A borderless floating panel. Its owner places it, gives it a content view and
// orders it front; closing only hides it, so the owner can reuse it.
class FloatingPanel : public QWidget {
    Q_OBJECT

public:
    enum class Activation { nonActivating, activating };

    explicit FloatingPanel(QSize size, Activation activation = Activation::nonActivating);
    ~FloatingPanel() override;

    int level() const { return m_level; }
    void setLevel(int level);

    // Clear by default; a colour at a tiny opacity makes the whole area catch the mouse.
    QColor background() const { return m_background; }
    void setBackground(const QColor& color);

    // Takes ownership; the view always fills the panel and never sizes it.
    QWidget* contentView() const { return m_content; }
    void setContentView(QWidget* view);

    bool activates() const { return m_activation == Activation::activating; }

    // Shows the panel (without activating a non-activating one) and raises
    // every visible panel in level order.
    void orderFront();
    static void raiseInLevelOrder();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Activation m_activation;
    int m_level = WindowLevel::floating;
    QColor m_background;
    QPointer<QWidget> m_content;
};

// A new non-activating floating panel of the given size at origin (0, 0).
FloatingPanel* makeFloatingPanel(QSize size);

// Hosts a panel's content so that clicks act at once and the content's own
// size wishes never resize the panel: the panel keeps the frame its owner
// gives it. Qt already delivers the first click to an inactive window.
class FirstClickHostingView : public QWidget {
    Q_OBJECT

public:
    explicit FirstClickHostingView(QWidget* rootView, QWidget* parent = nullptr);

    QWidget* rootView() const { return m_root; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_root;
};

// A panel that takes keyboard focus and activates the application.
class KeyPanel : public FloatingPanel {
    Q_OBJECT

public:
    explicit KeyPanel(QSize size);

    // Gives the focus to the first editable text input of the content view,
    // depth first in pre-order; with none, the focus stays where it is.
    void focusFirstTextInput();

    // The input that focusFirstTextInput() would choose under root, or null.
    static QWidget* firstTextInput(QWidget* root);
};
