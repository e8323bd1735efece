#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// One section of an engine answer.
struct EngineSection {
    QString kind;
    QString label;
    QString text;
    friend bool operator==(const EngineSection&, const EngineSection&) = default;
};

// One source an answer cites.
struct EngineSource {
    QString id;
    QString author;
    QString year;
    QString title;
    QString url;
    QString access;
    friend bool operator==(const EngineSource&, const EngineSource&) = default;
};

// The answer to one question. Every text is empty, and every list empty,
// where the engine gave none.
struct EngineReply {
    QString disposition;
    QString mode;
    QString version;
    QList<EngineSection> sections;
    QList<EngineSource> sources;
    friend bool operator==(const EngineReply&, const EngineReply&) = default;
};

size_t qHash(const EngineSection& s, size_t seed = 0);
size_t qHash(const EngineSource& s, size_t seed = 0);
size_t qHash(const EngineReply& r, size_t seed = 0);

// Why a request did not give an answer. The description is the Polish text
// the user sees.
class EngineError {
public:
    enum class Kind {
        Missing, // a part of the installation is missing
        Failed,  // the engine failed or answered with something unusable
        Timeout, // the child was stopped at its limit
        Encoding // the request itself could not be written as JSON
    };

    static EngineError missing(const QString& part) { return {Kind::Missing, part, 0}; }
    static EngineError failed(const QString& message) { return {Kind::Failed, message, 0}; }
    static EngineError timeout(int seconds) { return {Kind::Timeout, {}, seconds}; }
    static EngineError encoding(const QString& message) { return {Kind::Encoding, message, 0}; }

    Kind kind() const { return m_kind; }
    // The missing part, or the failure text.
    const QString& payload() const { return m_payload; }
    int seconds() const { return m_seconds; }
    QString description() const;

    friend bool operator==(const EngineError&, const EngineError&) = default;

private:
    EngineError(Kind kind, QString payload, int seconds)
        : m_kind(kind)
        , m_payload(std::move(payload))
        , m_seconds(seconds) {}

    Kind m_kind;
    QString m_payload;
    int m_seconds;
};

// A value or the error that took its place.
template <typename T> class EngineResult {
public:
    EngineResult(T value)
        : m_value(std::move(value)) {}
    EngineResult(EngineError error)
        : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    // On a value: an empty failure, so that reading it is never undefined.
    const EngineError& error() const {
        static const EngineError none = EngineError::failed(QString());
        return m_error ? *m_error : none;
    }

private:
    std::optional<T> m_value;
    std::optional<EngineError> m_error;
};
