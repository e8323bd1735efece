#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

class QScrollArea;

// The big clock of a running session; digits keep one width so the text does
// not jiggle as the seconds change.
class SessionClockText : public QLabel {
    Q_OBJECT

public:
    explicit SessionClockText(const QString& value, qreal pointSize = 64, const QColor& color = Qt::white,
                              QWidget* parent = nullptr);

    void setValue(const QString& value) { setText(value); }
};

// The thin progress capsule towards a session's goal: cream below it, mint
// once it is reached.
class GoalBar : public QWidget {
    Q_OBJECT

public:
    explicit GoalBar(double progress, qreal height = 6, QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);

    // The fill's share of the track: the progress limited to [0, 1], 0 when undefined.
    static double fillFraction(double progress);
    static QColor fillColor(double progress);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress;
    qreal m_height;
};

// A rounded panel of faint white (continuous corners) behind its content.
class TintPanel : public QWidget {
    Q_OBJECT

public:
    TintPanel(qreal radius, double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    double m_opacity;
};

// Puts content into a vertical scroll view only when asked; switching builds
// the content anew inside or outside it.
class OptionalScroll : public QWidget {
    Q_OBJECT

public:
    OptionalScroll(bool enabled, std::function<QWidget*()> content, QWidget* parent = nullptr);

    bool scrolls() const { return m_enabled; }
    void setScrolls(bool enabled);

    QWidget* content() const { return m_content; }
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    void rebuild();

    bool m_enabled;
    std::function<QWidget*()> m_build;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
};

class GuardedNav;
class PillButton;
class QLayout;
class QLineEdit;

// Fills owner with content held to the wave's column, in a quiet scroll view
// when asked. The content is built anew whenever the scroll view comes or goes.
OptionalScroll* fillWithWaveColumn(QWidget* owner, bool scrolls, std::function<QWidget*()> content);

// Empties a layout, inner layouts too; its widgets go once the events in hand
// are done, as the click that asked for this may still be running in one.
void clearLater(QLayout* layout);

// The pieces every result screen shows alike.
namespace ResultParts {

// The top row: the screen's symbol and small spaced title, the expand button
// on the right, between back and close.
GuardedNav* nav(const QString& symbol, const QString& title, qreal tracking, std::function<void()> back,
                std::function<void()> close);
// One fact under the time: symbol, value and label, centred on a faint tile.
QWidget* factTile(const QString& symbol, QWidget* value, const QString& label);
// A one-line note field on nearly white.
QLineEdit* noteField(const QString& placeholder, qreal points = 13.5, int radius = 9, int padding = 9);
// A bottom-row pill: cream with dark ink when filled, else a cream outline.
PillButton* pill(const QString& text, bool filled, std::function<void()> action);
// The bottom row: again on the left, finish on the right.
QWidget* buttonRow(QWidget* again, QWidget* finish);
// Stands under the bottom row while nothing is decided yet.
QLabel* decideFirst();

} // namespace ResultParts
