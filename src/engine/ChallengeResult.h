#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One generated challenge, read once from the engine's reply and never
// changed. Every defect of the reply short of a missing "challenge" or "meta"
// object is absorbed: empty texts, empty lists, 0 for numbers.
class ChallengeResult {
public:
    struct Criterion {
        QString id;
        QString how;
        friend bool operator==(const Criterion&, const Criterion&) = default;
    };
    struct Round {
        QString model;
        QString usd;
        QList<QString> issues;
        std::optional<QString> error;
        friend bool operator==(const Round&, const Round&) = default;
    };

    // Nothing when the reply lacks a "challenge" or a "meta" object.
    static std::optional<ChallengeResult> fromJson(const QJsonObject& json);

    const QString& title() const { return m_title; }
    const QString& goal() const { return m_goal; }
    const QString& feedback() const { return m_feedback; }
    const QString& success() const { return m_success; }
    const QString& stopRule() const { return m_stopRule; }
    const QList<QString>& steps() const { return m_steps; }
    int difficulty() const { return m_difficulty; }
    int minutes() const { return m_minutes; }
    const QList<Criterion>& criteria() const { return m_criteria; }
    const QList<QString>& conceptIds() const { return m_conceptIds; }
    const QString& source() const { return m_source; }
    const QString& reason() const { return m_reason; }
    const QString& roleEngine() const { return m_roleEngine; }
    const QString& costUSD() const { return m_costUSD; }
    const std::optional<QString>& spentTodayUSD() const { return m_spentTodayUSD; }
    const std::optional<QString>& dailyBudgetUSD() const { return m_dailyBudgetUSD; }
    const QList<Round>& rounds() const { return m_rounds; }
    const QList<QString>& issues() const { return m_issues; }
    const QString& state() const { return m_state; }

    friend bool operator==(const ChallengeResult&, const ChallengeResult&) = default;

private:
    ChallengeResult() = default;

    QString m_title;
    QString m_goal;
    QString m_feedback;
    QString m_success;
    QString m_stopRule;
    QList<QString> m_steps;
    int m_difficulty = 0;
    int m_minutes = 0;
    QList<Criterion> m_criteria;
    QList<QString> m_conceptIds;
    QString m_source;
    QString m_reason;
    QString m_roleEngine;
    QString m_costUSD;
    std::optional<QString> m_spentTodayUSD;
    std::optional<QString> m_dailyBudgetUSD;
    QList<Round> m_rounds;
    QList<QString> m_issues;
    QString m_state;
};

size_t qHash(const ChallengeResult::Criterion& c, size_t seed = 0);
size_t qHash(const ChallengeResult::Round& r, size_t seed = 0);
size_t qHash(const ChallengeResult& r, size_t seed = 0);

// The engine's loose JSON read as the protocol asks; shared by the answer and
// the challenge readers.
namespace EngineJson {
// A text as itself, a number (or a Boolean) as its decimal text, else "".
QString text(const QJsonValue& v);
// A text as itself, else nothing.
std::optional<QString> optionalText(const QJsonValue& v);
// A whole number, else 0.
int integer(const QJsonValue& v);
// An array of texts only, else empty.
QList<QString> texts(const QJsonValue& v);
// An array of objects only, else empty.
QList<QJsonObject> objects(const QJsonValue& v);
} // namespace EngineJson
