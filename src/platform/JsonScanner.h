#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVector>
#include <optional>

namespace Json {

// Reads a store's file straight from its bytes, as this program writes it: a
// long file loads in a fraction of the time QJsonDocument and QJsonObject
// take. Every read gives up (false) on whatever it does not know for certain
// to be valid and mean the same (escapes it does not read, a value of another
// type, anything past the array); the store then leaves the file to the
// strict reader, so the rules stay the same for every file.
class Scanner {
public:
    explicit Scanner(const QByteArray& bytes)
        : m_p(bytes.constData())
        , m_end(bytes.constData() + bytes.size()) {}

    // An array of objects and nothing after it. member(record, key) reads the
    // value of one key (an unknown key gives false) and returns the key's bit
    // in required, or 0 for an optional key; every bit of required must be
    // seen in each object. A key given twice keeps its last value, as in
    // QJsonObject. Each record starts as a copy of blank: a record's own
    // default may cost (a new random id).
    template <typename Record, typename Member>
    std::optional<QVector<Record>> objects(const Record& blank, unsigned required, Member member);

    bool text(QString& out);
    // Absent stays absent; null is absent too.
    bool optionalText(std::optional<QString>& out);
    bool number(double& out);
    // A whole number that a count can hold, as QJsonValue reads it.
    bool count(qint64& out);
    bool boolean(bool& out);
    bool uuid(QUuid& out);
    bool optionalUuid(std::optional<QUuid>& out);
    bool date(QDateTime& out);

private:
    void space();
    bool take(char c);
    bool word(const char* w, qsizetype n);
    // The raw bytes of a string; escaped is set when it has escapes (then
    // only text() reads it).
    bool rawString(QByteArrayView& raw, bool& escaped);
    bool unescapedString(QByteArrayView& raw);

    const char* m_p;
    const char* m_end;
};

// What a member reader returns: the key's bit when its value was read, or
// nothing; an optional key has no bit.
inline std::optional<unsigned> readKey(bool ok, unsigned bit = 0) {
    return ok ? std::optional<unsigned>(bit) : std::nullopt;
}

template <typename Record, typename Member>
std::optional<QVector<Record>> Scanner::objects(const Record& blank, unsigned required, Member member) {
    QVector<Record> out;
    if (!take('['))
        return std::nullopt;
    if (!take(']')) {
        do {
            Record r = blank;
            if (!take('{'))
                return std::nullopt;
            unsigned seen = 0;
            if (!take('}')) {
                do {
                    QByteArrayView key;
                    if (!unescapedString(key) || !take(':'))
                        return std::nullopt;
                    const std::optional<unsigned> bit = member(r, key);
                    if (!bit)
                        return std::nullopt;
                    seen |= *bit;
                } while (take(','));
                if (!take('}'))
                    return std::nullopt;
            }
            if (seen != required)
                return std::nullopt;
            out.push_back(std::move(r));
        } while (take(','));
        if (!take(']'))
            return std::nullopt;
    }
    space();
    if (m_p != m_end)
        return std::nullopt;
    return out;
}

} // namespace Json
