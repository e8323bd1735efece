/*
 * Holds the challenge generator's state in memory, mirrors part of it into the defaults and builds
 * the JSON body of a request from it. The constructor loads the profile, the switch and the
 * budget, then starts a keyring read. The switch and the budget are written through by their
 * setters, while a changed profile reaches the defaults only through saveProfile. Key saves and
 * deletes finish in refreshHasKey, so hasKey follows what the keyring holds and not what the call
 * reported. spentToday reads the ledger file anew on each call and keeps nothing.
 */
#include "engine/ChallengeStore.h"

#include "engine/KeychainKey.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/JsonFile.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <cmath>

const QString ChallengeStore::profileKey = QStringLiteral("challengeProfile");
const QString ChallengeStore::useLLMKey = QStringLiteral("challengeUseLLM");
const QString ChallengeStore::budgetKey = QStringLiteral("challengeDailyBudget");

namespace {

// Counts what a reader sees as characters, not UTF-16 units: a letter with a combining accent or
// an emoji stored as a surrogate pair counts once. The finder starts at 0 and returns -1 past the
// end, so "ab" gives the boundaries 1 and 2 and a count of 2, and an empty text gives 0.
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The second loop stops at from, so a text of blanks alone becomes empty instead of running past
// its start. Line breaks are kept, unlike with QString::trimmed.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// JSON has a single number type, so 30 and 30.0 both give 30, while 2.5, a string or a missing key
// gives nothing. The limit of 2.0e9 lies below the largest 32-bit int, 2147483647, which keeps the
// cast at the end in range.
std::optional<int> wholeNumber(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != std::floor(d) || std::abs(d) > 2.0e9)
        return std::nullopt;
    return int(d);
}

} // namespace

bool ChallengeProfile::complete() const {
    // The area is trimmed only for this check and stays as typed in the profile: " a " counts one
    // character and is too short, "IT" passes.
    return !role.isEmpty() && characterCount(trimSpacesAndTabs(area)) >= 2;
}

QJsonObject ChallengeProfile::dictionary() const {
    return {{"role", role},       {"area", area},           {"skill", skill},
            {"minutes", minutes}, {"situation", situation}, {"style", style.value_or(QString())}};
}

QByteArray ChallengeProfile::stored() const {
    QJsonObject o{
        {"role", role}, {"area", area}, {"skill", skill}, {"minutes", minutes}, {"situation", situation}};
    // An empty style is still written, so after a reload it stays distinct from no style at all;
    // operator== tells the two apart.
    if (style)
        o.insert(QStringLiteral("style"), *style);
    // A failed write gives an empty array, which saveProfile takes as nothing to store.
    return Json::writeCompact(o).value_or(QByteArray());
}

std::optional<ChallengeProfile> ChallengeProfile::fromStored(const QByteArray& data) {
    // Malformed JSON gives a null document, which is no object, so broken data and a wrong
    // top-level type leave by the same return.
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue role = o.value(QLatin1String("role"));
    const QJsonValue area = o.value(QLatin1String("area"));
    const QJsonValue situation = o.value(QLatin1String("situation"));
    const std::optional<int> skill = wholeNumber(o.value(QLatin1String("skill")));
    const std::optional<int> minutes = wholeNumber(o.value(QLatin1String("minutes")));
    const QJsonValue style = o.value(QLatin1String("style"));
    // A missing key reads as an undefined value, which fails these type checks just as a wrong
    // type does. All fields are checked before the profile is filled, so no half-read profile gets
    // out.
    if (!role.isString() || !area.isString() || !situation.isString() || !skill || !minutes)
        return std::nullopt;
    // An optional key that is present must still have its type.
    if (!style.isUndefined() && !style.isNull() && !style.isString())
        return std::nullopt;
    ChallengeProfile p;
    p.role = role.toString();
    p.area = area.toString();
    p.skill = *skill;
    p.minutes = *minutes;
    p.situation = situation.toString();
    // A missing or null style leaves the optional empty.
    if (style.isString())
        p.style = style.toString();
    return p;
}

