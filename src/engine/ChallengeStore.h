#pragma once

#include "kit/DevaVocabulary.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Defaults;

// The user's work profile, fitted into every challenge request.
struct ChallengeProfile {
    QString role; // a RoleOption id, empty while none is chosen
    QString area;
    int skill = 3;
    int minutes = 30;
    QString situation;
    std::optional<QString> style; // "competition" or "collaboration"

    // A role and an area of at least two characters without blanks and tabs at its ends.
    bool complete() const;
    // As the request sends it: a missing style is "".
    QJsonObject dictionary() const;
    // As the defaults keep it: compact JSON, no "style" key without a style.
    QByteArray stored() const;
    // Nothing when a required key is missing or of the wrong type.
    static std::optional<ChallengeProfile> fromStored(const QByteArray& data);

    friend bool operator==(const ChallengeProfile&, const ChallengeProfile&) = default;
};

struct RoleOption {
    QString id;
    QString label;
    QString symbol;
    QList<QString> areas;
};

// The eight work roles, in the order of their cards.
const QList<RoleOption>& roleOptions();
// The names of the skill levels 1 to 5.
const QList<QString>& skillLabels();

// The challenge generator's store: the profile, the remote-model switch, the
// daily budget, whether a key is stored and the titles generated so far.
// Main thread only.
class ChallengeStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool useLLM READ useLLM WRITE setUseLLM NOTIFY useLLMChanged)
    Q_PROPERTY(double dailyBudget READ dailyBudget WRITE setDailyBudget NOTIFY dailyBudgetChanged)
    Q_PROPERTY(bool hasKey READ hasKey WRITE setHasKey NOTIFY hasKeyChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY hasProfileChanged)
public:
    static const QString profileKey; // "challengeProfile"
    static const QString useLLMKey;  // "challengeUseLLM"
    static const QString budgetKey;  // "challengeDailyBudget"

    explicit ChallengeStore(QObject* parent = nullptr);
    explicit ChallengeStore(Defaults& defaults, QObject* parent = nullptr);

    // "Orvolane/challenge-ledger.json" in the data folder, written by the engine.
    static QString ledgerPath();

    const ChallengeProfile& profile() const { return m_profile; }
    void setProfile(const ChallengeProfile& profile);
    bool useLLM() const { return m_useLLM; }
    void setUseLLM(bool on);
    double dailyBudget() const { return m_dailyBudget; }
    void setDailyBudget(double dollars);
    bool hasKey() const { return m_hasKey; }
    void setHasKey(bool has);
    const QList<QString>& previous() const { return m_previous; }
    void setPrevious(const QList<QString>& titles);
    void appendPrevious(const QString& title);
    std::optional<DevaState> state() const { return m_state; }
    void setState(std::optional<DevaState> state) { m_state = state; }

    // A profile is stored and the current one is complete.
    bool hasProfile() const;
    void saveProfile();

    // The keyring answers later: these start the work and call done, on the
    // main thread, once hasKey has been read again from the keyring.
    // Trims blanks and line breaks; false for an empty key or a refused one.
    void saveKey(const QString& key, std::function<void(bool saved)> done = {});
    // False when the keyring refused; a key that was not there counts as removed.
    void deleteKey(std::function<void(bool removed)> done = {});
    // Sets hasKey from the keyring; of several reads only the last started counts.
    void refreshHasKey(std::function<void()> done = {});

    // Today's dollars from the engine's ledger; 0 whenever it cannot be read.
    double spentToday() const;

    // The challenge request body; adjust is "easier", "harder" or nothing.
    QJsonObject request(const std::optional<QString>& adjust = std::nullopt) const;

signals:
    void profileChanged();
    void useLLMChanged();
    void dailyBudgetChanged();
    void hasKeyChanged();
    void hasProfileChanged();
    void previousChanged();

private:
    Defaults& m_defaults;
    ChallengeProfile m_profile;
    bool m_useLLM = false;
    double m_dailyBudget = 1.0;
    bool m_hasKey = false;
    int m_keyReads = 0;
    QList<QString> m_previous;
    std::optional<DevaState> m_state;
};
