#pragma once

#include "engine/ChatMessage.h"
#include "engine/ChatTheme.h"

#include <QWidget>
#include <functional>

// One entry of the chat's message list, drawn by its role: the user's
// question as a bubble on the right, an answer card, an error box with a
// retry button, a note banner or a challenge card.
class MessageRow : public QWidget {
    Q_OBJECT

public:
    MessageRow(const ChatMessage& message, const ChatTheme& theme, std::function<void()> retry,
               std::function<void(const QString&)> challengeAct, QWidget* parent = nullptr);

    const ChatMessage& message() const { return m_message; }

private:
    void buildUser();
    void buildError();
    void buildNote();

    ChatMessage m_message;
    ChatTheme m_theme;
    std::function<void()> m_retry;
};

// The engine's answer: evidence badge, answer mode, sections and sources.
class ReplyCard : public QWidget {
    Q_OBJECT

public:
    ReplyCard(const EngineReply& reply, const ChatTheme& theme, QWidget* parent = nullptr);

    EvidenceBadge badge() const { return evidenceBadge(m_reply.disposition, m_theme); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* sourceRow(const EngineSource& source);

    EngineReply m_reply;
    ChatTheme m_theme;
};

// One section of an answer, coloured by its kind.
class SectionView : public QWidget {
    Q_OBJECT

public:
    SectionView(const EngineSection& section, const ChatTheme& theme, QWidget* parent = nullptr);
    QColor accent() const { return m_accent; }

private:
    QColor m_accent;
};

// The indicator that the engine is searching.
class PendingRow : public QWidget {
    Q_OBJECT

public:
    explicit PendingRow(const ChatTheme& theme, QWidget* parent = nullptr);

    static QString text(const ChatTheme& theme);
};
