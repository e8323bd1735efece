/*
 * Runs a Python engine as a child process, one process for each request, and turns its JSON answer
 * into typed results or an EngineError. A client comes from locate, which settles the paths to the
 * interpreter, bridge script, engine root and knowledge base before anything is started. Both ask
 * and challenge build a request and go through exchange, which prepares the environment, runs the
 * child and sorts the outcomes. When a key is in use, exchange masks it in the reply and in error
 * text before either is returned.
 */
#include "engine/EngineClient.h"

#include "platform/ChildProcess.h"
#include "platform/JsonFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <string_view>
#include <unordered_set>

namespace {

// Counted in characters as the user sees them, since lastCharacters does the cutting.
constexpr qsizetype stderrTail = 600;
// The shortest piece of a key that is hidden wherever it appears.
constexpr qsizetype maskRun = 8;
const QString maskText = QStringLiteral("•••");

// A relative path is resolved against the application's current directory. This has to happen
// before the child starts, because the child works in the engine root, where the same relative
// path would mean another file.
QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    // Directories usually carry the execute permission too, so that bit alone would not be enough.
    return info.isFile() && info.isExecutable();
}

// Strict UTF-8; anything that is not gives nothing.
QString utf8OrEmpty(const QByteArray& bytes) {
    // Stateless makes a multi-byte sequence cut off at the end an error, instead of keeping it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

// Characters as the user sees them: a letter with its accents, or an emoji
// made of several code points, counts once.
QString lastCharacters(const QString& text, qsizetype count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    // Steps back one boundary for each character: for "abcd" and a count of 2 the position goes
    // from 4 to 2, which leaves "cd". Reaching the start means the text is no longer than the
    // count, so it is returned whole.
    for (qsizetype n = 0; n < count; ++n)
        if (finder.toPreviousBoundary() <= 0)
            return text;
    return text.mid(finder.position());
}

// Walks the value recursively and rebuilds arrays and objects with their strings masked. Numbers,
// booleans and null pass through unchanged.
QJsonValue maskedValue(const QJsonValue& value, const QString& secret) {
    if (value.isString())
        return EngineClient::masked(value.toString(), secret);
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& e : value.toArray())
            out.append(maskedValue(e, secret));
        return out;
    }
    if (value.isObject()) {
        const QJsonObject in = value.toObject();
        QJsonObject out;
        // Names of members are masked as well as values. Two names that become equal after masking
        // end up as one member, holding the later value.
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(EngineClient::masked(it.key(), secret), maskedValue(it.value(), secret));
        return out;
    }
    return value;
}

} // namespace

QString EngineError::description() const {
    switch (m_kind) {
    case Kind::Missing:
        return QStringLiteral("Brakuje elementu aplikacji: ") + m_payload;
    case Kind::Timeout:
        return QStringLiteral("Silnik nie odpowiedział w ciągu %1 s i został zatrzymany.").arg(m_seconds);
    case Kind::Failed:
    // For these kinds the payload is already the full message.
    case Kind::Encoding:
        break;
    }
    return m_payload;
}

size_t qHash(const EngineSection& s, size_t seed) {
    return qHashMulti(seed, s.kind, s.label, s.text);
}

size_t qHash(const EngineSource& s, size_t seed) {
    return qHashMulti(seed, s.id, s.author, s.year, s.title, s.url, s.access);
}

// The ranges are hashed in order through the two overloads above, so the order of sections and
// sources matters. Objects that compare equal must hash equal, so a field left out of the
// comparison must not be hashed here.
size_t qHash(const EngineReply& r, size_t seed) {
    return qHashMulti(seed, r.disposition, r.mode, r.version,
                      qHashRange(r.sections.begin(), r.sections.end()),
                      qHashRange(r.sources.begin(), r.sources.end()));
}

QStringList EngineSetup::defaultInterpreters() {
    return {QStringLiteral("/usr/bin/python3"), QStringLiteral("/opt/homebrew/bin/python3"),
            QStringLiteral("/usr/local/bin/python3")};
}

