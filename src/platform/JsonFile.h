#pragma once

#include "platform/StoreFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>
#include <string>
#include <vector>

// JSON as ORVO stores it: sorted keys, two blanks of indentation, " : "
// between key and value, "\/" for a slash, ISO-8601 UTC dates with whole
// seconds, upper-case UUIDs.
namespace Json {

// Pretty text of a value in the stored layout. Fails (nothing) when a number
// is not finite, which JSON cannot hold.
std::optional<QByteArray> write(const QJsonValue& value);
// Compact text with sorted keys (data kept inside the user defaults).
std::optional<QByteArray> writeCompact(const QJsonValue& value);

// Strict parse of a whole document (an array or an object): any syntax
// error, invalid UTF-8 or trailing text fails.
std::optional<QJsonValue> parse(const QByteArray& data);

// "2026-12-17T09:41:07Z"; sub-second parts are dropped.
QString dateText(const QDateTime& when);
// Reads exactly that form (UTC, whole seconds, trailing Z); anything else fails.
std::optional<QDateTime> parseDate(QStringView text);
std::optional<QDateTime> parseDate(QByteArrayView text);

// The canonical 36-character form in upper case.
QString uuidText(const QUuid& id);
// Reads the 8-4-4-4-12 form in either case, without braces.
std::optional<QUuid> parseUuid(QStringView text);
std::optional<QUuid> parseUuid(QByteArrayView text);

// Streams the stored layout straight into bytes, for stores whose files grow
// large: no intermediate QJsonObject. Callers emit object keys in sorted order.
class Writer {
public:
    explicit Writer(bool pretty = true)
        : m_pretty(pretty) {}
    void reserve(qsizetype bytes) { m_out.reserve(bytes); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void key(QLatin1StringView name);
    // A key of any text, escaped as a string is (a map's own keys).
    void key(const QString& name);
    void value(const QString& text);
    void value(double number);
    void value(bool flag);
    void value(const QDateTime& when);
    void value(const QUuid& id);
    void value(const QJsonValue& any);
    template <typename T> void field(QLatin1StringView name, const T& v) {
        key(name);
        value(v);
    }
    // False once a value could not be written (a number that is not finite).
    bool ok() const { return m_ok; }
    QByteArray bytes() const { return QByteArray(m_out.data(), qsizetype(m_out.size())); }

private:
    void open(char c);
    void close(char c);
    void beforeValue();

    std::string m_out;
    bool m_pretty;
    bool m_ok = true;
    bool m_afterKey = false;
    // Per open level: whether it has an item yet.
    std::vector<bool> m_hasItem;
};

// Writes the bytes as a store writes its file (see StoreFile): atomically,
// private to the user, kept for a later attempt and reported when it fails.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
// The same, with the system's text of a failure; nothing on success.
std::optional<QString> writeFileReportingError(const QString& path, const QByteArray& bytes);

} // namespace Json

// One JSON file of a store. The store reads it once at creation; when the file
// existed but could not be read or did not decode, the first write moves it
// aside to "<name>.damaged-<UTC stamp>" instead of replacing it, so a damaged
// file never erases what it held. The rest of the rules (leftovers of
// interrupted writes, private files, failed writes kept and reported, the
// read-only open of the render modes) are StoreFile's.
class JsonStoreFile {
public:
    using LoadStatus = StoreFile::LoadStatus;
    using Access = StoreFile::Access;

    explicit JsonStoreFile(QString path, Access access = Access::ReadWrite);

    const QString& path() const { return m_file.path(); }
    LoadStatus status() const { return m_file.status(); }
    bool readOnly() const { return m_file.access() == Access::ReadOnly; }

    // Reads the file and parses it strictly. Missing and unreadable files and
    // syntax errors give nothing and set the status.
    std::optional<QJsonValue> load();
    // Only reads it, for a store that reads its own layout faster; a missing
    // or unreadable file gives nothing and sets the status.
    std::optional<QByteArray> loadBytes() { return m_file.load(); }
    // The store found the JSON valid but its content wrong.
    void markUndecodable() { m_file.markUndecodable(); }
    // The store decoded the content.
    void markLoaded() { m_file.markLoaded(); }

    // Writes atomically; a damaged original is first moved aside once. False
    // when the content is not on disk: not encodable, read-only, or the write
    // failed (then it is kept for the next attempt).
    bool write(const QJsonValue& value);
    bool writeBytes(const QByteArray& bytes) { return m_file.write(bytes); }

    // Where the damaged original went, if it was moved.
    QString damagedCopy() const { return m_file.damagedCopy(); }

    // Clock for the damaged file's stamp; tests fix it.
    void setStampTime(const QDateTime& when) { m_file.setStampTime(when); }

private:
    StoreFile m_file;
};