// Built on the first call and kept until the program ends, so the returned reference and pointers
// into the list stay valid.
const QList<RoleOption>& roleOptions() {
    static const QList<RoleOption> options{
        {"founder",
         "Przedsiębiorca / założyciel",
         "lightbulb.fill",
         {"Produkt", "Sprzedaż", "Pozyskanie klientów", "Finansowanie"}},
        {"ceo",
         "CEO / zarząd",
         "building.columns.fill",
         {"Strategia", "Priorytety zespołu", "Kluczowa decyzja", "Komunikacja z radą"}},
        {"manager",
         "Menedżer",
         "person.3.fill",
         {"Planowanie sprintu", "Delegowanie", "Proces zespołu", "Rozmowa z zespołem"}},
        {"specialist",
         "Pracownik / specjalista",
         "wrench.and.screwdriver.fill",
         {"Zadanie projektowe", "Nowa umiejętność", "Analiza", "Pisanie"}},
        {"athlete",
         "Sportowiec",
         "figure.run",
         {"Technika", "Trening", "Analiza startu", "Przygotowanie mentalne"}},
        {"creator",
         "Twórca / projektant",
         "paintbrush.pointed.fill",
         {"Szkic", "Projekt", "Pisanie", "Nowa technika"}},
        {"student",
         "Student / uczeń",
         "graduationcap.fill",
         {"Partia materiału", "Zadania", "Projekt zaliczeniowy", "Powtórka"}},
        {"other", "Inna rola", "sparkles", {"Projekt", "Nauka", "Organizacja pracy"}},
    };
    return options;
}

// Skill level n stands at index n - 1: the default level 3 reads "Swobodnie".
const QList<QString>& skillLabels() {
    static const QList<QString> labels{"Uczę się", "Podstawy", "Swobodnie", "Zaawansowany", "Ekspert"};
    return labels;
}

ChallengeStore::ChallengeStore(QObject* parent)
    : ChallengeStore(Defaults::standard(), parent) {}

ChallengeStore::ChallengeStore(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults) {
    // Stored data that cannot be parsed gives a default profile. Its empty role makes it
    // incomplete, so hasProfile is false although the key exists.
    if (const std::optional<QByteArray> data = m_defaults.data(profileKey))
        m_profile = ChallengeProfile::fromStored(*data).value_or(ChallengeProfile());
    m_useLLM = m_defaults.boolValue(useLLMKey, false);
    m_dailyBudget = m_defaults.number(budgetKey).value_or(1.0);
    // The launch never waits for the keyring: hasKey follows when it answers.
    refreshHasKey();
    // hasProfile also depends on whether the defaults hold the profile key, which setProfile
    // cannot observe. Without this connection a change to that key would leave the property's
    // listeners with an old value.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == profileKey)
            emit hasProfileChanged();
    });
}

QString ChallengeStore::ledgerPath() {
    return Paths::join(Paths::appSupport(), QStringLiteral("challenge-ledger.json"));
}

// Changes memory only. hasProfileChanged goes out with every real change because any edit may
// complete the profile or break it, so listeners can receive it with the same value as before.
void ChallengeStore::setProfile(const ChallengeProfile& profile) {
    if (profile == m_profile)
        return;
    m_profile = profile;
    emit profileChanged();
    emit hasProfileChanged();
}

// The value is written even when it equals the current one: choosing false on a fresh start emits
// nothing but still records the choice. The member is set before the write, so a listener to the
// defaults already reads the new value here.
void ChallengeStore::setUseLLM(bool on) {
    const bool changed = on != m_useLLM;
    m_useLLM = on;
    m_defaults.setValue(useLLMKey, on);
    if (changed)
        emit useLLMChanged();
}

// Works like setUseLLM. The amount is kept and stored unrounded; request rounds it to cents.
void ChallengeStore::setDailyBudget(double dollars) {
    const bool changed = dollars != m_dailyBudget;
    m_dailyBudget = dollars;
    m_defaults.setValue(budgetKey, dollars);
    if (changed)
        emit dailyBudgetChanged();
}

