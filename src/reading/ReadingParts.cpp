/*
 * Builds the widgets that the reading screens are assembled from: text and button helpers, painted
 * stat tiles, a header, a book progress bar, a page stepper and the shelf of books. Values come in
 * through constructors, setters and bindings, and user actions go out through callbacks. The shelf
 * does not change its own selection on a click: it reports the chosen title and waits for
 * setSelected(). Its cards, arrows and scroll position are all derived from m_books and
 * m_selected, so those are updated first and the rest is refreshed from them.
 */
#include "reading/ReadingParts.h"

#include "kit/GuardedNav.h"
#include "kit/MusicControls.h"
#include "kit/NumberField.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/WaveBlocks.h"
#include "platform/ReduceMotion.h"
#include "platform/Symbols.h"
#include "reading/ReadingTexts.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

using WaveStyle::Design;
using WaveStyle::textFont;

namespace ReadingUi {

// Material glyphs sit a little smaller than text of the same size.
constexpr qreal symbolScale = 1.2;

RoundedField::RoundedField(const QString& hint, qreal points, const QColor& fill, QWidget* parent)
    : QLineEdit(parent)
    , m_fill(fill) {
    // The native frame and the base colour are switched off, because paintEvent() draws the
    // rounded background and the line edit would otherwise cover it.
    setFrame(false);
    setPlaceholderText(hint);
    setFont(textFont(points));
    setTextMargins(9, 9, 9, 9);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Color::oceanInk());
    pal.setColor(QPalette::PlaceholderText, Color::withOpacity(Color::oceanInk(), 0.45));
    setPalette(pal);
}

// The inner block ends the painter before the base class opens its own on the same widget; two
// active painters on one widget are not allowed. The fill goes first so that text and cursor land
// on top.
void RoundedField::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(WaveStyle::continuousRect(QRectF(rect()), 9), m_fill);
    }
    QLineEdit::paintEvent(event);
}

