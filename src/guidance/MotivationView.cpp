/*
 * Shows the library's current thought as a card on a page with buttons for another thought, a
 * challenge, going back and closing. A card is built once from a copy of its item and is never
 * updated, so each currentChanged makes showCurrent build a new card and hand it to the page
 * stack. The button for another thought only asks the library to draw; the new card comes back
 * through that same signal. The m_drawing flag tells such a draw from an engine reply that arrives
 * later.
 */
#include "guidance/MotivationView.h"

#include "guidance/GuidanceStyle.h"
#include "kit/GuardedNav.h"
#include "kit/PageStack.h"
#include "kit/Palette.h"
#include "kit/WaveBlocks.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using GuidanceStyle::cream;
using GuidanceStyle::named;
using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

QFont smallCaps() {
    return textFont(9.5, QFont::Bold, Design::sans, 0.8);
}

// A hairline across the card with room above and below.
class Rule : public QWidget {
public:
    Rule(qreal room, const char* name) {
        setObjectName(QString::fromLatin1(name));
        // One point for the line plus the room on both sides: a room of 3 gives a height of 7, a
        // room of 1 gives 3.
        setFixedHeight(int(1 + 2 * room));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // At a height of 7 the line starts at 3, which leaves 3 points above and 3 below.
        p.fillRect(QRectF(0, (height() - 1) / 2.0, width(), 1), cream(0.25));
    }
};

} // namespace

QString MotivationCard::kindLine(const MotivationItem& item) {
    QString line = QStringLiteral("MYŚL Z TEORII DEVA · PARAFRAZA");
    if (item.partial)
        line += QStringLiteral(" · PODSTAWA CZĘŚCIOWA");
    return line;
}

// Each source label is a part of its own, so an item with two sources reads "name · source ·
// source". An empty chapter is left out, or the line would end in a separator.
QString MotivationCard::metaLine(const MotivationItem& item) {
    QStringList parts{item.conceptName};
    parts << item.sources;
    if (!item.chapter.isEmpty())
        parts << item.chapter;
    return parts.join(QStringLiteral(" · "));
}

MotivationCard::MotivationCard(const MotivationItem& item, bool compact, bool showLens, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_compact(compact)
    , m_showLens(showLens) {
    setObjectName(QStringLiteral("motivationCard"));
    // The compact sizes are fixed here at construction; switching between the two looks takes a
    // new card.
    const int inset = compact ? 14 : 18;
    const qreal room = compact ? 1 : 3;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(compact ? 8 : 12);
    column->addWidget(named(kindLine(item), smallCaps(), Color::hex(0xFFE3B0), "kind"));
    column->addWidget(
        named(item.text, textFont(compact ? 15 : 21, QFont::DemiBold, Design::serif), Qt::white, "text"));
    column->addWidget(named(metaLine(item), textFont(10.5), cream(0.75), "meta"));
    if (showLens && !item.business.isEmpty()) {
        column->addWidget(new Rule(room, "lensRule"));
        column->addWidget(named(item.lensLabel.toUpper(), smallCaps(), Color::hex(0xB9F3D0), "lensLabel"));
        column->addWidget(
            named(item.business, textFont(compact ? 12.5 : 14), Color::white(0.92), "business"));
    }
    // This rule is there with or without the lens block, and it has a name of its own so the two
    // rules can be told apart.
    column->addWidget(new Rule(room, "rule"));
    column->addWidget(named(QStringLiteral("KOP MOTYWACJI"), smallCaps(), Color::hex(0xFFE3B0), "kick"));
    column->addWidget(
        named(item.comment, textFont(compact ? 14 : 17, QFont::Bold), Color::devaCream(), "comment"));
}

void MotivationCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on its path, so the path is moved in by half the pen's width;
    // otherwise the widget's edge would cut off the outer half of the line.
    const QPainterPath shape = WaveStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16);
    p.fillPath(shape, Color::white(0.12));
    p.setPen(QPen(cream(0.3), 1));
    p.drawPath(shape);
}

// The library is neither owned nor checked: it must exist and outlive the view, because the
// buttons and showCurrent use the pointer directly. The three callbacks may be empty.
MotivationView::MotivationView(MotivationLibrary* library, DevaState state, std::function<void()> back,
                               std::function<void()> challenge, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_state(state)
    , m_back(std::move(back))
    , m_challenge(std::move(challenge))
    , m_close(std::move(close)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);

    // A missing back callback is passed on as an empty function, so the header can see that there
    // is none. Close is always passed as a callable and does its check on the click.
    std::function<void()> backAction;
    if (m_back)
        backAction = [this] { m_back(); };
    const WaveHeader header =
        waveHeader(backAction, QStringLiteral("sparkles"), QStringLiteral("INSPIRACJA"), [this] {
            if (m_close)
                m_close();
        });
    column->addLayout(header.row);

    // This expanding space and its twin below the cards share the spare height, which keeps the
    // card in the middle.
    column->addSpacerItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_cards = new PageStack;
    column->addWidget(m_cards);
    column->addSpacerItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    PillButton::Look another =
        PillButton::capsuleLook(textFont(14, QFont::DemiBold), Color::devaCream(), Qt::transparent, 18, 11);
    another.stroke = cream(0.7);
    another.symbol = QStringLiteral("arrow.triangle.2.circlepath");
    auto* anotherButton = new PillButton(QStringLiteral("Inna myśl"), another);
    anotherButton->setObjectName(QStringLiteral("another"));
    anotherButton->setAction([this] {
        // The library emits currentChanged inside next, so the flag is up exactly while the drawn
        // card is shown and the change is animated. The engine's reply comes after next has
        // returned, finds the flag down and swaps the card without movement.
        m_drawing = true;
        m_library->next(m_state);
        m_drawing = false;
    });
    actions->addWidget(anotherButton, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    PillButton::Look go =
        PillButton::capsuleLook(textFont(15, QFont::DemiBold), Color::oceanInk(), Color::devaCream(), 20, 12);
    go.symbol = QStringLiteral("flag.checkered");
    auto* challengeButton = new PillButton(QStringLiteral("Robię challenge"), go);
    challengeButton->setObjectName(QStringLiteral("challenge"));
    challengeButton->setAction([this] {
        if (m_challenge)
            m_challenge();
    });
    actions->addWidget(challengeButton, 0, Qt::AlignVCenter);
    column->addLayout(actions);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(waveColumn(content));

    // Shows whatever the library already holds, without animation; the view does not draw a
    // thought by itself. Later changes come through the connection below.
    showCurrent(false);
    connect(m_library, &MotivationLibrary::currentChanged, this, [this] { showCurrent(m_drawing); });
}

// The cast also turns an empty stack's null page into null, so callers have to check the result.
MotivationCard* MotivationView::card() const {
    return qobject_cast<MotivationCard*>(m_cards->page());
}

// Without a current item a null page is set, so the old card does not stay behind after a draw
// that found nothing.
void MotivationView::showCurrent(bool animated) {
    MotivationCard* next = nullptr;
    if (const std::optional<MotivationItem>& item = m_library->current())
        next = new MotivationCard(*item, false, true);
    PageStack::Transition t;
    if (animated) {
        // Another thought rises in from below; the old one sinks away.
        t.enter = PageStack::Edge::bottom;
        t.leave = PageStack::Edge::bottom;
        t.ms = 300;
        t.curve = QEasingCurve::InOutQuad;
    }
    m_cards->setPage(next, t);
}
