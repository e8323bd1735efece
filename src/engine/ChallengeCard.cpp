/*
 * Builds the card that presents one generated challenge and reports what the user presses. The
 * constructor lays out the content from top to bottom in a single pass, with small helpers for
 * captioned blocks and action buttons, and static functions that turn the result into display
 * text. The buttons do no work themselves: they pass a string to the one callback given at
 * construction, and its receiver decides what happens. Nothing here updates the labels later, so a
 * different result needs a new card. Painting adds only the rounded background behind the child
 * widgets.
 */
#include "engine/ChallengeCard.h"

#include "engine/ChallengeRouting.h"
#include "engine/ChatWidgets.h"
#include "kit/Palette.h"
#include "kit/WaveStyle.h"
#include "platform/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

using WaveStyle::textFont;

namespace {

const QColor& labelBlue() {
    // Built on first use and then shared.
    static const QColor c = Color::hex(0x2B6CA3);
    return c;
}

QLabel* glyph(const QString& symbol, qreal size, const QColor& color, QWidget* parent) {
    // The symbol's font is a quarter larger than the nominal size: 11 becomes 13.75.
    QLabel* l = WaveStyle::label(Symbols::glyph(symbol), Symbols::font(size * 1.25), color, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps the layout from stretching the symbol when the row grows.
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return l;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // The line is nothing but the widget's background, so without the automatic fill the palette
    // colour set below would not be painted.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, Color::black(0.1));
    line->setPalette(pal);
    return line;
}

} // namespace

TimerKind ChallengeCard::timerKind(const ChallengeResult& result) {
    const std::optional<DevaState> state = DevaStates::fromRaw(result.state());
    // A state that cannot be recognised falls back to the race timer, so the card has a timer
    // button in any case.
    return state ? timer(*state) : TimerKind::race;
}

QString ChallengeCard::timerAction(const ChallengeResult& result) {
    return ChallengeRouting::timerAction(result.minutes(), timerKind(result), result.title());
}

// Formats an amount that arrives as text with three decimals: "0.0421" becomes "0.042 USD". Text
// that is not a plain decimal number becomes "0.000 USD".
QString ChallengeCard::usd(const QString& amount) {
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    double value = 0;
    if (decimal.match(amount).hasMatch()) {
        bool ok = false;
        value = amount.toDouble(&ok);
        // A number can have the right form and still be too large, such as "1e999"; it is shown as
        // zero too.
        if (!ok || !std::isfinite(value))
            value = 0;
    }
    return QString::asprintf("%.3f USD", value);
}

// Tells where the challenge came from. A generated one lists its models, rounds and cost; any
// other source gets the offline text followed by the result's reason.
QString ChallengeCard::sourceLine(const ChallengeResult& r) {
    if (r.source() != QLatin1String("claude"))
        return QStringLiteral("Offline, z narzędzi bazy wiedzy. ") + r.reason();
    // One entry per round, in order, so a model that ran twice is named twice.
    QStringList models;
    for (const ChallengeResult::Round& round : r.rounds())
        models.append(round.model);
    const qsizetype n = r.rounds().size();
    QString line = QStringLiteral("Wygenerował ") + models.join(QStringLiteral(" → ")) +
                   QStringLiteral(" · ") + QString::number(n) + QLatin1Char(' ') +
                   (n == 1 ? QStringLiteral("runda") : QStringLiteral("rundy")) +
                   QStringLiteral(" walidacji · ") + usd(r.costUSD());
    // The daily part appears only when today's spending is known. A missing budget is then shown
    // as 0.000 USD.
    if (r.spentTodayUSD())
        line += QStringLiteral(" · dziś ") + usd(*r.spentTodayUSD()) + QStringLiteral(" z ") +
                usd(r.dailyBudgetUSD().value_or(QStringLiteral("0")));
    return line;
}

QString ChallengeCard::criterionLabel(const QString& id) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("goals"), QStringLiteral("Jasny cel")},
        {QStringLiteral("feedback"), QStringLiteral("Informacja zwrotna")},
        {QStringLiteral("balance"), QStringLiteral("Balans wyzwań i umiejętności")},
        {QStringLiteral("focus"), QStringLiteral("Skupienie w czasie")},
        {QStringLiteral("control"), QStringLiteral("Poczucie kontroli")},
    };
    // An unknown id is shown as it is, so a new criterion still gets a label.
    return labels.value(id, id);
}