QLabel* glyph(const QString& symbol, qreal points, const QColor& color, QWidget* parent) {
    auto* l = WaveStyle::label(Symbols::glyph(symbol), Symbols::font(points * symbolScale), color, parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLabel* wrapped(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* l = WaveStyle::label(text, font, color, parent);
    l->setWordWrap(true);
    // With a Minimum vertical policy the size hint is the lower bound, so a tight layout does not
    // squeeze the label below it and cut off lines.
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return l;
}

// The button is created without a parent, so the caller has to put it in a layout or otherwise
// take ownership.
PillButton* capsule(const QString& text, const QString& symbol, qreal points, QFont::Weight weight,
                    const QColor& textColor, const QColor& fill, qreal padH, qreal padV,
                    std::function<void()> action) {
    PillButton::Look look = PillButton::capsuleLook(textFont(points, weight), textColor, fill, padH, padV);
    look.symbol = symbol;
    look.symbolSize = points * symbolScale;
    auto* b = new PillButton(text, look);
    b->setAction(std::move(action));
    return b;
}

// Adapts a whole-number binding to a field that edits doubles, rounding on the way back. The two
// closures are copied, so whatever they capture must outlive the returned binding.
Binding<double> whole(Binding<qint64> value) {
    return {[get = value.get] { return double(get()); },
            [set = value.set](double v) { set(ReadingTexts::rounded(v)); }};
}

} // namespace ReadingUi

using ReadingUi::symbolScale;

// StatTile.

QHBoxLayout* largeStatTiles(std::initializer_list<const char*> symbols, std::vector<StatTile*>& tiles) {
    // Tiles are appended to the caller's vector in the order of the symbols, with empty texts to
    // be filled later through StatTile::set(). The row has no parent yet: the tiles get theirs
    // when the caller installs it in a widget's layout.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    StatTile::Style style;
    style.symbolPoints = 14;
    style.valuePoints = 22;
    style.labelPoints = 10.5;
    style.padV = 11;
    for (const char* symbol : symbols) {
        tiles.push_back(new StatTile(QString(), QString(), QString::fromLatin1(symbol), style));
        row->addWidget(tiles.back(), 1);
    }
    return row;
}

StatTile::StatTile(const QString& value, const QString& label, const QString& symbol, const Style& style,
                   QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_label(label)
    , m_symbol(symbol)
    , m_style(style) {
    setObjectName(QStringLiteral("tile"));
    // Ignoring the width hint lets tiles in a row share the space by stretch alone, whatever their
    // texts. The height depends on the style and fonts, not on the value, so it can be fixed once
    // here.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

void StatTile::set(const QString& value, const QString& label) {
    if (value == m_value && label == m_label)
        return;
    m_value = value;
    m_label = label;
    // A repaint is enough, as the texts have no influence on the tile's size.
    update();
}

QFont StatTile::valueFont() const {
    return textFont(m_style.valuePoints, QFont::Bold, Design::monoDigits);
}

QFont StatTile::labelFont() const {
    return textFont(m_style.labelPoints, QFont::DemiBold);
}

// Adds up the same rows and gaps of 3 that paintEvent() walks through, so the two must be changed
// together. For the large style the symbol row is 14 * 1.2 = 16.8 high. Rounding up keeps the last
// row from being clipped.
QSize StatTile::sizeHint() const {
    const qreal h = m_style.padV * 2 + m_style.symbolPoints * symbolScale + 3 +
                    QFontMetricsF(valueFont()).height() + 3 + QFontMetricsF(labelFont()).height();
    return {100, int(std::ceil(h))};
}

QSize StatTile::minimumSizeHint() const {
    return {40, sizeHint().height()};
}

void StatTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillPath(WaveStyle::continuousRect(QRectF(rect()), 12), Color::white(0.12));
    const qreal inner = width() - 12;
    qreal y = m_style.padV;
    const qreal glyph = m_style.symbolPoints * symbolScale;
    Symbols::draw(p, QRectF(width() / 2.0 - glyph / 2, y, glyph, glyph), m_symbol, Color::winGold(), glyph);
    y += glyph + 3;

    QFont vf = valueFont();
    // A value too wide for the tile is shrunk first and elided only if that is not enough. At 120
    // wide in 90 of space the factor is 0.75, unless minScale is larger; then minScale wins and
    // the rest is cut with an ellipsis.
    const qreal full = QFontMetricsF(vf).horizontalAdvance(m_value);
    if (full > inner && full > 0)
        vf.setPixelSize(std::max(1, int(vf.pixelSize() * std::max(m_style.minScale, inner / full))));
    // Measured with the unshrunk font, so the label below stays at the same height in neighbouring
    // tiles even when one value was made smaller.
    const qreal valueH = QFontMetricsF(valueFont()).height();
    p.setFont(vf);
    p.setPen(Qt::white);
    p.drawText(QRectF(6, y, inner, valueH), Qt::AlignCenter,
               QFontMetricsF(vf).elidedText(m_value, Qt::ElideRight, inner));
    y += valueH + 3;

    const QFont lf = labelFont();
    p.setFont(lf);
    p.setPen(Color::withOpacity(Color::devaCream(), 0.8));
    p.drawText(QRectF(6, y, inner, QFontMetricsF(lf).height()), Qt::AlignCenter,
               QFontMetricsF(lf).elidedText(m_label, Qt::ElideRight, inner));
}

// ReadingHeader.

ReadingHeader::ReadingHeader(const QString& title, const QString& symbol, std::function<void()> back,
                             std::function<void()> close, std::optional<Books> books, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // An empty callback means no button at all, rather than one that does nothing; the close
    // button follows the same rule.
    if (back)
        row->addWidget(new BackButton(std::move(back)), 0, Qt::AlignVCenter);
    auto* name = new SymbolLabel(symbol, title, textFont(11, QFont::Bold, Design::sans, 1),
                                 Color::withOpacity(Color::devaCream(), 0.85));
    name->setObjectName(QStringLiteral("title"));
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (books) {
        m_books = ReadingUi::capsule(QString(), QStringLiteral("books.vertical.fill"), 12, QFont::Bold,
                                     Color::oceanInk(), Color::winGold(), 11, 6, books->open);
        m_books->setObjectName(QStringLiteral("books"));
        m_books->setToolTip(QStringLiteral("Spis książek: historia stron, myśli, Markdown"));
        // The capsule starts without text, and the caption is composed in setBookCount() alone, so
        // the first count and later ones read the same.
        setBookCount(books->count);
        row->addWidget(m_books, 0, Qt::AlignVCenter);
    }
    row->addWidget(new MusicControls, 0, Qt::AlignVCenter);
    row->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    if (close)
        row->addWidget(waveCloseButton(std::move(close)), 0, Qt::AlignVCenter);
}

void ReadingHeader::setBookCount(int count) {
    // A header built without books has no counter, and the call is then ignored.
    if (m_books)
        m_books->setText(QStringLiteral("Twoje książki · ") + QString::number(count));
}

// BookProgressBar.

BookProgressBar::BookProgressBar(qint64 page, qint64 total, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_bar = new GoalBar(0);
    column->addWidget(m_bar);
    m_caption =
        WaveStyle::label(QString(), textFont(11, QFont::Medium), Color::withOpacity(Color::devaCream(), 0.8));
    m_caption->setObjectName(QStringLiteral("caption"));
    column->addWidget(m_caption);
    set(page, total);
}

void BookProgressBar::set(qint64 page, qint64 total) {
    // A total below 1 means the length is not known: the bar stays empty and the division by zero
    // is avoided. Page 50 of 200 gives 0.25.
    m_bar->setProgress(total >= 1 ? double(page) / double(total) : 0);
    m_caption->setText(ReadingTexts::progressCaption(page, total));
}

QString BookProgressBar::caption() const {
    return m_caption->text();
}

double BookProgressBar::progress() const {
    return m_bar->progress();
}

// PageStepper.

PageStepper::PageStepper(Binding<qint64> value, bool big, QWidget* parent)
    : QWidget(parent)
    , m_value(std::move(value)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(big ? 10 : 6);
    const qreal circle = big ? 40 : 26;
    // This lambda may capture by reference because it runs only inside the constructor. The action
    // it installs runs later, so that one captures this and a copy of delta.
    const auto step = [&](const QString& symbol, const QString& text, qint64 delta) {
        PillButton::Look look;
        look.font = textFont(big ? 12 : 11, text.isEmpty() ? QFont::Bold : QFont::Black);
        look.textColor = Color::oceanInk();
        look.fill = Color::devaCream();
        look.shape = PillButton::Shape::circle;
        look.symbol = symbol;
        look.symbolSize = (big ? 15 : 11) * symbolScale;
        look.frame = QSizeF(circle, circle);
        auto* b = new PillButton(text, look);
        b->setAction([this, delta] {
            // Steps stop at 0: from 4, minus gives 3, and from 0 it stays 0. There is no upper
            // limit here, so a total has to be enforced behind the binding.
            m_value.set(std::max<qint64>(0, m_value.get() + delta));
            // The button writes past the field, straight to the binding, so the field must be told
            // to read the value again.
            refresh();
        });
        m_steps << b;
        return b;
    };
    row->addWidget(step(QStringLiteral("minus"), QString(), -1), 0, Qt::AlignVCenter);
    NumberFieldOptions options;
    options.size = big ? 40 : 17;
    options.width = big ? 130 : 64;
    // The field goes through this stepper's own m_value, so buttons and typing share one source.
    // The closures capture this, which holds as the field becomes a child of the stepper and is
    // destroyed with it.
    m_field = new NumberField(
        ReadingUi::whole({[this] { return m_value.get(); }, [this](qint64 v) { m_value.set(v); }}), options);
    row->addWidget(m_field, 0, Qt::AlignVCenter);
    row->addWidget(step(QStringLiteral("plus"), QString(), 1), 0, Qt::AlignVCenter);
    if (big)
        row->addWidget(step(QString(), QStringLiteral("+10"), 10), 0, Qt::AlignVCenter);
    row->addStretch(1);
}

void PageStepper::refresh() {
    m_field->refresh();
}

// AddReadingBookButton.

AddReadingBookButton::AddReadingBookButton(std::function<void()> action, QWidget* parent)
    : PillButton(QStringLiteral("Dodaj książkę"), {}, parent) {
    PillButton::Look look =
        PillButton::capsuleLook(textFont(12, QFont::Bold), Color::oceanInk(), Color::winGold(), 11, 7);
    look.symbol = QStringLiteral("plus");
    look.symbolSize = 12 * symbolScale;
    setLook(look);
    setObjectName(QStringLiteral("addBook"));
    setAction(std::move(action));
}

// ReadingShelf.

namespace {

// 132 of content plus 11 of padding on both sides, 154 in all. rebuildCards() and
// scrollToSelected() calculate positions from this and cardSpacing without asking the layout, so
// cards must keep exactly this width.
constexpr int cardWidth = 132 + 2 * 11;
constexpr int cardSpacing = 8;

// One book on the shelf, painted whole so that a long shelf stays light.
class ShelfCard : public PlainButton {
public:
    ShelfCard(const ReadingBook& book, bool selected, std::function<void()> action)
        : PlainButton(std::move(action))
        , m_title(book.title)
        , m_status(ReadingTexts::shelfStatus(book)) {
        setObjectName(QStringLiteral("card"));
        setCheckable(true);
        setToolTip(book.author ? book.title + QStringLiteral(" · ") + *book.author : book.title);
        setAccessibleName(book.title + QStringLiteral(", ") + m_status);
        setText(book.title);
        setSelected(selected);
        setFixedSize(cardWidth,
                     8 + titleFont().pixelSize() * 14 / 10 + 2 + statusFont().pixelSize() * 14 / 10 + 8);
    }

    QString status() const { return m_status; }
    void setSelected(bool selected) {
        // Checked is the card's selected trait; clicks never flip it.
        QSignalBlocker block(this);
        setChecked(selected);
        update();
    }

protected:
    // QAbstractButton calls this on a click and would toggle a checkable button. Left empty, a
    // click just runs the action, and the look changes when the shelf calls setSelected().
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const bool on = isChecked();
        // The half-pixel inset puts the one-pixel outline on pixel centres, so it is drawn sharp
        // and fully inside the card.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = WaveStyle::continuousRect(r, 10);
        p.fillPath(shape, on ? Color::devaCream() : Color::white(0.12));
        if (!on) {
            p.setPen(QPen(Color::withOpacity(Color::devaCream(), 0.25), 1));
            p.drawPath(shape);
        }
        const QColor ink = on ? Color::oceanInk() : Color::devaCream();
        const QFont tf = titleFont();
        const qreal lineH = tf.pixelSize() * 1.4;
        const qreal glyph = 10 * symbolScale;
        QRectF line(11, 8, width() - 22, lineH);
        Symbols::draw(p, QRectF(line.left(), line.center().y() - glyph / 2, glyph, glyph),
                      on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("book.closed.fill"), ink,
                      glyph);
        // The title starts at 11 + 12 + 5 = 28 and ends at 143 on a card 154 wide, which leaves
        // 115 before it is elided. The full title remains in the tooltip.
        const qreal textLeft = line.left() + glyph + 5;
        p.setFont(tf);
        p.setPen(ink);
        const QRectF titleRect(textLeft, line.top(), line.right() - textLeft, lineH);
        p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(tf).elidedText(m_title, Qt::ElideRight, titleRect.width()));
        const QFont sf = statusFont();
        p.setFont(sf);
        p.setPen(Color::withOpacity(ink, 0.82));
        p.drawText(QRectF(line.left(), line.bottom() + 2, line.width(), sf.pixelSize() * 1.4),
                   Qt::AlignVCenter | Qt::AlignLeft, m_status);
    }

private:
    static QFont titleFont() { return textFont(13, QFont::Bold, Design::serif); }
    static QFont statusFont() { return textFont(11, QFont::Medium); }

    QString m_title;
    QString m_status;
};

PillButton* arrowButton(const QString& direction, const QString& label) {
    PillButton::Look look = PillButton::circleLook(QStringLiteral("chevron.") + direction, 10);
    look.frame = QSizeF(26, 26);
    look.symbolSize = 10 * symbolScale;
    auto* b = new PillButton(QString(), look);
    b->setToolTip(label);
    // The button shows a symbol and no text, so a screen reader depends on this name.
    b->setAccessibleName(label);
    return b;
}

} // namespace

