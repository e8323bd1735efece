#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The colours of a chat surface.
struct ChatTheme {
    QColor paper;
    QColor bar;
    QColor accent;
    QColor deep;
    QColor ink;
    QColor onAccent;
    bool ocean = false; // the sea look of the deva wave
    bool fluid = false; // no background of its own, lies on the wave panel
    std::optional<QColor> bubble;
    std::optional<QColor> onBubble;
    std::optional<QColor> onBg;

    QColor userBubble() const { return bubble.value_or(accent); }
    QColor userText() const { return onBubble.value_or(onAccent); }
    QColor textOnBg() const { return onBg.value_or(ink); }
    QColor soft() const;

    static const ChatTheme& classicTheme();
    static const ChatTheme& oceanTheme();
    static const ChatTheme& fluidTheme();

    friend bool operator==(const ChatTheme&, const ChatTheme&) = default;
};

// The evidence badge of an answer, from the engine's disposition.
struct EvidenceBadge {
    QString text;
    QColor color;
};
EvidenceBadge evidenceBadge(const QString& disposition, const ChatTheme& theme);

// The accent of an answer section, from its kind (compared exactly).
QColor sectionAccent(const QString& kind, const ChatTheme& theme);
// Only a question is set in italics.
bool sectionItalic(const QString& kind);

// The engine's answer modes, "kordane" first and default.
struct ModeLabel {
    QString id;
    QString label;
};
const QList<ModeLabel>& modeLabels();
// The label of a mode id, or the id itself when no mode has it.
QString modeLabel(const QString& mode);

// A source's address when it is a web link (its scheme is exactly "http" or
// "https", in lower case); other addresses are shown as plain text.
std::optional<QUrl> sourceLink(const QString& url);
