/*
 * Lays out, paints and selects plain text by hand, working in offsets into text(). layoutFor turns
 * the text and a content width into a list of lines, and painting, hit testing and heightForWidth
 * go through it, so they agree on where lines fall. shapedLine then builds a QTextLayout for a
 * single line when it is painted or clicked. Layouts for up to four widths are kept; forget drops
 * them and must run when the font or the line limit changes, while a new text is noticed inside
 * layoutFor. A selection is an anchor and a cursor, both -1 when there is none, and survives a
 * rewrap.
 */
#include "engine/WrappedText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <cmath>

namespace {

constexpr int tabSpaces = 4;
// The end of text kept for an ellipsis line: more can never show.
constexpr qsizetype elisionSpan = 2000;
// Longer texts have their size hint estimated, not laid out.
constexpr qsizetype estimateAbove = 20000;

// Advances of the characters of one font, measured once each.
class Advances {
public:
    explicit Advances(const QFont& font)
        : m_metrics(font) {
        // Zero is a possible advance, so a negative value marks what is not measured yet.
        m_latin.fill(-1);
    }

    // The width of the character (with its marks) at i; units is how many
    // code units it takes.
    qreal at(const QString& text, qsizetype i, qsizetype& units) {
        const QChar c = text.at(i);
        qreal width = 0;
        units = 1;
        // Both halves of a surrogate pair are measured and passed over together. Pairs are not
        // cached, since the two caches are keyed by a single code unit.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            width = m_metrics.horizontalAdvance(text.mid(i, 2));
            units = 2;
        } else if (c.unicode() < m_latin.size()) {
            qreal& known = m_latin[c.unicode()];
            if (known < 0)
                known = m_metrics.horizontalAdvance(c);
            width = known;
        } else {
            auto it = m_other.constFind(c.unicode());
            if (it == m_other.cend())
                it = m_other.insert(c.unicode(), c.isMark() ? 0 : m_metrics.horizontalAdvance(c));
            width = *it;
        }
        // Marks, joiners and variation selectors go with what they follow.
        while (i + units < text.size()) {
            const QChar next = text.at(i + units);
            if (next.isMark() || next.unicode() == 0x200D ||
                (next.unicode() >= 0xFE00 && next.unicode() <= 0xFE0F))
                units += next.unicode() == 0x200D && i + units + 1 < text.size() ? 2 : 1;
            else
                break;
        }
        // What the loop took adds to units but not to the width: an e followed by U+0301 gives the
        // width of e and units 2.
        return width;
    }

    // layoutFor and shapedLine both take the distance from here, so measured and painted tabs
    // reach the same columns.
    qreal tabStop() const { return tabSpaces * m_metrics.horizontalAdvance(QLatin1Char(' ')); }

private:
    QFontMetricsF m_metrics;
    std::array<qreal, 0x250> m_latin; // Latin, Polish included
    QHash<char16_t, qreal> m_other;
};

// Blanks stand past the edge of a line instead of wrapping.
bool hangs(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.unicode() == 0x200B || c.unicode() == 0x3000;
}

// Where a line may end after this character.
bool breaksAfter(QChar c) {
    // The character stays on the line it ends: "a/b" can split into "a/" and "b".
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '-':
    case '/':
    case 0x200B:
    case 0x2013:
    case 0x2014:
    case 0x3000:
        return true;
    default:
        return false;
    }
}

// Whole pixels a line, as the platform's own text layout sets them.
qreal lineHeight(const QFont& font) {
    // heightForWidth, paintEvent and offsetAt step by this same value; a different rounding in one
    // of them would add up over many lines.
    return QFontMetrics(font).height();
}

} // namespace

// The wrapping of the text at one content width. The lines are offsets into m_laidText and mean
// nothing once that text is replaced.
struct WrappedText::Layout {
    int width = -1;
    QList<Line> lines;
    // The last line stands for all the rest, cut with an ellipsis.
    bool elided = false;
};