ReadingShelf::ReadingShelf(std::function<void(const QString&)> choose, std::function<void()> add,
                           ReduceMotionSetting* motion, QWidget* parent)
    : QWidget(parent)
    , m_choose(std::move(choose))
    , m_add(std::move(add))
    , m_motion(motion) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SectionLabel(QStringLiteral("CO CZYTASZ?")), 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_previous = arrowButton(QStringLiteral("left"), QStringLiteral("Poprzednia książka"));
    m_previous->setObjectName(QStringLiteral("previous"));
    m_next = arrowButton(QStringLiteral("right"), QStringLiteral("Następna książka"));
    m_next->setObjectName(QStringLiteral("next"));
    for (auto [arrow, offset] : {std::pair{m_previous, -1}, std::pair{m_next, 1}}) {
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        const int d = offset;
        arrow->setAction([this, d] {
            // The target is worked out at click time from the current books and selection, so the
            // arrows need no new action when either changes. With no book in that direction the
            // click has no effect.
            if (const auto target = ReadingTexts::arrowTarget(m_books, m_selected, d))
                if (m_choose)
                    m_choose(m_books[*target].title);
        });
        header->addWidget(arrow, 0, Qt::AlignVCenter);
    }
    header->addWidget(new AddReadingBookButton([this] {
                          // Calling an empty std::function throws, so the callback is tested
                          // first.
                          if (m_add)
                              m_add();
                      }),
                      0, Qt::AlignVCenter);
    column->addLayout(header);

    m_empty = WaveStyle::label(QStringLiteral("Dodaj książkę, żeby rozpocząć sesję czytania."),
                               textFont(12.5), Color::withOpacity(Color::devaCream(), 0.85));
    m_empty->setObjectName(QStringLiteral("empty"));
    m_empty->setContentsMargins(0, 8, 0, 8);
    column->addWidget(m_empty);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("shelfRow"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content keeps the fixed size set in rebuildCards() instead of being fitted to the
    // viewport; that is what makes a long row scroll.
    m_scroll->setWidgetResizable(false);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:horizontal { background: transparent; height: 6px; margin: 0; }"
        "QScrollBar::handle:horizontal { background: rgba(244, 235, 217, 0.35); border-radius: 3px;"
        " min-width: 30px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
    m_cards = new QWidget;
    m_cards->setObjectName(QStringLiteral("cards"));
    m_cardRow = new QHBoxLayout(m_cards);
    m_cardRow->setContentsMargins(0, 1, 0, 1);
    m_cardRow->setSpacing(cardSpacing);
    m_scroll->setWidget(m_cards);
    column->addWidget(m_scroll);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_scroll->horizontalScrollBar()->setValue(v.toInt()); });

    // With no books yet, this first run hides the row and shows the hint.
    rebuildCards();
}

