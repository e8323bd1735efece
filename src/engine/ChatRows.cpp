/*
 * Builds the chat's rows as widgets: one for each message and one for the time an answer is
 * awaited. MessageRow chooses its content by the message's role and passes answers on to
 * ReplyCard, which stacks a header, a SectionView for each section and the sources. The layout is
 * made once, in the constructors, and no method here updates it, so a changed message or theme
 * needs a new row. Colours come mostly from the theme, and object names mark the parts for lookup
 * from outside.
 */
#include "engine/ChatRows.h"

#include "engine/ChallengeCard.h"
#include "engine/ChatWidgets.h"
#include "kit/Palette.h"
#include "kit/WaveStyle.h"
#include "platform/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using ChatWidgets::text;
using WaveStyle::textFont;

namespace {

// Constructing the layout with owner installs it there, so owner must not have a layout yet. The
// margins are zeroed because the style would otherwise add its own.
QVBoxLayout* bareColumn(QWidget* owner, int spacing = 0) {
    auto* col = new QVBoxLayout(owner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return col;
}

// A symbol in front of a wrapping plain text.
QWidget* symbolText(const QString& symbol, const QString& body, const QFont& font, const QColor& color,
                    QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The symbol is drawn 1.2 times as large as the text, 12 for a 10 pixel font. The font must
    // have its size set in pixels, since pixelSize returns -1 for one sized in points.
    QLabel* mark = WaveStyle::label(Symbols::glyph(symbol), Symbols::font(font.pixelSize() * 1.2), color, w);
    // The fixed size leaves all spare width to the text, which has the stretch of 1. The top
    // alignment below keeps the symbol at the first line when the text wraps.
    mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* label = text(body, font, color, true, false, w);
    label->setObjectName(QString::fromLatin1(name));
    row->addWidget(label, 1);
    return w;
}

} // namespace

MessageRow::MessageRow(const ChatMessage& message, const ChatTheme& theme, std::function<void()> retry,
                       std::function<void(const QString&)> challengeAct, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
    , m_theme(theme)
    , m_retry(std::move(retry)) {
    setObjectName(QStringLiteral("messageRow"));
    // The chosen branch installs the row's layout, so exactly one may run for a row.
    switch (message.role) {
    case ChatMessage::Role::user:
        buildUser();
        break;
    case ChatMessage::Role::assistant:
        // An answer without a reply leaves the row empty instead of reading an empty optional; the
        // challenge branch does the same.
        if (message.reply)
            bareColumn(this)->addWidget(new ReplyCard(*message.reply, theme, this));
        break;
    case ChatMessage::Role::error:
        buildError();
        break;
    case ChatMessage::Role::note:
        buildNote();
        break;
    case ChatMessage::Role::challenge:
        if (message.challenge)
            bareColumn(this)->addWidget(
                new ChallengeCard(*message.challenge, std::move(challengeAct), theme, this));
        break;
    }
}

void MessageRow::buildUser() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The fixed 60 pixels keep a long bubble away from the left edge, and the stretch after them
    // pushes a short one to the right.
    row->addSpacing(60);
    row->addStretch(1);
    auto* bubble = new RoundedBox(14, m_theme.userBubble(), QColor(), 1, this);
    bubble->setObjectName(QStringLiteral("bubble"));
    auto* inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(13, 9, 13, 9);
    auto* label = new FitLabel(m_message.text, textFont(13.5), m_theme.userText(), bubble);
    label->setObjectName(QStringLiteral("userText"));
    label->setSelectable(true);
    inside->addWidget(label);
    // The bubble may become narrower than its hint in a tight row, but its height does not go
    // below the hint, so wrapped text is not cut off.
    bubble->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    row->addWidget(bubble);
}

void MessageRow::buildError() {
    auto* col = bareColumn(this);
    auto* box =
        new RoundedBox(12, Color::hex(0xFBE7DF), Color::withOpacity(Color::devaTerracotta(), 0.5), 1, this);
    box->setObjectName(QStringLiteral("errorBox"));
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->setSpacing(8);
    inside->addWidget(symbolText(QStringLiteral("exclamationmark.triangle.fill"),
                                 QStringLiteral("Silnik nie zwrócił odpowiedzi"),
                                 textFont(13, QFont::DemiBold), Color::devaTerracotta(), box, "errorTitle"));
    QLabel* detail = text(m_message.text, textFont(12), m_theme.ink, true, true, box);
    detail->setObjectName(QStringLiteral("errorText"));
    inside->addWidget(detail);
    // The question is repeated in the box because the retry sends this text, which can differ from
    // what the user's bubble shows.
    QLabel* query = text(QStringLiteral("Pytanie: „") + m_message.query + QStringLiteral("”"), textFont(11),
                         Color::withOpacity(m_theme.ink, 0.6), true, false, box);
    query->setObjectName(QStringLiteral("errorQuery"));
    inside->addWidget(query);
    auto* retry = new QPushButton(QStringLiteral("Ponów"), box);
    retry->setObjectName(QStringLiteral("retry"));
    // An empty std::function throws when called, so a row built without a retry action ignores the
    // click. The action takes no argument; whoever creates the row binds the message to it.
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_retry)
            m_retry();
    });
    // The left alignment keeps the button at its own width; without it the column would stretch it
    // across the box.
    inside->addWidget(retry, 0, Qt::AlignLeft);
    col->addWidget(box);
}

