#pragma once

#include "engine/ChallengeResult.h"
#include "engine/EngineTypes.h"

#include <QString>
#include <QUuid>
#include <optional>

// One entry of the chat. Every text in it is plain text, whoever wrote it.
struct ChatMessage {
    enum class Role { user, assistant, error, note, challenge };

    explicit ChatMessage(Role role, QString text = {}, std::optional<EngineReply> reply = std::nullopt,
                         std::optional<ChallengeResult> challenge = std::nullopt, QString query = {},
                         QString mode = QStringLiteral("kordane"))
        : role(role)
        , text(std::move(text))
        , reply(std::move(reply))
        , challenge(std::move(challenge))
        , query(std::move(query))
        , mode(std::move(mode)) {}

    QUuid id = QUuid::createUuid();
    Role role;
    QString text;                             // empty on an answer, whose content is reply
    std::optional<EngineReply> reply;         // on an assistant message
    std::optional<ChallengeResult> challenge; // on a challenge message
    QString query;                            // on an assistant or error message: what was asked
    QString mode;                             // ... and in which answer mode

    friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};
