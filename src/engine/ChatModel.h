#pragma once

#include "engine/ChatMessage.h"
#include "engine/ChatTheme.h"
#include "engine/EngineClient.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class ChallengeStore;

// The one conversation with the knowledge engine that every chat surface
// shows. Its properties change on the main thread only; engine calls block a
// worker thread and their outcome is applied here in one step.
class ChatModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(int focusRequest READ focusRequest WRITE setFocusRequest NOTIFY focusRequestChanged)
    Q_PROPERTY(bool soundPlaying READ soundPlaying WRITE setSoundPlaying NOTIFY soundPlayingChanged)
public:
    // Locates the engine once.
    explicit ChatModel(QObject* parent = nullptr);
    explicit ChatModel(EngineResult<EngineClient> engine, QObject* parent = nullptr);

    const QList<ChatMessage>& messages() const { return m_messages; }
    void appendMessage(const ChatMessage& message);

    const QString& input() const { return m_input; }
    void setInput(const QString& text);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    const QString& mode() const { return m_mode; }
    void setMode(const QString& mode);
    int focusRequest() const { return m_focusRequest; }
    void setFocusRequest(int value);
    void requestFocus() { setFocusRequest(m_focusRequest + 1); }
    const ChatTheme& theme() const { return m_theme; }
    void setTheme(const ChatTheme& theme);
    bool soundPlaying() const { return m_soundPlaying; }
    void setSoundPlaying(bool playing);

    // What the wave-sound button does.
    std::function<void()> toggleSound;
    // Receives the action text of a challenge card's button.
    std::function<void(const QString&)> onChallengeAction;

    const EngineResult<EngineClient>& engine() const { return m_engine; }
    const std::optional<QString>& baseVersion() const { return m_baseVersion; }
    // The location error's description, or nothing when the engine was found.
    std::optional<QString> engineProblem() const;

    // Sends what the input field holds.
    void send();
    // Shows display as the user's message and asks query; the note follows a good answer.
    void ask(const QString& display, const QString& query, const QString& mode,
             const std::optional<QString>& note = std::nullopt);
    void addNote(const QString& text);
    // Asks a failed question again.
    void retry(const ChatMessage& failed);

    // Runs one challenge from the store's request; the key is read from the
    // keyring only when the remote model is switched on. The result becomes a
    // challenge message, a failure a note. Requests may overlap: busy stays
    // set until the last one has come back.
    void runChallenge(ChallengeStore& store, const std::optional<QString>& adjust = std::nullopt);

signals:
    void messagesChanged();
    void inputChanged();
    void busyChanged();
    void modeChanged();
    void focusRequestChanged();
    void themeChanged();
    void soundPlayingChanged();

private:
    void perform(const QString& query, const QString& mode, const std::optional<QString>& note);
    void startChallenge(const QJsonObject& request, const std::optional<QString>& key,
                        QPointer<ChallengeStore> target);
    void beginRequest();
    void endRequest();

    QList<ChatMessage> m_messages;
    QString m_input;
    bool m_busy = false;
    int m_inFlight = 0;
    QString m_mode = QStringLiteral("kordane");
    int m_focusRequest = 0;
    ChatTheme m_theme = ChatTheme::classicTheme();
    bool m_soundPlaying = false;
    EngineResult<EngineClient> m_engine;
    std::optional<QString> m_baseVersion;
};