WrappedText::WrappedText(const QString& text, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
    // The width may shrink below its hint, and the text then wraps; the hinted height is the least
    // a layout should give.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

// Defined here, where Layout is complete, because destroying the unique_ptr fields needs the full
// type.
WrappedText::~WrappedText() = default;

void WrappedText::setMaximumLines(int lines) {
    m_maxLines = std::max(lines, 0);
    // Kept layouts were broken under the old limit, so they go before the new geometry is asked
    // for.
    forget();
    updateGeometry();
    update();
}

void WrappedText::setSelectable(bool selectable) {
    m_selectable = selectable;
    // Copy and select all arrive as key events, which need the focus that a click gives.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (!selectable)
        m_anchor = m_cursor = -1;
}

// Const because it touches caches alone. References handed out by layoutFor die here.
void WrappedText::forget() const {
    for (std::unique_ptr<Layout>& kept : m_layouts)
        kept.reset();
    m_naturalWidth = -1;
}

// The width excludes the margins, unlike the one heightForWidth takes.
QList<WrappedText::Line> WrappedText::linesFor(int width) const {
    return layoutFor(width).lines;
}

// Returns a kept layout or breaks the text greedily in one pass. The reference holds until its
// slot is reused or forget runs, so use it before asking for other widths.
const WrappedText::Layout& WrappedText::layoutFor(int width) const {
    const QString& current = text();
    // The same text object: QLabel::setText hands a new one for every change.
    if (current.constData() != m_laidText.constData() || current.size() != m_laidText.size()) {
        // Holding a copy keeps the old buffer alive, so a later text cannot take its address and
        // pass for the same one.
        m_laidText = current;
        forget();
    }
    width = std::max(width, 1);
    // A layout pass asks for a few widths in turn: each is kept.
    for (const std::unique_ptr<Layout>& kept : m_layouts)
        if (kept && kept->width == width)
            return *kept;

    auto layout = std::make_unique<Layout>();
    layout->width = width;
    Advances advances(font());
    const qreal room = width;
    const QString& s = m_laidText;
    const qsizetype n = s.size();
    const qreal tab = advances.tabStop();
    qsizetype paragraph = 0;
    for (;;) {
        qsizetype end = s.indexOf(QLatin1Char('\n'), paragraph);
        if (end < 0)
            end = n;
        qsizetype start = paragraph;
        qsizetype lastBreak = -1;
        qreal x = 0;
        // The width of what follows lastBreak. When that break is taken it becomes the x of the
        // new line, so nothing is measured twice.
        qreal sinceBreak = 0;
        for (qsizetype i = paragraph; i < end;) {
            // The last line allowed is not wrapped; the rest of the text goes to the elision
            // branch below. With a limit of 1 this stops at the first character.
            if (m_maxLines > 0 && layout->lines.size() == m_maxLines - 1)
                break;
            const QChar c = s.at(i);
            qsizetype units = 1;
            // A tab reaches to the next stop: with stops every 16 and x at 20 it takes 16 - 4 =
            // 12.
            const qreal w = c == QLatin1Char('\t') ? tab - std::fmod(x, tab) : advances.at(s, i, units);
            // The test i > start leaves at least one character on a line, even one wider than the
            // room; without it the loop would never advance.
            if (!hangs(c) && x + w > room && i > start) {
                // With room 50 and every character 10 wide, "aaa bbb" overflows at its second b:
                // the line {0, 4} is kept, start becomes 4 and x becomes 10 for the b already
                // passed.
                if (lastBreak > start) {
                    layout->lines.append({start, lastBreak - start});
                    start = lastBreak;
                    x = sinceBreak;
                } else {
                    // A word longer than the line: it wraps where it must.
                    layout->lines.append({start, i - start});
                    start = i;
                    x = 0;
                }
                lastBreak = -1;
                sinceBreak = 0;
                // i has not moved: the same character is tried again on the new line.
                continue;
            }
            x += w;
            sinceBreak += w;
            i += units;
            if (breaksAfter(c)) {
                lastBreak = i;
                sinceBreak = 0;
            }
        }
        // If only an empty last paragraph is left, there is nothing to cut and the plain append
        // below makes the line.
        if (m_maxLines > 0 && layout->lines.size() == m_maxLines - 1 && (end < n || start < end)) {
            // The last line allowed: it shows what fits of all the rest.
            layout->lines.append({start, std::min(n - start, elisionSpan)});
            layout->elided = true;
            break;
        }
        // An empty paragraph still adds a line of length 0, so blank lines keep their height and
        // an empty text has one line. The newline itself belongs to no line.
        layout->lines.append({start, end - start});
        if (end >= n)
            break;
        paragraph = end + 1;
    }
    // Slots are filled in turn, so a fifth new width replaces the oldest of the four.
    std::unique_ptr<Layout>& slot = m_layouts[m_nextLayout];
    m_nextLayout = (m_nextLayout + 1) % m_layouts.size();
    slot = std::move(layout);
    return *slot;
}

int WrappedText::naturalWidth() const {
    layoutFor(std::max(width(), 1)); // notices a new text
    if (m_naturalWidth >= 0)
        return m_naturalWidth;
    Advances advances(font());
    const QString& s = m_laidText;
    qreal widest = 0;
    qreal x = 0;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        qsizetype units = 1;
        if (c == QLatin1Char('\n')) {
            widest = std::max(widest, x);
            x = 0;
        } else {
            x += c == QLatin1Char('\t') ? advances.tabStop() - std::fmod(x, advances.tabStop())
                                        : advances.at(s, i, units);
        }
        i += units;
    }
    // The last paragraph has no newline to close it, so its width is compared here.
    m_naturalWidth = int(std::ceil(std::max(widest, x)));
    return m_naturalWidth;
}

