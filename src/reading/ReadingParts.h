#pragma once

#include "engine/ChatWidgets.h"
#include "kit/Binding.h"
#include "kit/WaveStyle.h"
#include "reading/ReadingRecords.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class GoalBar;
class NumberField;
class QHBoxLayout;
class QScrollArea;
class QVariantAnimation;
class ReduceMotionSetting;

// Small building blocks the reading screens share.
namespace ReadingUi {

// A single-line text field in ocean ink on a rounded fill of its own.
class RoundedField : public QLineEdit {
public:
    RoundedField(const QString& hint, qreal points, const QColor& fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};

// A symbol glyph as a label, sized like text of the given points.
QLabel* glyph(const QString& symbol, qreal points, const QColor& color, QWidget* parent = nullptr);
// A plain-text label that wraps.
QLabel* wrapped(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// A capsule button with an optional symbol; a click runs action.
PillButton* capsule(const QString& text, const QString& symbol, qreal points, QFont::Weight weight,
                    const QColor& textColor, const QColor& fill, qreal padH, qreal padV,
                    std::function<void()> action = {});
// A whole number edited by a numeric field: writing rounds halves away from zero.
Binding<double> whole(Binding<qint64> value);

} // namespace ReadingUi

// A tile of figures: a gold symbol over a large value over a small label.
// The value shrinks to minScale of its size before it is cut.
class StatTile : public QWidget {
    Q_OBJECT
public:
    struct Style {
        qreal symbolPoints = 12;
        qreal valuePoints = 17;
        qreal labelPoints = 10;
        qreal padV = 9;
        qreal minScale = 0.6;
    };
    StatTile(const QString& value, const QString& label, const QString& symbol, const Style& style,
             QWidget* parent = nullptr);
    StatTile(const QString& value, const QString& label, const QString& symbol, QWidget* parent = nullptr)
        : StatTile(value, label, symbol, Style(), parent) {}

    QString value() const { return m_value; }
    QString label() const { return m_label; }
    void set(const QString& value, const QString& label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont valueFont() const;
    QFont labelFont() const;

    QString m_value;
    QString m_label;
    QString m_symbol;
    Style m_style;
};

// A row of the larger tiles of the library and a book's page, one a symbol,
// each as wide as the others; the tiles are added to tiles.
QHBoxLayout* largeStatTiles(std::initializer_list<const char*> symbols, std::vector<StatTile*>& tiles);

// The header row of the reading setup: back, the title with its symbol,
// the books button, the music controls, enlarge and close.
class ReadingHeader : public QWidget {
    Q_OBJECT
public:
    struct Books {
        int count = 0;
        std::function<void()> open;
    };
    ReadingHeader(const QString& title, const QString& symbol, std::function<void()> back,
                  std::function<void()> close, std::optional<Books> books, QWidget* parent = nullptr);

    void setBookCount(int count);
    PillButton* booksButton() const { return m_books; }

private:
    PillButton* m_books = nullptr;
};

// A book's page progress: the bar and its caption.
class BookProgressBar : public QWidget {
    Q_OBJECT
public:
    BookProgressBar(qint64 page, qint64 total, QWidget* parent = nullptr);
    void set(qint64 page, qint64 total);
    QString caption() const;
    double progress() const;

private:
    GoalBar* m_bar;
    QLabel* m_caption;
};

// A page number with minus and plus buttons, and "+10" in the large form.
class PageStepper : public QWidget {
    Q_OBJECT
public:
    PageStepper(Binding<qint64> value, bool big, QWidget* parent = nullptr);
    // Call after the value changed from outside.
    void refresh();
    NumberField* field() const { return m_field; }
    // The step buttons in order: minus, plus and, in the large form, +10.
    const QVector<PillButton*>& steps() const { return m_steps; }

private:
    Binding<qint64> m_value;
    NumberField* m_field;
    QVector<PillButton*> m_steps;
};

// The gold button that asks for the add-book form.
class AddReadingBookButton : public PillButton {
    Q_OBJECT
public:
    explicit AddReadingBookButton(std::function<void()> action, QWidget* parent = nullptr);
};

// The sideways row of book cards of the reading setup, with arrows and the
// add button. It keeps no selection: cards and arrows only call choose.
class ReadingShelf : public QWidget {
    Q_OBJECT
public:
    // motion nullptr: the desktop's setting.
    ReadingShelf(std::function<void(const QString&)> choose, std::function<void()> add,
                 ReduceMotionSetting* motion = nullptr, QWidget* parent = nullptr);

    void setBooks(const QVector<ReadingBook>& books);
    // Brings the selected card to the centre: at once the first time,
    // animated (unless motion is reduced) on a later change.
    void setSelected(const std::optional<QString>& title);

    const QVector<ReadingBook>& books() const { return m_books; }
    std::optional<QString> selected() const { return m_selected; }
    // The cards in order.
    QList<QAbstractButton*> cards() const;
    PillButton* previousArrow() const { return m_previous; }
    PillButton* nextArrow() const { return m_next; }
    QScrollArea* row() const { return m_scroll; }
    QLabel* emptyText() const { return m_empty; }
    QVariantAnimation* scrollAnimation() const { return m_animation; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildCards();
    void refreshSelection();
    void refreshArrows();
    void scrollToSelected(bool animated);

    std::function<void(const QString&)> m_choose;
    std::function<void()> m_add;
    ReduceMotionSetting* m_motion;
    QVector<ReadingBook> m_books;
    std::optional<QString> m_selected;
    bool m_scrolledOnce = false;

    PillButton* m_previous;
    PillButton* m_next;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_cards;
    QHBoxLayout* m_cardRow;
    QVariantAnimation* m_animation;
};