void ChallengeStore::setHasKey(bool has) {
    if (has == m_hasKey)
        return;
    m_hasKey = has;
    emit hasKeyChanged();
}

void ChallengeStore::setPrevious(const QList<QString>& titles) {
    m_previous = titles;
    emit previousChanged();
}

void ChallengeStore::appendPrevious(const QString& title) {
    m_previous.append(title);
    emit previousChanged();
}

// Both halves are needed: a complete profile that was not yet saved does not count, nor does a
// stored one whose current edit has lost its role.
bool ChallengeStore::hasProfile() const {
    return m_defaults.data(profileKey).has_value() && m_profile.complete();
}

void ChallengeStore::saveProfile() {
    const QByteArray data = m_profile.stored();
    // Leaves the profile stored earlier in place when serializing failed.
    if (data.isEmpty())
        return;
    m_defaults.setValue(profileKey, data);
}

void ChallengeStore::saveKey(const QString& key, std::function<void(bool)> done) {
    const QString trimmed = key.trimmed();
    // An empty key does not reach the keyring, so a stored key stays and hasKey is not read again.
    if (trimmed.isEmpty()) {
        // Answered from the event loop like every keyring call.
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done)] {
                if (done)
                    done(false);
            },
            Qt::QueuedConnection);
        return;
    }
    // The outcome of the save is carried past the second keyring call, so done gets the result of
    // the save and not that of the read.
    KeychainKey::save(trimmed, this, [this, done = std::move(done)](bool saved) {
        refreshHasKey([saved, done] {
            if (done)
                done(saved);
        });
    });
}

void ChallengeStore::deleteKey(std::function<void(bool)> done) {
    KeychainKey::remove(this, [this, done = std::move(done)](bool removed) {
        refreshHasKey([removed, done] {
            if (done)
                done(removed);
        });
    });
}

void ChallengeStore::refreshHasKey(std::function<void()> done) {
    // Numbers the reads so that late answers can be told apart. If read 1 answers after read 2 has
    // started, m_keyReads is 2 and the answer is dropped. done still runs for a dropped answer, or
    // a caller waiting for it would hang.
    const int read = ++m_keyReads;
    KeychainKey::exists(this, [this, read, done = std::move(done)](bool exists) {
        // An older answer must not overwrite what a later read found.
        if (read == m_keyReads)
            setHasKey(exists);
        if (done)
            done();
    });
}

double ChallengeStore::spentToday() const {
    QFile file(ledgerPath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return 0;
    const QJsonValue date = doc.object().value(QLatin1String("date"));
    // The ledger's day is compared in local time, so spending drops to 0 at local midnight even if
    // the file still holds yesterday's entry.
    const QString today = Clock::current().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!date.isString() || date.toString() != today)
        return 0;
    // The amount is expected as a JSON string; any other type becomes an empty text, which the
    // pattern refuses.
    const QJsonValue spentValue = doc.object().value(QLatin1String("spent_usd"));
    const QString spent = spentValue.isString() ? spentValue.toString() : QString();
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(spent).hasMatch())
        return 0;
    bool ok = false;
    const double value = spent.toDouble(&ok);
    // An amount like "1e999" fits the pattern but overflows a double, so it ends as 0 here.
    return ok && std::isfinite(value) ? value : 0;
}

QJsonObject ChallengeStore::request(const std::optional<QString>& adjust) const {
    QJsonArray previous;
    for (const QString& title : m_previous)
        previous.append(title);
    // The budget travels as text with two decimals, 1.5 as "1.50".
    const QJsonObject settings{
        {"use_llm", m_useLLM},
        {"daily_budget_usd", QString::asprintf("%.2f", m_dailyBudget)},
        {"ledger_path", QFileInfo(ledgerPath()).absoluteFilePath()},
    };
    // No adjustment is sent as JSON null, but no state as an empty string; both keys are present
    // in either case.
    return {
        {"profile", m_profile.dictionary()},
        {"adjust", adjust ? QJsonValue(*adjust) : QJsonValue(QJsonValue::Null)},
        {"previous", previous},
        {"state", m_state ? rawValue(*m_state) : QString()},
        {"settings", settings},
    };
}