EngineSetup EngineSetup::fromSystem() {
    EngineSetup setup;
    setup.environment = QProcessEnvironment::systemEnvironment();
    setup.resources = Paths::resources();
    return setup;
}

EngineResult<EngineClient> EngineClient::locate() {
    return locate(EngineSetup::fromSystem());
}

// Resolves the three paths first, then takes the first candidate that is an executable file. The
// engine files are checked once such an interpreter is found, so when there is none, that is the
// error reported, even if files are missing too.
EngineResult<EngineClient> EngineClient::locate(const EngineSetup& setup) {
    const QProcessEnvironment& env = setup.environment;
    const QString resources = setup.resources.isEmpty() ? QStringLiteral(".") : setup.resources;
    // A variable that is present wins over the fallback, and both are made absolute and cleaned.
    const auto fromEnv = [&env](const char* name, const QString& fallback) {
        const QString key = QString::fromLatin1(name);
        return absolute(env.contains(key) ? env.value(key) : fallback);
    };

    const QString root = fromEnv("ORVO_ENGINE_ROOT", Paths::join(resources, QStringLiteral("engine_root")));
    // The default lies under the root just resolved, so overriding the root alone moves the
    // knowledge base with it.
    const QString base = fromEnv("ORVO_KNOWLEDGE", Paths::join(root, QStringLiteral("knowledge-dna.json")));
    const QString bridge = fromEnv("ORVO_BRIDGE", Paths::join(resources, QStringLiteral("orvo_bridge.py")));

    // The interpreter from the environment is tried first; if it is not an executable file, the
    // search goes on through the setup's list in order.
    QStringList candidates;
    if (env.contains(QStringLiteral("ORVO_PYTHON")))
        candidates.append(env.value(QStringLiteral("ORVO_PYTHON")));
    candidates.append(setup.interpreters);

    for (const QString& candidate : candidates) {
        if (!isExecutableFile(candidate))
            continue;
        if (!QFileInfo::exists(Paths::join(root, QStringLiteral("engine/assistant.py"))))
            return EngineError::missing(QStringLiteral("kod silnika (") + root +
                                        QStringLiteral("/engine). Zbuduj aplikację ponownie skryptem "
                                                       "desktop/build.sh."));
        if (!QFileInfo::exists(base))
            return EngineError::missing(
                QStringLiteral("baza wiedzy (") + base +
                QStringLiteral("). Zbuduj aplikację ponownie skryptem desktop/build.sh."));
        if (!QFileInfo::exists(bridge))
            return EngineError::missing(QStringLiteral("most do silnika (") + bridge + QStringLiteral(")."));
        EngineClient client;
        client.m_python = absolute(candidate);
        client.m_bridge = bridge;
        client.m_root = root;
        client.m_base = base;
        client.m_questionSeconds = setup.questionSeconds;
        client.m_challengeSeconds = setup.challengeSeconds;
        client.m_grace = setup.grace;
        return client;
    }
    return EngineError::missing(QStringLiteral(
        "interpreter Python 3 (/usr/bin/python3). Zainstaluj Command Line Tools: xcode-select --install"));
}

std::optional<QString> EngineClient::baseVersion() const {
    QFile file(m_base);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // object() on a document that is not an object gives an empty one, so reading the value before
    // the check below does no harm.
    const QJsonValue version = doc.object().value(QLatin1String("version"));
    if (!doc.isObject() || !version.isString())
        return std::nullopt;
    return version.toString();
}