// A note has no title or button: its text stands beside the symbol in a softly coloured box.
void MessageRow::buildNote() {
    auto* col = bareColumn(this);
    auto* box = new RoundedBox(12, m_theme.soft(), QColor(), 1, this);
    box->setObjectName(QStringLiteral("noteBox"));
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(12, 9, 12, 9);
    inside->addWidget(symbolText(QStringLiteral("water.waves"), m_message.text, textFont(12.5), m_theme.deep,
                                 box, "noteText"));
    col->addWidget(box);
}

ReplyCard::ReplyCard(const EngineReply& reply, const ChatTheme& theme, QWidget* parent)
    : QWidget(parent)
    , m_reply(reply)
    , m_theme(theme) {
    setObjectName(QStringLiteral("replyCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(11);

    // Worked out once, so that the dot and the label beside it share one colour.
    const EvidenceBadge b = badge();
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* dot = new Dot(b.color, 8, this);
    dot->setObjectName(QStringLiteral("badgeDot"));
    header->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel* badgeText = text(b.text, textFont(11, QFont::DemiBold), b.color, false, false, this);
    badgeText->setObjectName(QStringLiteral("badge"));
    header->addWidget(badgeText, 0, Qt::AlignVCenter);
    // Pushes the mode label to the right edge, away from the badge.
    header->addStretch(1);
    QLabel* mode = text(modeLabel(reply.mode), textFont(10, QFont::Medium),
                        Color::withOpacity(theme.ink, 0.5), false, false, this);
    mode->setObjectName(QStringLiteral("mode"));
    header->addWidget(mode, 0, Qt::AlignVCenter);
    col->addLayout(header);

    // Sections appear in the order the reply lists them; a reply with none goes straight from the
    // header to the sources.
    for (const EngineSection& section : reply.sections)
        col->addWidget(new SectionView(section, theme, this));

    // Without sources the card ends with this sentence, and the early return skips the dividing
    // line and the heading, which would have nothing below them.
    if (reply.sources.isEmpty()) {
        QLabel* none = text(QStringLiteral("Brak źródeł dla tej odpowiedzi."), textFont(10.5),
                            Color::withOpacity(theme.ink, 0.5), true, false, this);
        none->setObjectName(QStringLiteral("noSources"));
        col->addWidget(none);
        return;
    }
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    // A child widget does not fill its background by default, so without this the palette colour
    // set below would not show and the line would be invisible.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, Color::black(0.1));
    line->setPalette(pal);
    col->addWidget(line);
    col->addWidget(text(QStringLiteral("ŹRÓDŁA"), textFont(10, QFont::Bold, WaveStyle::Design::sans, 1),
                        Color::withOpacity(theme.ink, 0.55), false, false, this));
    for (const EngineSource& source : reply.sources)
        col->addWidget(sourceRow(source));
}

QWidget* ReplyCard::sourceRow(const EngineSource& source) {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("sourceRow"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The id is set in brackets, "3" as "[3]".
    QLabel* id =
        text(QLatin1Char('[') + source.id + QLatin1Char(']'),
             textFont(11, QFont::Bold, WaveStyle::Design::monoDigits), m_theme.accent, false, false, w);
    // Works on a copy of the label's current font, so size and weight stay and only the family
    // changes.
    id->setFont([&] {
        QFont f = id->font();
        f.setFamilies({QStringLiteral("DejaVu Sans Mono")});
        return f;
    }());
    id->setObjectName(QStringLiteral("sourceId"));
    row->addWidget(id, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    QLabel* title = nullptr;
    // A source whose address gives no link still shows its title, as plain text in the palette's
    // text colour. Both branches set title, so the shared code below can rely on it.
    if (const std::optional<QUrl> link = sourceLink(source.url))
        title = new LinkText(source.title, *link, textFont(12), w);
    else
        title = text(source.title, textFont(12), palette().color(QPalette::Text), true, false, w);
    title->setObjectName(QStringLiteral("sourceTitle"));
    col->addWidget(title);
    QLabel* meta = text(source.author + QStringLiteral(" (") + source.year + QStringLiteral(") · zakres: ") +
                            source.access,
                        textFont(10.5), Color::withOpacity(m_theme.ink, 0.6), true, false, w);
    meta->setObjectName(QStringLiteral("sourceMeta"));
    col->addWidget(meta);
    // The stretch gives title and details the width left by the id, so long titles wrap beside it
    // and not under it.
    row->addLayout(col, 1);
    return w;
}

void ReplyCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen 1 pixel wide is centred on its path, so the shape is inset by half a pixel on each
    // side. For a card 300 wide the path runs from 0.5 to 299.5 and the border covers 0 to 300;
    // without the inset its outer half would be clipped.
    const QPainterPath shape = WaveStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
    // Filled before the border is drawn, otherwise the white would cover the border's inner half.
    p.fillPath(shape, Qt::white);
    p.setPen(QPen(Color::withOpacity(m_theme.accent, 0.15), 1));
    p.drawPath(shape);
}

// The accent is found from the section's kind before the body runs, because both the bar and the
// label use it.
SectionView::SectionView(const EngineSection& section, const ChatTheme& theme, QWidget* parent)
    : QWidget(parent)
    , m_accent(sectionAccent(section.kind, theme)) {
    setObjectName(QStringLiteral("section"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addWidget(new AccentBar(m_accent, 3, 1.5, this));
    auto* col = new QVBoxLayout;
    col->setSpacing(3);
    // toUpper follows Unicode rules, so Polish letters change too: "źródło" becomes "ŹRÓDŁO".
    QLabel* label = text(section.label.toUpper(), textFont(10, QFont::Bold, WaveStyle::Design::sans, 0.6),
                         m_accent, true, false, this);
    label->setObjectName(QStringLiteral("sectionLabel"));
    col->addWidget(label);
    QFont body = textFont(13);
    // Only the body text depends on the kind for its slant; the label stays upright.
    body.setItalic(sectionItalic(section.kind));
    QLabel* content = text(section.text, body, theme.ink, true, true, this);
    content->setObjectName(QStringLiteral("sectionText"));
    col->addWidget(content);
    row->addLayout(col, 1);
}

// Within PendingRow this name hides the text helper imported at the top, which is why the
// constructor calls that one with its full qualification.
QString PendingRow::text(const ChatTheme& theme) {
    return theme.ocean ? QStringLiteral("Płynę przez bazę wiedzy…")
                       : QStringLiteral("Książeczka szuka w bazie wiedzy…");
}

PendingRow::PendingRow(const ChatTheme& theme, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pendingRow"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new RoundedBox(12, theme.soft(), QColor(), 1, this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(8);
    // One colour serves both the spinner and the text, so they look like one unit.
    const QColor color = Color::withOpacity(theme.textOnBg(), 0.755);
    row->addWidget(new ActivitySpinner(color, box), 0, Qt::AlignVCenter);
    QLabel* label = ChatWidgets::text(text(theme), textFont(12), color, false, false, box);
    label->setObjectName(QStringLiteral("pendingText"));
    row->addWidget(label, 0, Qt::AlignVCenter);
    outer->addWidget(box);
    // Takes the remaining width, so the box stays at the left and is only as wide as its content.
    outer->addStretch(1);
}