QSize WrappedText::sizeHint() const {
    const QMargins m = contentsMargins();
    // About seventy characters to a line, or the text's own width when shorter.
    const int reading = int(QFontMetricsF(font()).averageCharWidth() * 70);
    const int natural = naturalWidth() + 1;
    const int w = std::min(natural, reading) + m.left() + m.right();
    // The real height comes from heightForWidth at the width the layout
    // gives; a long text spares itself a pass at this one.
    if (text().size() > estimateAbove) {
        // The widest paragraph over the content width: 7001 over 490 is about 14.3, so 15 lines.
        // The lower bound of 1 avoids a division by zero.
        const int lines = int(std::ceil(double(natural) / std::max(w - m.left() - m.right(), 1)));
        return {w, int(lines * lineHeight(font())) + m.top() + m.bottom()};
    }
    return {w, heightForWidth(w)};
}

QSize WrappedText::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    // Narrow: a long word wraps instead of widening the column.
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(QLatin1Char('M')) * 2)) + m.left() + m.right(),
            int(std::ceil(metrics.height())) + m.top() + m.bottom()};
}

int WrappedText::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // With the margins taken off, this is the width paintEvent asks for in a widget this wide, so
    // both can share one layout.
    const Layout& layout = layoutFor(width - m.left() - m.right());
    const qreal line = lineHeight(font());
    return int(std::ceil(layout.lines.size() * line)) + m.top() + m.bottom();
}

// Shapes one line for the caller to own; nothing is cached. The index must lie within the layout.
std::unique_ptr<QTextLayout> WrappedText::shapedLine(const Layout& layout, int index) const {
    const Line& line = layout.lines.at(index);
    QString piece = m_laidText.mid(line.start, line.length);
    if (layout.elided && index == layout.lines.size() - 1) {
        // The elided line can run over several paragraphs. Newlines are replaced one for one, so
        // offsets in the piece still match those in text().
        piece.replace(QLatin1Char('\n'), QLatin1Char(' '));
        piece = QFontMetricsF(font()).elidedText(piece, Qt::ElideRight, layout.width);
    }
    auto shaped = std::make_unique<QTextLayout>(piece, font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    // layoutFor has chosen the break already, and just one line is created below: anything wrapped
    // again here would not be drawn.
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(Advances(font()).tabStop());
    shaped->setTextOption(option);
    shaped->beginLayout();
    QTextLine only = shaped->createLine();
    // Alignment needs the full width of the layout, not that of the piece.
    only.setLineWidth(layout.width);
    only.setPosition({0, 0});
    shaped->endLayout();
    return shaped;
}

void WrappedText::paintEvent(QPaintEvent* event) {
    const QRect area = contentsRect();
    const Layout& layout = layoutFor(area.width());
    const qreal line = lineHeight(font());
    const qreal total = layout.lines.size() * line;
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += std::max<qreal>(0, (area.height() - total) / 2);
    else if (alignment() & Qt::AlignBottom)
        top += std::max<qreal>(0, area.height() - total);

    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    // Without a selection both ends are -1, which the from >= 0 test below turns away.
    const qsizetype from = std::min(m_anchor, m_cursor);
    const qsizetype to = std::max(m_anchor, m_cursor);
    QTextCharFormat chosen;
    chosen.setBackground(palette().brush(QPalette::Highlight));
    chosen.setForeground(palette().brush(QPalette::HighlightedText));

    // Only the lines the event asks for are shaped.
    const int first = std::max(0, int(std::floor((event->rect().top() - top) / line)));
    const int last =
        std::min(int(layout.lines.size()) - 1, int(std::floor((event->rect().bottom() - top) / line)));
    for (int i = first; i <= last; ++i) {
        const std::unique_ptr<QTextLayout> shaped = shapedLine(layout, i);
        QList<QTextLayout::FormatRange> selection;
        const Line& l = layout.lines.at(i);
        if (from >= 0 && to > from && from < l.start + l.length && to > l.start) {
            // The part of the selection on this line, counted from its start: for a line at 10 of
            // length 8 and a selection from 12 to 30, a is 2 and b is 8.
            const qsizetype a = std::max(from, l.start) - l.start;
            const qsizetype b = std::min(to, l.start + l.length) - l.start;
            selection.append({int(a), int(b - a), chosen});
        }
        shaped->draw(&p, QPointF(area.left(), top + i * line), selection);
    }
}

void WrappedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        forget();
    QLabel::changeEvent(event);
}