QList<QAbstractButton*> ReadingShelf::cards() const {
    QList<QAbstractButton*> out;
    for (int i = 0; i < m_cardRow->count(); ++i)
        if (auto* b = qobject_cast<QAbstractButton*>(m_cardRow->itemAt(i)->widget()))
            out << b;
    return out;
}

// Equal lists return early, which keeps the existing cards and the scroll position when the owner
// passes the same data again.
void ReadingShelf::setBooks(const QVector<ReadingBook>& books) {
    if (books == m_books)
        return;
    m_books = books;
    rebuildCards();
}

void ReadingShelf::setSelected(const std::optional<QString>& title) {
    if (title == m_selected)
        return;
    // Stored first, because the refresh calls below read m_selected. The scroll is animated only
    // if the shelf has already been positioned while visible; before that it jumps.
    m_selected = title;
    refreshSelection();
    refreshArrows();
    if (title)
        scrollToSelected(m_scrolledOnce);
}

void ReadingShelf::rebuildCards() {
    // The old cards have to be out of the layout before new ones are added: refreshSelection()
    // matches cards to m_books by position, and the height below is taken from item 0.
    clearLater(m_cardRow);
    for (const ReadingBook& b : std::as_const(m_books)) {
        const QString title = b.title;
        // The action holds its own copy of the title, so it does not depend on an entry of m_books
        // that a later setBooks() replaces.
        m_cardRow->addWidget(new ShelfCard(b, m_selected && *m_selected == title, [this, title] {
            if (m_choose)
                m_choose(title);
        }));
    }
    const int n = int(m_books.size());
    const int height = n ? m_cardRow->itemAt(0)->widget()->height() + 2 : 0;
    // Three books need 3 * 154 + 2 * 8 = 478. Zero is handled apart, as the formula would give -8.
    // The 2 added to the height covers the row's margins of 1 above and below.
    m_cards->setFixedSize(n ? n * cardWidth + (n - 1) * cardSpacing : 0, height);
    // The row is as tall as a card and its scroll indicator.
    m_scroll->setFixedHeight(height + 8);
    m_empty->setVisible(n == 0);
    m_scroll->setVisible(n > 0);
    refreshArrows();
    if (m_selected)
        scrollToSelected(false);
}

