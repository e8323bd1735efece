#pragma once

#include "engine/EngineClient.h"
#include "kit/DevaVocabulary.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One motivation thought: a concept of the knowledge file with its labels
// and practical text, and a comment that fits the user's deva state.
struct MotivationItem {
    QString conceptId;
    QString conceptName;
    QString text;
    bool partial = false;
    QStringList sources;
    QString business;
    QString comment;
    QString lensLabel = defaultLensLabel();
    QString chapter;

    static QString defaultLensLabel() { return QStringLiteral("W biznesie"); }
    friend bool operator==(const MotivationItem&, const MotivationItem&) = default;
};

size_t qHash(const MotivationItem& item, size_t seed = 0);

// A concept's practical experiment, for the solo timer's result.
struct MotivationExperiment {
    QString name;
    QString text;
    friend bool operator==(const MotivationExperiment&, const MotivationExperiment&) = default;
};

// Where the library looks. The application uses fromEnvironment; tests hand
// in their own engine, content file and random source.
struct MotivationSetup {
    // Asked once when the library loads, and again for every thought request.
    std::function<EngineResult<EngineClient>()> locate;
    // Nothing: no content file.
    std::optional<QString> contentFile;
    // A position in 0 … bound − 1, every one equally likely.
    std::function<int(int bound)> random;

    // ORVO_CONTENT when it is set (used as it is, even when it names nothing),
    // else orvo-content.json in the resources folder; the engine as the
    // variables and the resources folder place it.
    static MotivationSetup fromEnvironment(const QProcessEnvironment& variables);
};

// The motivation thoughts: drawn at random per deva state from the engine's
// knowledge file and our content file, both read once at creation, and
// refined by the engine's "thought" action. Nothing here fails aloud: what
// cannot be read stays empty, and a failed or late reply changes nothing.
// Main thread only; the engine is called on an engine thread.
class MotivationLibrary : public QObject {
    Q_OBJECT

public:
    struct StateContent {
        QStringList concepts;
        QStringList comments;
    };

    explicit MotivationLibrary(MotivationSetup setup, QObject* parent = nullptr);

    const std::optional<MotivationItem>& current() const { return m_current; }
    const QString& role() const { return m_role; }
    void setRole(const QString& role) { m_role = role; }
    // Both the content and the concepts hold something.
    bool available() const { return !m_content.isEmpty() && !m_concepts.isEmpty(); }
    int token() const { return m_token; }

    // Draws an item for the state, shows it and asks the engine to refine it;
    // nothing (and nothing shown) when the state has no candidate or comment.
    std::optional<MotivationItem> next(DevaState state);
    // Starts a thought request and returns at once; a reply to the newest
    // request is merged into the current item.
    void refine(DevaState state, const QString& task, bool keepConcept);
    std::optional<MotivationExperiment> experiment(const QString& conceptId) const;

    // What loading found, for tests.
    const QHash<QString, QJsonObject>& concepts() const { return m_concepts; }
    const QJsonObject& sources() const { return m_sources; }
    const QJsonObject& evidence() const { return m_evidence; }
    const QMap<QString, StateContent>& content() const { return m_content; }

    // One label per distinct source of a concept's evidence, sorted by source id.
    QStringList labels(const QJsonObject& node) const;
    // The item a thought turns the current one into; nothing when it changes nothing.
    std::optional<MotivationItem> merged(const QJsonObject& thought) const;

signals:
    void currentChanged();

private:
    void loadKnowledge();
    void loadContent();
    void setCurrent(std::optional<MotivationItem> item);
    int pick(const QStringList& list, const std::optional<QString>& avoid) const;

    MotivationSetup m_setup;
    std::optional<MotivationItem> m_current;
    QHash<QString, QJsonObject> m_concepts;
    QJsonObject m_sources;
    QJsonObject m_evidence;
    QMap<QString, StateContent> m_content;
    QHash<QString, std::pair<QString, QString>> m_last;
    QString m_role;
    int m_token = 0;
};