// Builds the whole card. Widgets get the card or one of its blocks as parent, which deletes them
// with it; the nested layouts are handed to the outer column. An empty callback is allowed.
ChallengeCard::ChallengeCard(const ChallengeResult& result, std::function<void(const QString&)> act,
                             const ChatTheme& theme, QWidget* parent)
    : QWidget(parent)
    , m_result(result)
    , m_act(std::move(act))
    , m_theme(theme) {
    using ChatWidgets::text;
    const ChallengeResult& r = m_result;
    const QColor ink = theme.ink;
    const QColor accent = theme.accent;

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(11);

    // 1. Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(glyph(QStringLiteral("flag.checkered"), 11, accent, this), 0, Qt::AlignVCenter);
    QLabel* role =
        text(QStringLiteral("CHALLENGE · ") + r.roleEngine().toUpper(),
             textFont(10.5, QFont::Bold, WaveStyle::Design::sans, 0.6), accent, false, false, this);
    role->setObjectName(QStringLiteral("roleEngine"));
    header->addWidget(role, 0, Qt::AlignVCenter);
    // Takes up the free width, so the difficulty sits at the right edge.
    header->addStretch(1);
    QLabel* difficulty =
        text(QStringLiteral("Trudność %1/5 · %2 min").arg(r.difficulty()).arg(r.minutes()),
             textFont(10.5, QFont::DemiBold), Color::withOpacity(ink, 0.6), false, false, this);
    difficulty->setObjectName(QStringLiteral("difficulty"));
    header->addWidget(difficulty, 0, Qt::AlignVCenter);
    col->addLayout(header);

    // 2. Title.
    QLabel* titleLabel =
        text(r.title(), textFont(17, QFont::Bold, WaveStyle::Design::serif), ink, true, false, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    col->addWidget(titleLabel);

    // 3. Goal.
    col->addWidget(block(QStringLiteral("Cel"), r.goal(), labelBlue()));

    // 4. Steps.
    auto* steps = new QVBoxLayout;
    steps->setSpacing(4);
    steps->addWidget(text(QStringLiteral("KROKI"), textFont(10, QFont::Bold, WaveStyle::Design::sans, 0.6),
                          Color::devaWarm(), false, false, this));
    // Numbers start at 1. With no steps, only the heading remains.
    for (int i = 0; i < r.steps().size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel* number = text(QString::number(i + 1) + QLatin1Char('.'), textFont(12.5, QFont::Bold), accent,
                              false, false, this);
        number->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(number, 0, Qt::AlignTop);
        QLabel* step = text(r.steps().at(i), textFont(13), ink, true, false, this);
        // The rows share this name, so a search by name must expect several labels.
        step->setObjectName(QStringLiteral("step"));
        // The stretch gives the text the width that the number leaves.
        row->addWidget(step, 1, Qt::AlignTop);
        steps->addLayout(row);
    }
    col->addLayout(steps);

    // 5-7.
    col->addWidget(block(QStringLiteral("Sygnał informacji zwrotnej"), r.feedback(), labelBlue()));
    col->addWidget(block(QStringLiteral("Po czym poznasz sukces"), r.success(), labelBlue()));
    col->addWidget(block(QStringLiteral("Kiedy przerwać"), r.stopRule(), Color::devaTerracotta()));

    // 8. Criteria.
    auto* criteria = new QVBoxLayout;
    criteria->setSpacing(4);
    criteria->addWidget(text(QStringLiteral("KRYTERIA DEVA"),
                             textFont(10, QFont::Bold, WaveStyle::Design::sans, 0.6), labelBlue(), false,
                             false, this));
    const QColor criterionInk = Color::hex(0x14283A);
    for (const ChallengeResult::Criterion& c : r.criteria()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(glyph(QStringLiteral("checkmark.circle.fill"), 11, Color::hex(0x2E8B6A), this), 0,
                       Qt::AlignTop);
        // Two runs in one line of text would need markup; a label for each
        // run keeps both plain, with the reason wrapping beside its label.
        auto* runs = new QHBoxLayout;
        // No spacing, as the label's text already ends in a colon and a space.
        runs->setSpacing(0);
        QLabel* label = text(criterionLabel(c.id) + QStringLiteral(": "), textFont(12, QFont::DemiBold),
                             criterionInk, false, false, this);
        label->setObjectName(QStringLiteral("criterionLabel"));
        runs->addWidget(label, 0, Qt::AlignTop);
        QLabel* how = text(c.how, textFont(12), Color::withOpacity(criterionInk, 0.8), true, false, this);
        how->setObjectName(QStringLiteral("criterionHow"));
        runs->addWidget(how, 1, Qt::AlignTop);
        row->addLayout(runs, 1);
        criteria->addLayout(row);
    }
    col->addLayout(criteria);

    // 9. Divider.
    col->addWidget(divider(this));

    // 10. Source line.
    auto* source = new QHBoxLayout;
    source->setSpacing(6);
    // The same test as in sourceLine, so the symbol and the text agree on the source.
    source->addWidget(glyph(r.source() == QLatin1String("claude") ? QStringLiteral("sparkles")
                                                                  : QStringLiteral("internaldrive"),
                            10, Color::withOpacity(ink, 0.5), this),
                      0, Qt::AlignTop);
    QLabel* sourceText = text(sourceLine(r), textFont(10.5), Color::withOpacity(ink, 0.6), true, false, this);
    sourceText->setObjectName(QStringLiteral("sourceLine"));
    source->addWidget(sourceText, 1, Qt::AlignTop);
    PillButton::Look gearLook;
    gearLook.font = textFont(11);
    gearLook.textColor = accent;
    gearLook.symbol = QStringLiteral("gearshape");
    gearLook.symbolSize = 14;
    gearLook.padH = 2;
    gearLook.padV = 0;
    // The button has no title, so the tooltip is its only explanation in words.
    auto* gear = new PillButton(QString(), gearLook, this);
    gear->setObjectName(QStringLiteral("settings"));
    gear->setToolTip(QStringLiteral("Ustawienia generatora wyzwań: Claude, klucz API, budżet"));
    // The callback is checked at each press because calling an empty std::function throws. With
    // the card as context, the connection ends when the card is destroyed.
    connect(gear, &QAbstractButton::clicked, this, [this] {
        if (m_act)
            m_act(QStringLiteral("settings"));
    });
    source->addWidget(gear, 0, Qt::AlignTop);
    col->addLayout(source);

    // 11. Actions.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The last argument is the string the callback receives, so changing it means changing the
    // receiver as well.
    actions->addWidget(
        actionButton(QStringLiteral("Łatwiej"), QStringLiteral("minus.circle"), QStringLiteral("easier")));
    actions->addWidget(actionButton(QStringLiteral("Inny"), QStringLiteral("arrow.triangle.2.circlepath"),
                                    QStringLiteral("again")));
    actions->addWidget(
        actionButton(QStringLiteral("Trudniej"), QStringLiteral("plus.circle"), QStringLiteral("harder")));
    // Keeps the three variations on the left and pushes the timer and profile buttons to the
    // right.
    actions->addStretch(1);
    // Title, symbol and tooltip all come from this one kind, and timerAction derives the same kind
    // from the same result, so the button starts the timer it shows.
    const TimerKind kind = timerKind(r);
    PillButton::Look timerLook =
        PillButton::capsuleLook(textFont(12, QFont::DemiBold), Qt::white, accent, 10, 6);
    timerLook.symbol = symbol(kind);
    timerLook.symbolSize = 15;
    auto* timerButton = new PillButton(title(kind), timerLook, this);
    timerButton->setObjectName(QStringLiteral("timer"));
    timerButton->setToolTip(principle(kind));
    // Worked out once and captured by value. Unlike the other buttons, this one sends a composed
    // string, not its object name.
    const QString timerString = timerAction(r);
    connect(timerButton, &QAbstractButton::clicked, this, [this, timerString] {
        if (m_act)
            m_act(timerString);
    });
    actions->addWidget(timerButton);
    PillButton::Look profileLook =
        PillButton::capsuleLook(textFont(11.5, QFont::DemiBold), accent, Qt::transparent, 4, 6);
    profileLook.symbol = QStringLiteral("person.crop.circle");
    profileLook.symbolSize = 14;
    auto* profile = new PillButton(QStringLiteral("Profil"), profileLook, this);
    profile->setObjectName(QStringLiteral("profile"));
    profile->setToolTip(QStringLiteral("Zmień profil (rola, obszar, poziom, czas)"));
    connect(profile, &QAbstractButton::clicked, this, [this] {
        if (m_act)
            m_act(QStringLiteral("profile"));
    });
    actions->addWidget(profile);
    col->addLayout(actions);
}

// Makes a small caption with its body text below. The caller passes the caption in normal case and
// must add the returned widget to a layout; the card already owns it.
QWidget* ChallengeCard::block(const QString& label, const QString& body, const QColor& color) {
    auto* w = new QWidget(this);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(ChatWidgets::text(label.toUpper(), textFont(10, QFont::Bold, WaveStyle::Design::sans, 0.6),
                                     color, false, false, w));
    QLabel* text = ChatWidgets::text(body, textFont(13), m_theme.ink, true, false, w);
    text->setObjectName(QStringLiteral("blockText"));
    col->addWidget(text);
    return w;
}

// Makes one of the tinted capsule buttons. The key is both the object name and the string sent on
// a press, so renaming one renames the other.
QWidget* ChallengeCard::actionButton(const QString& title, const QString& symbol, const QString& key) {
    PillButton::Look look = PillButton::capsuleLook(textFont(12, QFont::DemiBold), m_theme.accent,
                                                    Color::withOpacity(m_theme.accent, 0.1), 10, 6);
    look.symbol = symbol;
    look.symbolSize = 15;
    auto* button = new PillButton(title, look, this);
    button->setObjectName(key);
    // Captures the key by value: the parameter is a reference to the caller's temporary, which is
    // gone long before a press.
    connect(button, &QAbstractButton::clicked, this, [this, key] {
        if (m_act)
            m_act(key);
    });
    return button;
}

void ChallengeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is one unit wide and centred on its path, so half a unit of inset keeps it
    // inside the widget. At a width of 300 the path runs from 0.5 to 299.5 and the line covers 0
    // to 300.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = WaveStyle::continuousRect(r, 14);
    // Filled before the outline is drawn, since the fill would otherwise cover the inner half of
    // the line.
    p.fillPath(shape, Qt::white);
    p.setPen(QPen(Color::withOpacity(m_theme.accent, 0.2), 1));
    p.drawPath(shape);
}