void ReadingShelf::refreshSelection() {
    const QList<QAbstractButton*> list = cards();
    for (int i = 0; i < list.size() && i < m_books.size(); ++i)
        static_cast<ShelfCard*>(list[i])->setSelected(m_selected && *m_selected == m_books[i].title);
}

void ReadingShelf::refreshArrows() {
    // With fewer than two books there is nowhere to step, so the arrows disappear. With more, an
    // arrow that has no target is just dimmed.
    const bool shown = m_books.size() >= 2;
    for (auto [arrow, offset] : {std::pair{m_previous, -1}, std::pair{m_next, 1}}) {
        arrow->setVisible(shown);
        WaveStyle::setEnabledLook(arrow, ReadingTexts::arrowTarget(m_books, m_selected, offset).has_value(),
                                  0.4);
    }
}

void ReadingShelf::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A selection made while the shelf was hidden was placed using a viewport width that may not
    // have been final, so the position is worked out again on the first show.
    if (!m_scrolledOnce && m_selected)
        scrollToSelected(false);
}

void ReadingShelf::scrollToSelected(bool animated) {
    int index = -1;
    for (int i = 0; i < m_books.size(); ++i)
        if (m_selected && m_books[i].title == *m_selected) {
            index = i;
            break;
        }
    if (index < 0)
        return;
    // Scrolling while hidden does not count, which leaves showEvent() free to repeat it. Once set,
    // the flag stays set.
    m_scrolledOnce = m_scrolledOnce || isVisible();
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    const int viewport = m_scroll->viewport()->width();
    // Centres the card where the row allows it. For the last of 5 cards in a viewport of 400 the
    // centre is 4 * 162 + 77 = 725, asking for 525, but the row is 802 wide, so the target is
    // clamped to 402.
    const int centre = index * (cardWidth + cardSpacing) + cardWidth / 2;
    const int maximum = std::max(0, m_cards->width() - viewport);
    const int target = std::clamp(centre - viewport / 2, 0, maximum);
    // An animation still running would go on writing its own values to the bar and override the
    // new target.
    m_animation->stop();
    const bool reduce = (m_motion ? *m_motion : ReduceMotionSetting::system()).reduceMotion();
    if (!animated || reduce || bar->value() == target) {
        // After a rebuild the scroll area may not have updated the bar's range yet, and setValue()
        // would clamp the target to the old one, so the range is set by hand first.
        bar->setRange(0, maximum);
        bar->setValue(target);
        return;
    }
    // Starts from where the bar is now, so a new choice in the middle of a scroll continues
    // without a jump.
    m_animation->setStartValue(bar->value());
    m_animation->setEndValue(target);
    m_animation->start();
}
