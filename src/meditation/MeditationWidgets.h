#pragma once

#include "kit/WaveStyle.h"

#include <QLabel>
#include <optional>

// One row of the setup's sound list: symbol, title, a one-line subtitle, an
// optional gold badge and a round mark; the whole rounded shape takes the click.
class SoundRow : public PlainButton {
    Q_OBJECT
public:
    SoundRow(const QString& symbol, const QString& title, const QString& subtitle,
             const std::optional<QString>& badge, std::function<void()> action, QWidget* parent = nullptr);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    std::optional<QString> badge() const { return m_badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_subtitle;
    std::optional<QString> m_badge;
    bool m_selected = false;
};

// A one-line label whose text shrinks down to a share of its font size
// before it is cut with an ellipsis, instead of wrapping.
class ShrinkingLabel : public QWidget {
    Q_OBJECT
public:
    ShrinkingLabel(const QString& text, const QFont& font, const QColor& color, double minimumScale,
                   QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The point size the text is drawn at in the current width.
    qreal shownPointSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fittedFont() const;

    QString m_text;
    QFont m_font;
    QColor m_color;
    double m_minimumScale;
};
