#pragma once

#include "engine/ChallengeResult.h"
#include "engine/EngineTypes.h"

#include <QJsonObject>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// Where the engine is looked for and how long it may take. The application
// uses fromSystem(); tests hand in their own environment, resource folder,
// interpreter list and limits.
struct EngineSetup {
    // Read for ORVO_ENGINE_ROOT, ORVO_KNOWLEDGE, ORVO_BRIDGE and ORVO_PYTHON only.
    QProcessEnvironment environment;
    QString resources;
    // Tried after ORVO_PYTHON, in order.
    QStringList interpreters = defaultInterpreters();
    int questionSeconds = 30;
    int challengeSeconds = 420;
    // Between asking a stopped engine to end and killing it.
    std::chrono::milliseconds grace{500};

    static QStringList defaultInterpreters();
    static EngineSetup fromSystem();
};

// The only road to the local knowledge engine: one child process per request,
// one JSON object each way. Made only by locate() and never changed, so one
// client may be used from any thread. Every request blocks the calling thread
// until the child has ended; callers with a user interface call it from a
// worker thread.
class EngineClient {
public:
    static EngineResult<EngineClient> locate();
    static EngineResult<EngineClient> locate(const EngineSetup& setup);

    const QString& python() const { return m_python; }
    const QString& bridge() const { return m_bridge; }
    const QString& root() const { return m_root; }
    const QString& base() const { return m_base; }
    int timeoutSeconds() const { return m_questionSeconds; }
    int challengeTimeoutSeconds() const { return m_challengeSeconds; }

    // The knowledge file's top-level "version" text, or nothing.
    std::optional<QString> baseVersion() const;

    EngineResult<EngineReply> ask(const QString& question, const QString& mode) const;
    // The key, when given and not empty, reaches only the child's environment,
    // and is masked in every text that comes back.
    EngineResult<ChallengeResult> challenge(const QJsonObject& request,
                                            const std::optional<QString>& apiKey) const;
    // The bare exchange: the reply object, whose "ok" is true.
    EngineResult<QJsonObject> run(const QJsonObject& request, const QMap<QString, QString>& extraEnv = {},
                                  std::optional<int> timeoutSeconds = std::nullopt) const;

    // An answer object as an EngineReply; never fails.
    static EngineReply parse(const QJsonObject& answer);

    // The text with every piece of eight or more characters of the secret
    // (a shorter secret: every occurrence of it) replaced, so that a key
    // the engine echoes is never shown or kept.
    static QString masked(QString text, const QString& secret);

private:
    EngineClient() = default;

    EngineResult<QJsonObject> exchange(const QJsonObject& request, const QMap<QString, QString>& extraEnv,
                                       int seconds, const QString& secret) const;

    QString m_python;
    QString m_bridge;
    QString m_root;
    QString m_base;
    int m_questionSeconds = 30;
    int m_challengeSeconds = 420;
    std::chrono::milliseconds m_grace{500};
};
