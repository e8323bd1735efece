/*
 * Supplies the fixed colours, labels and link rule the chat surfaces look up. Three complete
 * themes are built on first use and then handed out by reference, while the evidence and section
 * lookups take the active theme as an argument, so the same kind can be tinted to suit its
 * surface. Dispositions, section kinds and mode ids are compared exactly, and one that matches
 * nothing falls back to a plain default instead of failing.
 */
#include "engine/ChatTheme.h"

#include "kit/Palette.h"

// The fluid theme's bar is fully clear, so returning it would leave a soft surface invisible; a
// faint white tints whatever lies behind instead.
QColor ChatTheme::soft() const {
    return fluid ? Color::white(0.16) : bar;
}

const ChatTheme& ChatTheme::classicTheme() {
    static const ChatTheme theme{.paper = Color::devaPaper(),
                                 .bar = Color::devaCream(),
                                 .accent = Color::devaGreen(),
                                 .deep = Color::devaDeep(),
                                 .ink = Color::devaInk(),
                                 .onAccent = Color::devaCream(),
                                 .ocean = false,
                                 .fluid = false,
                                 .bubble = std::nullopt,
                                 .onBubble = std::nullopt,
                                 .onBg = std::nullopt};
    return theme;
}

const ChatTheme& ChatTheme::oceanTheme() {
    static const ChatTheme theme{.paper = Color::hex(0xEEF6FB),
                                 .bar = Color::hex(0xD6E9F5),
                                 .accent = Color::hex(0x2B6CA3),
                                 .deep = Color::hex(0x173F66),
                                 .ink = Color::hex(0x14283A),
                                 .onAccent = Color::white(),
                                 .ocean = true,
                                 .fluid = false,
                                 .bubble = std::nullopt,
                                 .onBubble = std::nullopt,
                                 .onBg = std::nullopt};
    return theme;
}

// Both ocean and fluid are set, so code that wants the sea look with its own background must test
// the two together. Without onBg here, text on the background would fall back to the dark ink;
// without bubble, the user's bubble would take the accent.
const ChatTheme& ChatTheme::fluidTheme() {
    static const ChatTheme theme{.paper = Color::clear(),
                                 .bar = Color::clear(),
                                 .accent = Color::hex(0x2B6CA3),
                                 .deep = Color::white(),
                                 .ink = Color::hex(0x14283A),
                                 .onAccent = Color::white(),
                                 .ocean = true,
                                 .fluid = true,
                                 .bubble = Color::devaCream(),
                                 .onBubble = Color::hex(0x173F66),
                                 .onBg = Color::white()};
    return theme;
}

EvidenceBadge evidenceBadge(const QString& disposition, const ChatTheme& theme) {
    if (disposition == QLatin1String("grounded"))
        return {QStringLiteral("Odpowiedź z bazy wiedzy"), theme.accent};
    if (disposition == QLatin1String("partial_evidence"))
        return {QStringLiteral("Podstawa częściowa"), Color::devaWarm()};
    if (disposition == QLatin1String("insufficient_evidence"))
        return {QStringLiteral("Ograniczenie źródłowe"), Color::devaTerracotta()};
    // A disposition not listed above is shown word for word in the ink colour, so the answer still
    // carries its badge.
    return {disposition, theme.ink};
}

QColor sectionAccent(const QString& kind, const ChatTheme& theme) {
    if (kind == QLatin1String("limit") || kind == QLatin1String("boundary"))
        return Color::devaTerracotta();
    if (kind == QLatin1String("practical_application") || kind == QLatin1String("interpretation"))
        return Color::devaWarm();
    if (kind == QLatin1String("question"))
        return Color::withOpacity(theme.accent, 0.5);
    return theme.accent;
}

bool sectionItalic(const QString& kind) {
    return kind == QLatin1String("question");
}

const QList<ModeLabel>& modeLabels() {
    static const QList<ModeLabel> labels{
        {"kordane", "Kordane"},         {"book", "Książka"},       {"socratic", "Sokratejski"},
        {"laboratory", "Laboratorium"}, {"critical", "Krytyczny"}, {"study", "Nauka"},
    };
    return labels;
}

QString modeLabel(const QString& mode) {
    for (const ModeLabel& m : modeLabels())
        if (m.id == mode)
            return m.label;
    return mode;
}

std::optional<QUrl> sourceLink(const QString& url) {
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    // QUrl lower-cases the scheme, so the rule is checked on the text itself.
    // Only the two web schemes open in the browser: a made-up scheme that
    // merely starts with "http" could hand the address to any program.
    const QStringView scheme = QStringView(url).left(std::max<qsizetype>(colon, 0));
    // Without a colon the index is -1, with a leading colon 0; both are refused. A text opening
    // with "HTTPS:" is refused too, since the cut yields "HTTPS", which equals neither word.
    if (colon <= 0 || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // Strict mode rejects malformed addresses that the tolerant default would try to repair.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return std::nullopt;
    return parsed;
}