QString EngineClient::masked(QString text, const QString& secret) {
    // Replacing an empty string would match at each position and put the mask between all the
    // characters.
    if (secret.isEmpty())
        return text;
    // A key this short contains no run of maskRun characters, so just its whole occurrences are
    // replaced.
    if (secret.size() < maskRun) {
        text.replace(secret, maskText);
        return text;
    }
    // Every character inside a run of maskRun characters that also stands in
    // the key is hidden: a printed prefix or piece of the key shows no more
    // than the whole key does.
    const auto view = [](const QString& s) {
        // These views own nothing: they point into secret and text, so neither string may change
        // while the set and the scan are in use.
        return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
    };
    const std::u16string_view key = view(secret);
    std::unordered_set<std::u16string_view> pieces;
    // Collects the overlapping pieces of the key: one of 10 characters gives three, starting at 0,
    // 1 and 2.
    for (size_t i = 0; i + maskRun <= key.size(); ++i)
        pieces.insert(key.substr(i, maskRun));
    const std::u16string_view all = view(text);
    QString out;
    qsizetype copied = 0;
    qsizetype from = -1;
    qsizetype to = -1;
    // Writes the plain text since the last hidden run, then one mask for the run from..to, however
    // long it is. A negative from means that no run has been found yet.
    const auto flush = [&] {
        if (from < 0)
            return;
        out += QStringView(text).mid(copied, from - copied);
        out += maskText;
        copied = to;
    };
    for (size_t i = 0; i + maskRun <= all.size(); ++i) {
        if (!pieces.contains(all.substr(i, maskRun)))
            continue;
        // Overlapping or touching matches grow the open run. Matches at 4 and 5 cover 4 to 13 (end
        // excluded), and another at 13 stretches that to 21, all shown as a single mask.
        if (from >= 0 && qsizetype(i) <= to) {
            to = qsizetype(i) + maskRun;
            continue;
        }
        flush();
        from = qsizetype(i);
        to = from + maskRun;
    }
    if (from < 0)
        return text;
    // The last run is still open when the loop ends, so it is written here, followed by the text
    // after it.
    flush();
    out += QStringView(text).mid(copied);
    return out;
}

EngineResult<QJsonObject> EngineClient::run(const QJsonObject& request,
                                            const QMap<QString, QString>& extraEnv,
                                            std::optional<int> timeoutSeconds) const {
    // The empty secret means the reply comes back unmasked, so a caller that puts a key in
    // extraEnv should use exchange instead.
    return exchange(request, extraEnv, timeoutSeconds.value_or(m_questionSeconds), {});
}

EngineResult<QJsonObject> EngineClient::exchange(const QJsonObject& request,
                                                 const QMap<QString, QString>& extraEnv, int seconds,
                                                 const QString& secret) const {
    // Starts from an empty environment rather than the application's own, so variables the child
    // needs must be listed here or come in extraEnv. Those from extraEnv are inserted last and
    // replace a default of the same name.
    QProcessEnvironment env;
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
        env.insert(it.key(), it.value());

    const std::optional<QByteArray> body = Json::writeCompact(request);
    if (!body)
        return EngineError::encoding(QStringLiteral("Zapytania nie da się zapisać jako JSON."));

    ChildSpec job;
    job.program = m_python;
    // With -I Python ignores PYTHON* variables and the user's site packages; with -B it writes no
    // bytecode files into the engine's directories. The bridge gets the root and the knowledge
    // base as its two arguments, in this order.
    job.arguments = {QStringLiteral("-I"), QStringLiteral("-B"), m_bridge, m_root, m_base};
    job.workingDirectory = m_root;
    job.environment = env;
    job.input = *body;
    job.limit = std::chrono::seconds(seconds);
    job.grace = m_grace;
    const ChildResult child = runChild(job);

    switch (child.end) {
    case ChildResult::End::NotStarted:
        return EngineError::failed(QStringLiteral("Nie udało się uruchomić Pythona (") + m_python +
                                   QStringLiteral("): ") + child.startError);
    case ChildResult::End::TimedOut:
        return EngineError::timeout(seconds);
    // These ends still go through the code below: a child that exited or crashed may have left a
    // full reply, and one with too much output gets the general error with its stderr.
    case ChildResult::End::Exited:
    case ChildResult::End::Crashed:
    case ChildResult::End::TooMuchOutput:
        break;
    }

    QJsonParseError parseError;
    // Cut output is never a reply, whatever its beginning looks like.
    const QJsonDocument doc = child.end == ChildResult::End::TooMuchOutput
                                  ? QJsonDocument()
                                  : QJsonDocument::fromJson(child.standardOutput, &parseError);
    if (child.end != ChildResult::End::TooMuchOutput && parseError.error == QJsonParseError::NoError &&
        doc.isObject()) {
        const QJsonObject reply = doc.object();
        const QJsonValue ok = reply.value(QLatin1String("ok"));
        // Success needs the JSON boolean true; a 1 or the string "true" leads to the error branch.
        if (ok.isBool() && ok.toBool())
            return secret.isEmpty() ? reply : maskedValue(reply, secret).toObject();
        const QJsonValue error = reply.value(QLatin1String("error"));
        const QString message = error.isString() ? error.toString() : QStringLiteral("nieznany");
        return EngineError::failed(QStringLiteral("Błąd silnika: ") + masked(message, secret));
    }

    // Masked before the tail is cut, so that no piece of a key survives at its edge.
    const QString err = masked(utf8OrEmpty(child.standardError).trimmed(), secret);
    QString message =
        QStringLiteral("Silnik zakończył się kodem %1 bez poprawnej odpowiedzi.").arg(child.exitCode);
    // Empty when the child wrote nothing or its bytes were not valid UTF-8; the message then has
    // just the line with the exit code.
    if (!err.isEmpty())
        message += QLatin1Char('\n') + lastCharacters(err, stderrTail);
    return EngineError::failed(message);
}

