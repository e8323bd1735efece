/*
 * Turns the reading library into JSON bytes and back. encode() walks the three lists and hands
 * each record to its writer; decode() runs the matching readers and yields a store only when every
 * record is accepted, so a caller never gets a half-read library. Failure is kept as a state, in
 * one writer for the whole file and in one reader per record, and is asked for once at the end
 * instead of after each field.
 */
#include "reading/ReadingRecords.h"

#include "platform/JsonFile.h"
#include "platform/JsonObjectReader.h"

#include <QJsonArray>
#include <QJsonObject>

QString rawValue(ReadingGoal goal) {
    return goal == ReadingGoal::time ? QStringLiteral("time") : QStringLiteral("pages");
}

// Only writeFailed carries text of its own, so it leaves the switch and falls through to
// systemText; the other kinds have fixed sentences.
QString ReadingLibraryError::description() const {
    switch (kind) {
    case Kind::emptyTitle:
        return QStringLiteral("Wpisz tytuł książki.");
    case Kind::unreadable:
        return QStringLiteral(
            "Nie udało się odczytać biblioteki książek. Sprawdź plik reading.json w danych aplikacji.");
    case Kind::writeFailed:
        break;
    }
    return systemText;
}

QString ReadingTitle::trimmed(const QString& text) {
    // QString::trimmed() covers Unicode white space and every line break.
    return text.trimmed();
}

namespace {

using L = QLatin1StringView;

// A QJsonValue made from a qint64 keeps the whole number, where a double would lose units above
// 2^53.
void integerField(Json::Writer& w, L key, qint64 n) {
    w.field(key, QJsonValue(n));
}

// Keys go out in alphabetical order, here, in the other two writers and in encode(); a new field
// belongs at its place in that order. An absent optional gets no key at all.
void writeBook(Json::Writer& w, const ReadingBook& b) {
    w.beginObject();
    if (b.author)
        w.field(L("author"), *b.author);
    integerField(w, L("currentPage"), b.currentPage);
    if (b.finishedAt)
        w.field(L("finishedAt"), *b.finishedAt);
    if (b.started)
        w.field(L("started"), *b.started);
    w.field(L("title"), b.title);
    integerField(w, L("totalPages"), b.totalPages);
    w.field(L("updated"), b.updated);
    w.endObject();
}

void writeSession(Json::Writer& w, const ReadingSession& s) {
    w.beginObject();
    w.field(L("book"), s.book);
    w.field(L("date"), s.date);
    integerField(w, L("endPage"), s.endPage);
    w.field(L("id"), s.id);
    if (s.note)
        w.field(L("note"), *s.note);
    w.field(L("seconds"), s.seconds);
    integerField(w, L("startPage"), s.startPage);
    if (s.voiceNote)
        w.field(L("voiceNote"), *s.voiceNote);
    w.endObject();
}

void writeThought(Json::Writer& w, const ReadingThought& t) {
    w.beginObject();
    w.field(L("book"), t.book);
    w.field(L("date"), t.date);
    w.field(L("id"), t.id);
    if (t.page)
        integerField(w, L("page"), *t.page);
    if (t.sessionId)
        w.field(L("sessionId"), *t.sessionId);
    if (t.text)
        w.field(L("text"), *t.text);
    if (t.voiceNote)
        w.field(L("voiceNote"), *t.voiceNote);
    w.endObject();
}

// An empty list still writes its key with an empty array. decode() depends on that for books and
// sessions, since it refuses a missing key.
template <typename T, typename Write>
void writeList(Json::Writer& w, L key, const QVector<T>& list, Write write) {
    w.key(key);
    w.beginArray();
    for (const T& item : list)
        write(w, item);
    w.endArray();
}

// All fields are read before ok() is asked, so one bad field discards the whole book.
std::optional<ReadingBook> readBook(const QJsonValue& v) {
    JsonObjectReader r(v);
    ReadingBook b;
    b.title = r.text(L("title"));
    b.totalPages = r.integer(L("totalPages"));
    b.currentPage = r.integer(L("currentPage"));
    b.updated = r.date(L("updated"));
    b.author = r.optionalText(L("author"));
    b.started = r.optionalDate(L("started"));
    b.finishedAt = r.optionalDate(L("finishedAt"));
    return r.ok() ? std::optional(b) : std::nullopt;
}

std::optional<ReadingSession> readSession(const QJsonValue& v) {
    JsonObjectReader r(v);
    ReadingSession s;
    // Replaces the random id that a new ReadingSession starts with; thoughts refer to the session
    // by the stored one.
    s.id = r.uuid(L("id"));
    s.date = r.date(L("date"));
    s.book = r.text(L("book"));
    s.seconds = r.number(L("seconds"));
    s.startPage = r.integer(L("startPage"));
    s.endPage = r.integer(L("endPage"));
    s.note = r.optionalText(L("note"));
    s.voiceNote = r.optionalText(L("voiceNote"));
    return r.ok() ? std::optional(s) : std::nullopt;
}

std::optional<ReadingThought> readThought(const QJsonValue& v) {
    JsonObjectReader r(v);
    ReadingThought t;
    t.id = r.uuid(L("id"));
    t.date = r.date(L("date"));
    t.book = r.text(L("book"));
    t.text = r.optionalText(L("text"));
    t.voiceNote = r.optionalText(L("voiceNote"));
    t.page = r.optionalInteger(L("page"));
    t.sessionId = r.optionalUuid(L("sessionId"));
    return r.ok() ? std::optional(t) : std::nullopt;
}

// Stops at the first bad record and leaves the earlier ones in out: with three items and a bad
// second one, out holds one record and the result is false. The caller must then drop out. An
// empty array succeeds.
template <typename T, typename Read> bool readList(const QJsonValue& v, QVector<T>& out, Read read) {
    if (!v.isArray())
        return false;
    const QJsonArray array = v.toArray();
    out.reserve(array.size());
    for (const QJsonValue& item : array) {
        auto record = read(item);
        if (!record)
            return false;
        out.append(std::move(*record));
    }
    return true;
}

} // namespace

std::optional<QByteArray> ReadingStore::encode() const {
    Json::Writer w;
    // Sized by record count: 10 books, 100 sessions and 20 thoughts ask for 2600 + 28000 + 6400 +
    // 64 = 37064 bytes.
    w.reserve(qsizetype(books.size()) * 260 + qsizetype(sessions.size()) * 280 +
              qsizetype(thoughts.size()) * 320 + 64);
    w.beginObject();
    writeList(w, L("books"), books, writeBook);
    writeList(w, L("sessions"), sessions, writeSession);
    writeList(w, L("thoughts"), thoughts, writeThought);
    w.endObject();
    if (!w.ok())
        return std::nullopt;
    return w.bytes();
}

std::optional<ReadingStore> ReadingStore::decode(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    ReadingStore store;
    if (!readList(o.value(L("sessions")), store.sessions, readSession) ||
        !readList(o.value(L("books")), store.books, readBook))
        return std::nullopt;
    const QJsonValue thoughts = o.value(L("thoughts"));
    // A missing key reads as undefined and an explicit null as null; both leave the list empty.
    // Any other value must be a readable array, so an object here fails the whole file.
    if (!thoughts.isUndefined() && !thoughts.isNull() && !readList(thoughts, store.thoughts, readThought))
        return std::nullopt;
    return store;
}
