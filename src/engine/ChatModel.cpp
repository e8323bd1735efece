/*
 * Takes questions and challenges from the main thread to worker threads and turns each outcome
 * into messages and signals. send, ask and retry meet in perform, while runChallenge reaches
 * startChallenge directly or after a keyring read. Each path calls beginRequest before its work
 * and endRequest when the result arrives, and the shared count keeps busy set in between. The
 * engine result is fixed at construction and copied into each task, so a worker does not touch the
 * model.
 */
#include "engine/ChatModel.h"

#include "engine/ChallengeStore.h"
#include "engine/EngineTask.h"
#include "engine/KeychainKey.h"

#include <QPointer>

QThreadPool* enginePool() {
    // The pool is created on first use and deliberately not deleted: the destructor of a
    // QThreadPool waits for its running tasks, which would hold up the program's exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // Engine calls mostly wait on a child; a few may overlap.
        p->setMaxThreadCount(8);
        return p;
    }();
    return pool;
}

ChatModel::ChatModel(QObject* parent)
    : ChatModel(EngineClient::locate(), parent) {}

ChatModel::ChatModel(EngineResult<EngineClient> engine, QObject* parent)
    : QObject(parent)
    , m_engine(std::move(engine)) {
    if (m_engine)
        m_baseVersion = m_engine->baseVersion();
}

void ChatModel::appendMessage(const ChatMessage& message) {
    m_messages.append(message);
    emit messagesChanged();
}

void ChatModel::setInput(const QString& text) {
    if (text == m_input)
        return;
    m_input = text;
    emit inputChanged();
}

void ChatModel::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ChatModel::setMode(const QString& mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

// The value is a counter rather than a flag, so each requestFocus changes it and the signal fires
// even when focus was requested just before.
void ChatModel::setFocusRequest(int value) {
    if (value == m_focusRequest)
        return;
    m_focusRequest = value;
    emit focusRequestChanged();
}

void ChatModel::setTheme(const ChatTheme& theme) {
    if (theme == m_theme)
        return;
    m_theme = theme;
    emit themeChanged();
}

void ChatModel::setSoundPlaying(bool playing) {
    if (playing == m_soundPlaying)
        return;
    m_soundPlaying = playing;
    emit soundPlayingChanged();
}

std::optional<QString> ChatModel::engineProblem() const {
    if (m_engine)
        return std::nullopt;
    return m_engine.error().description();
}

void ChatModel::send() {
    const QString text = m_input.trimmed();
    // While busy the typed text stays in the field, because the input is cleared only after this
    // check.
    if (text.isEmpty() || m_busy)
        return;
    appendMessage(ChatMessage(ChatMessage::Role::user, text));
    setInput(QString());
    perform(text, m_mode, std::nullopt);
}

void ChatModel::ask(const QString& display, const QString& query, const QString& mode,
                    const std::optional<QString>& note) {
    // A refused question leaves no trace, as the check comes before the user's message is added.
    if (m_busy)
        return;
    appendMessage(ChatMessage(ChatMessage::Role::user, display));
    perform(query, mode, note);
}

void ChatModel::addNote(const QString& text) {
    appendMessage(ChatMessage(ChatMessage::Role::note, text));
}

void ChatModel::retry(const ChatMessage& failed) {
    if (m_busy)
        return;
    // Copied before the removal: failed may refer to an element of m_messages, which removeIf
    // destroys.
    const QUuid id = failed.id;
    const QString query = failed.query;
    const QString mode = failed.mode;
    if (m_messages.removeIf([&id](const ChatMessage& m) { return m.id == id; }) > 0)
        emit messagesChanged();
    // A failed perform puts its question back into an empty field. It is cleared here if
    // untouched, while text the user has changed since then stays.
    if (m_input == query)
        setInput(QString());
    perform(query, mode, std::nullopt);
}

void ChatModel::beginRequest() {
    ++m_inFlight;
    setBusy(true);
}

// With two overlapping requests the count goes from 2 to 1 and busy stays, then to 0 and busy
// clears. The guard keeps an extra call from making the count negative.
void ChatModel::endRequest() {
    if (m_inFlight > 0)
        --m_inFlight;
    if (m_inFlight == 0)
        setBusy(false);
}

void ChatModel::perform(const QString& query, const QString& mode, const std::optional<QString>& note) {
    beginRequest();
    const EngineResult<EngineClient> engine = m_engine;
    runEngineTask(
        this,
        [engine, query, mode]() -> EngineResult<EngineReply> {
            if (!engine)
                return engine.error();
            return engine->ask(query, mode);
        },
        [this, query, mode, note](const EngineResult<EngineReply>& outcome) {
            // Comes before the message is added, so a listener to messagesChanged can already
            // start the next question if nothing else is running.
            endRequest();
            if (outcome) {
                appendMessage(ChatMessage(ChatMessage::Role::assistant, QString(), outcome.value(),
                                          std::nullopt, query, mode));
                if (note)
                    addNote(*note);
            } else {
                appendMessage(ChatMessage(ChatMessage::Role::error, outcome.error().description(),
                                          std::nullopt, std::nullopt, query, mode));
                // Text typed during the wait is not overwritten. For a question from ask this
                // restores the query, not the text that was displayed.
                if (m_input.isEmpty())
                    setInput(query);
            }
            requestFocus();
        });
}

void ChatModel::runChallenge(ChallengeStore& store, const std::optional<QString>& adjust) {
    if (!m_engine) {
        addNote(QStringLiteral("Silnik niedostępny: ") + engineProblem().value_or(QString()));
        return;
    }
    // The body is fixed before the keyring is asked, so changes to the store during that wait do
    // not reach this request.
    const QJsonObject request = store.request(adjust);
    // Busy from here: the key may take a while to come from the keyring.
    beginRequest();
    // The store may be destroyed before the answer arrives; the pointer then turns null and the
    // title is dropped, while the message is still added.
    QPointer<ChallengeStore> target(&store);
    if (!store.useLLM()) {
        startChallenge(request, std::nullopt, target);
        return;
    }
    KeychainKey::load(this, [this, request, target](const std::optional<QString>& key) {
        startChallenge(request, key, target);
    });
}

void ChatModel::startChallenge(const QJsonObject& request, const std::optional<QString>& key,
                               QPointer<ChallengeStore> target) {
    // Needs an engine that was found; runChallenge has already returned if there is none.
    const EngineClient engine = m_engine.value();
    runEngineTask(
        this, [engine, request, key] { return engine.challenge(request, key); },
        [this, target](const EngineResult<ChallengeResult>& outcome) {
            endRequest();
            if (outcome) {
                // The recorded title appears in the "previous" list of the next request.
                if (target)
                    target->appendPrevious(outcome->title());
                appendMessage(
                    ChatMessage(ChatMessage::Role::challenge, QString(), std::nullopt, outcome.value()));
            } else {
                addNote(QStringLiteral("Generator wyzwań nie odpowiedział: ") +
                        outcome.error().description());
            }
            requestFocus();
        });
}
