#pragma once

#include "kit/WaveStyle.h"

#include <QColor>
#include <QObject>
#include <QWidget>
#include <functional>

// Black at opacity 0.01: a panel with this background looks transparent but
// catches the mouse over its whole area.
const QColor& devaCatchClicks();

// The deva wave's shared enlarge state.
class WaveWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)

public:
    static WaveWindow& shared();

    bool expanded() const { return m_expanded; }
    // Only the wave's own enlarge operation and its close set this.
    void setExpanded(bool expanded);

    // What the enlarge button does; does nothing until the launch installs it.
    void toggle() const {
        if (m_toggle)
            m_toggle();
    }
    void setToggle(std::function<void()> toggle) { m_toggle = std::move(toggle); }

signals:
    void expandedChanged(bool expanded);

private:
    WaveWindow() = default;
    bool m_expanded = false;
    std::function<void()> m_toggle;
};

inline constexpr int waveColumnWidth = 820;

// Lays content out as the column of a wave screen: at most 820 points wide,
// full height, top aligned, centred in whatever width the screen has. Takes
// ownership of content.
QWidget* waveColumn(QWidget* content, QWidget* parent = nullptr);

class BackButton;
class QHBoxLayout;

// The top bar of a wave screen: the back button (which takes no room without
// an action), the screen's label with its symbol, a flexible space, whatever
// the screen puts there, the enlarge button and the close button.
struct WaveHeader {
    QHBoxLayout* row;
    BackButton* back;
    SymbolLabel* label;
    PillButton* close;
};
WaveHeader waveHeader(std::function<void()> back, const QString& symbol, const QString& title,
                      std::function<void()> close, const QList<QWidget*>& beforeExpand = {});

// The round close button of the wave screens' top bars.
PillButton* waveCloseButton(std::function<void()> action);

// The round enlarge button of the wave screens' top bars.
class ExpandButton : public PillButton {
    Q_OBJECT

public:
    explicit ExpandButton(QWidget* parent = nullptr);

private:
    void refresh(bool expanded);
};