qsizetype WrappedText::offsetAt(const QPoint& point) const {
    const QRect area = contentsRect();
    const Layout& layout = layoutFor(area.width());
    if (layout.lines.isEmpty())
        return 0;
    const qreal line = lineHeight(font());
    // The clamp lets a drag above or below the text pick the first or last line.
    const int index =
        std::clamp(int(std::floor((point.y() - area.top()) / line)), 0, int(layout.lines.size()) - 1);
    const std::unique_ptr<QTextLayout> shaped = shapedLine(layout, index);
    const int inLine = shaped->lineAt(0).xToCursor(point.x() - area.left());
    return layout.lines.at(index).start + std::clamp<qsizetype>(inLine, 0, layout.lines.at(index).length);
}

QString WrappedText::selectedText() const {
    if (m_anchor < 0 || m_cursor < 0 || m_anchor == m_cursor)
        return {};
    const qsizetype from = std::min(m_anchor, m_cursor);
    // A backward drag leaves the anchor after the cursor: 9 and 4 give the five characters from 4.
    // Taken from text(), the result includes newlines and whatever an ellipsis hides.
    return text().mid(from, std::max(m_anchor, m_cursor) - from);
}

void WrappedText::copySelection() const {
    const QString chosen = selectedText();
    if (!chosen.isEmpty())
        QGuiApplication::clipboard()->setText(chosen);
}

void WrappedText::mousePressEvent(QMouseEvent* event) {
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    // Both ends meet at the click, which drops the earlier selection; a drag then moves the cursor
    // alone.
    m_anchor = m_cursor = offsetAt(event->position().toPoint());
    update();
}

void WrappedText::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selectable || !(event->buttons() & Qt::LeftButton) || m_anchor < 0) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    m_cursor = offsetAt(event->position().toPoint());
    update();
}

void WrappedText::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_selectable) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer.
    const QString& s = text();
    qsizetype from = offsetAt(event->position().toPoint());
    qsizetype to = from;
    // Grows both ways over letters and digits: offset 4 in "ab cd" gives 3 to 5. Between two other
    // characters the range stays empty.
    while (from > 0 && s.at(from - 1).isLetterOrNumber())
        --from;
    while (to < s.size() && s.at(to).isLetterOrNumber())
        ++to;
    m_anchor = from;
    m_cursor = to;
    update();
}

void WrappedText::keyPressEvent(QKeyEvent* event) {
    if (m_selectable && event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (m_selectable && event->matches(QKeySequence::SelectAll)) {
        m_anchor = 0;
        m_cursor = text().size();
        update();
        return;
    }
    QLabel::keyPressEvent(event);
}

void WrappedText::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_selectable) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("Kopiuj"), this, &WrappedText::copySelection);
    copy->setEnabled(!selectedText().isEmpty());
    menu.addAction(QStringLiteral("Zaznacz wszystko"), this, [this] {
        m_anchor = 0;
        m_cursor = text().size();
        update();
    });
    // exec returns when the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}