EngineResult<EngineReply> EngineClient::ask(const QString& question, const QString& mode) const {
    QJsonObject request;
    request.insert(QStringLiteral("query"), question);
    request.insert(QStringLiteral("mode"), mode);
    const EngineResult<QJsonObject> reply = run(request);
    if (!reply)
        return reply.error();
    // An ok reply can still lack the answer object, and that is reported as an engine error.
    const QJsonValue response = reply->value(QLatin1String("response"));
    if (!response.isObject())
        return EngineError::failed(QStringLiteral("Błąd silnika: brak odpowiedzi."));
    return parse(response.toObject());
}

EngineResult<ChallengeResult> EngineClient::challenge(const QJsonObject& request,
                                                      const std::optional<QString>& apiKey) const {
    QMap<QString, QString> extra;
    const QString key = apiKey.value_or(QString());
    // An empty key counts as no key: the variable is not set for the child, and exchange masks
    // nothing.
    if (!key.isEmpty())
        extra.insert(QStringLiteral("ANTHROPIC_API_KEY"), key);
    // Works on a copy, so the caller's request stays as it was; an "action" already in it is
    // replaced.
    QJsonObject body = request;
    body.insert(QStringLiteral("action"), QStringLiteral("challenge"));
    // The key goes in twice: inside extra for the child to use, and as the secret to hide in
    // whatever comes back.
    const EngineResult<QJsonObject> reply = exchange(body, extra, m_challengeSeconds, key);
    if (!reply)
        return reply.error();
    // Reads the whole reply object, unlike ask, which unpacks "response" first.
    std::optional<ChallengeResult> result = ChallengeResult::fromJson(reply.value());
    if (!result)
        return EngineError::failed(QStringLiteral("Generator zwrócił niepełny wynik."));
    return *result;
}

// Copies the answer field by field through the EngineJson helpers. The values in braces are
// matched by position and are all text, so swapping two of them would still compile but fill the
// wrong fields.
EngineReply EngineClient::parse(const QJsonObject& answer) {
    using EngineJson::text;
    EngineReply reply;
    reply.disposition = text(answer.value(QLatin1String("disposition")));
    reply.mode = text(answer.value(QLatin1String("mode")));
    reply.version = text(answer.value(QLatin1String("version")));
    for (const QJsonObject& s : EngineJson::objects(answer.value(QLatin1String("sections"))))
        reply.sections.append({text(s.value(QLatin1String("kind"))), text(s.value(QLatin1String("label"))),
                               text(s.value(QLatin1String("text")))});
    for (const QJsonObject& s : EngineJson::objects(answer.value(QLatin1String("sources"))))
        reply.sources.append({text(s.value(QLatin1String("id"))), text(s.value(QLatin1String("author"))),
                              text(s.value(QLatin1String("year"))), text(s.value(QLatin1String("title"))),
                              text(s.value(QLatin1String("url"))), text(s.value(QLatin1String("access")))});
    return reply;
}
