#pragma once

#include "kit/Binding.h"
#include "kit/WaveStyle.h"

#include <QAbstractButton>
#include <QLabel>
#include <functional>
#include <optional>

// A capsule button for one option of a row.
class Chip : public PillButton {
    Q_OBJECT

public:
    Chip(const QString& text, bool selected, std::function<void()> action, QWidget* parent = nullptr);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);

private:
    bool m_selected;
};

// A wide card with a round symbol, a title, a one-line subtitle and a
// chevron; it lights up under the pointer as if selected.
class WaveCard : public PlainButton {
    Q_OBJECT

public:
    WaveCard(const QString& symbol, const QString& title, const QString& subtitle, bool selected,
             std::function<void()> action, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    bool hovered() const { return m_hover; }
    bool highlighted() const { return m_hover || m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_subtitle;
    bool m_selected;
    bool m_hover = false;
};

// A tile with a symbol, an optional gold badge, a title and a subtitle that
// wraps onto as many lines as it needs.
class ChoiceTile : public PlainButton {
    Q_OBJECT

public:
    ChoiceTile(const QString& symbol, const QString& title, const QString& subtitle,
               const std::optional<QString>& badge, bool selected, std::function<void()> action,
               QWidget* parent = nullptr);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    std::optional<QString> badge() const { return m_badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int minimumHeight = 82;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Metrics {
        qreal topRow;
        qreal title;
        qreal subtitle;
    };
    Metrics metrics(qreal width) const;

    QString m_symbol;
    QString m_title;
    QString m_subtitle;
    std::optional<QString> m_badge;
    bool m_selected;
};

// A check box with a title and a one-line hint; a click anywhere on the row
// flips the bound value.
class ToggleRow : public PlainButton {
    Q_OBJECT

public:
    ToggleRow(const QString& title, const QString& subtitle, Binding<bool> on, QWidget* parent = nullptr);

    bool isOn() const { return m_on.get(); }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle);
    // The subtitle as it fits the row now, ellipsis included.
    QString shownSubtitle() const;
    // Call after changing the bound value from outside.
    void refresh() { update(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal subtitleLeft() const;

    QString m_title;
    QString m_subtitle;
    Binding<bool> m_on;
};

// The small spaced heading above a group of controls.
class SectionLabel : public QLabel {
    Q_OBJECT

public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);
};

// The mint of a reached goal and of a checked box.
QColor mint();
