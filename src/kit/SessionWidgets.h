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
