/*
 * Shows one inspiration at a time and pages through the table. The dots and the two arrow buttons
 * all end in go(), which stores the new m_index, builds a fresh card from the item at that
 * position, fades it into m_cards and lets refresh() bring the counter and dots into line. m_index
 * is the only paging state; cards are rebuilt on each change, not kept. The constructor creates
 * the counter, the page stack and the dots before it sets the first card and calls refresh(),
 * since those steps use them.
 */
#include "guidance/InspirationView.h"

#include "engine/ChatWidgets.h"
#include "guidance/GuidanceStyle.h"
#include "kit/PageStack.h"
#include "kit/Palette.h"
#include "kit/WaveBlocks.h"
#include "platform/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using GuidanceStyle::cream;
using GuidanceStyle::named;
using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

// Word-wrapped plain text with extra room between its lines.
class SpacedText : public QWidget {
public:
    SpacedText(const QString& text, const QFont& font, const QColor& color, qreal extra)
        : m_text(text)
        , m_font(font)
        , m_color(color)
        , m_extra(extra) {
        // Layouts ask for a height per width only if the policy says so; without the flag the
        // story would keep the height of its size hint.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString text() const { return m_text; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(layOut(width, nullptr))); }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    // The minimum height is taken at width 400, because at 100 the text would wrap into many more
    // lines and force a needlessly tall card.
    QSize minimumSizeHint() const override { return {100, heightForWidth(400)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(m_color);
        layOut(width(), &p);
    }

private:
    // Measures with a null painter and draws with a real one, so heightForWidth and paintEvent
    // break the lines alike. Returns the height of the text.
    qreal layOut(int width, QPainter* painter) const {
        QTextLayout layout(m_text, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        const qreal step = QFontMetricsF(m_font).lineSpacing() + m_extra;
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A layout may ask for the height at width 0; the line width is held to at least 1.
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += step;
        }
        layout.endLayout();
        if (painter)
            layout.draw(painter, QPointF());
        // The extra room belongs between lines, so the one after the last line is taken off: three
        // lines with a spacing of 20 and an extra of 4 reach y = 72 and return 68.
        return y > 0 ? y - m_extra : 0;
    }

    QString m_text;
    QFont m_font;
    QColor m_color;
    qreal m_extra;
};

// A symbol centred in a filled disc.
class SymbolDisc : public QWidget {
public:
    SymbolDisc(const QString& symbol, qreal diameter, qreal glyph, const QColor& fill, const QColor& tint)
        : m_symbol(symbol)
        , m_glyph(glyph)
        , m_fill(fill)
        , m_tint(tint) {
        setFixedSize(int(diameter), int(diameter));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawEllipse(QRectF(rect()));
        Symbols::draw(p, QRectF(rect()), m_symbol, m_tint, m_glyph);
    }

private:
    QString m_symbol;
    qreal m_glyph;
    QColor m_fill;
    QColor m_tint;
};

// Material glyphs sit a little smaller than text of the same size.
constexpr qreal symbolScale = 1.2;
// The arrows wrap by this number, while the dots and the counter use the table's size; the two
// must stay equal.
const int count = 8;

} // namespace

QString InspirationView::footnote() {
    return QStringLiteral(
        "Historie opowiedziane własnymi słowami na podstawie przykładów z książki „Deva” — nie są cytatami.");
}

InspirationView::InspirationView(std::function<void()> back, std::function<void()> close, int index,
                                 QWidget* parent)
    : QWidget(parent)
    , m_back(std::move(back))
    , m_close(std::move(close))
    , m_index(std::clamp(index, 0, int(Inspiration::all().size()) - 1)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(14);

    m_counter = WaveStyle::label(QString(), textFont(12, QFont::Bold, Design::monoDigits), cream(0.8));
    m_counter->setObjectName(QStringLiteral("counter"));
    // Stays empty when the owner gave no back action. A lambda around an empty m_back would itself
    // count as set, and calling it would throw.
    std::function<void()> backAction;
    if (m_back)
        backAction = [this] { m_back(); };
    const WaveHeader header = waveHeader(backAction, QStringLiteral("sparkles"), QStringLiteral("INSPIRACJA"),
                                         [this] {
                                             if (m_close)
                                                 m_close();
                                         },
                                         {m_counter});
    column->addLayout(header.row);

    // This stretch and the equal one below the cards share the spare height, which keeps the card
    // centred between header and pager.
    column->addStretch(1);
    m_cards = new PageStack;
    column->addWidget(m_cards);
    column->addStretch(1);

    auto* nav = new QHBoxLayout;
    nav->setSpacing(6);
    for (int i = 0; i < Inspiration::all().size(); ++i) {
        // An 8-point dot in 3 points of padding, which takes the click too.
        PillButton::Look dot;
        dot.shape = PillButton::Shape::circle;
        dot.frame = QSizeF(8, 8);
        auto* button = new PillButton(QString(), dot);
        button->setFixedSize(14, 14);
        button->setObjectName(QStringLiteral("dot%1").arg(i));
        button->setAction([this, i] { go(i); });
        m_dots << button;
        nav->addWidget(button, 0, Qt::AlignVCenter);
    }
    nav->addStretch(1);
    PillButton::Look previous;
    previous.shape = PillButton::Shape::circle;
    previous.frame = QSizeF(38, 38);
    previous.stroke = cream(0.6);
    previous.symbol = QStringLiteral("chevron.left");
    previous.symbolSize = 13 * 1.25;
    previous.textColor = Color::devaCream();
    m_previous = new PillButton(QString(), previous);
    m_previous->setObjectName(QStringLiteral("previous"));
    // Adding count first keeps the left side from going negative, as -1 % 8 is -1 in C++: from 0
    // this gives 7 % 8 = 7, from 5 it gives 12 % 8 = 4.
    m_previous->setAction([this] { go((m_index + count - 1) % count); });
    nav->addWidget(m_previous, 0, Qt::AlignVCenter);
    PillButton::Look next =
        PillButton::capsuleLook(textFont(14, QFont::DemiBold), Color::oceanInk(), Color::devaCream(), 20, 10);
    next.symbol = QStringLiteral("arrow.right");
    next.symbolTrailing = true;
    m_next = new PillButton(QStringLiteral("Następna"), next);
    m_next->setObjectName(QStringLiteral("next"));
    // From the last card, 8 % 8 leads back to 0.
    m_next->setAction([this] { go((m_index + 1) % count); });
    nav->addWidget(m_next, 0, Qt::AlignVCenter);
    column->addLayout(nav);

    column->addWidget(named(footnote(), textFont(10), cream(0.6), "footnote"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(waveColumn(content));

    // The first card is set without a transition; only go() asks for a fade.
    m_cards->setPage(buildCard(item()));
    refresh();
}

QString InspirationView::counter() const {
    return m_counter->text();
}

QWidget* InspirationView::card() const {
    return m_cards->page();
}

// Takes the index unchecked: the dots pass their own position and the arrows a remainder, so both
// stay inside the table. Choosing the current card again returns early, with no rebuild or fade.
void InspirationView::go(int index) {
    if (index == m_index)
        return;
    // Set before the card is built, because item() and refresh() both read m_index.
    m_index = index;
    PageStack::Transition fade;
    fade.ms = 300;
    fade.curve = QEasingCurve::InOutQuad;
    m_cards->setPage(buildCard(item()), fade);
    refresh();
}

void InspirationView::refresh() {
    m_counter->setText(QStringLiteral("%1 / %2").arg(m_index + 1).arg(Inspiration::all().size()));
    for (int i = 0; i < m_dots.size(); ++i) {
        // Changes a copy of the button's present look, so the dot keeps its shape and size and
        // only its fill differs.
        PillButton::Look look = m_dots.at(i)->look();
        look.fill = i == m_index ? Color::winGold() : Color::white(0.3);
        m_dots.at(i)->setLook(look);
    }
}

// Returns a card without a parent, which both callers hand straight to m_cards. The rows are
// nested in the card's own column, so their widgets become the card's children and go with it.
QWidget* InspirationView::buildCard(const Inspiration& item) const {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(8);
    // The glyph size comes to 15 * 1.2 = 18 in a disc of 34.
    kindRow->addWidget(new SymbolDisc(item.symbol, 34, 15 * symbolScale, Color::winGold(), Color::oceanInk()),
                       0, Qt::AlignVCenter);
    QLabel* kind =
        WaveStyle::label(item.kind, textFont(10.5, QFont::Black, Design::sans, 1), Color::hex(0xFFE3B0));
    kind->setObjectName(QStringLiteral("kind"));
    kindRow->addWidget(kind, 1, Qt::AlignVCenter);
    column->addLayout(kindRow);

    column->addWidget(named(item.title, textFont(26, QFont::Bold, Design::serif), Qt::white, "title"));
    auto* story =
        new SpacedText(item.story, textFont(15.5, QFont::Normal, Design::serif), Color::white(0.92), 4);
    story->setObjectName(QStringLiteral("story"));
    // SpacedText paints its text itself, so assistive tools would find none without this name.
    story->setAccessibleName(item.story);
    column->addWidget(story);

    auto* lessonRow = new QHBoxLayout;
    lessonRow->setSpacing(8);
    const QFont lessonFont = [] {
        QFont f = textFont(15, QFont::DemiBold, Design::serif);
        f.setItalic(true);
        return f;
    }();
    auto* sparkle = WaveStyle::label(Symbols::glyph(QStringLiteral("sparkle")),
                                     Symbols::font(13 * symbolScale), Color::winGold());
    // Moves the glyph down 2 pixels from the row's top, where the lesson's first line begins.
    sparkle->setContentsMargins(0, 2, 0, 0);
    lessonRow->addWidget(sparkle, 0, Qt::AlignTop);
    lessonRow->addWidget(named(item.lesson, lessonFont, Color::winGold(), "lesson"), 1, Qt::AlignTop);
    column->addLayout(lessonRow);

    auto* box = new RoundedBox(12, Color::white(0.12));
    box->setObjectName(QStringLiteral("questionBox"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 12, 12, 12);
    boxColumn->setSpacing(4);
    boxColumn->addWidget(
        named(QStringLiteral("NA DZIŚ"), textFont(10, QFont::Bold, Design::sans, 1), cream(0.8), "today"));
    boxColumn->addWidget(named(item.question, textFont(14, QFont::DemiBold), Qt::white, "question"));
    column->addWidget(box);
    return card;
}
