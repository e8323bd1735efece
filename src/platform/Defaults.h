#pragma once

#include "platform/StoreFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// The user defaults: small settings kept across launches. Values keep their
// types (a Boolean stays a Boolean, data stays data), so rules such as "a
// Boolean when it holds one, else the default" can be read as written.
//
// The file is read once, at creation, and written whole after every change
// through StoreFile: a file that does not decode gives empty defaults and is
// moved aside before the first write; a failed write keeps the change for
// the next one and is reported.
class Defaults : public QObject {
    Q_OBJECT
public:
    // The user's own defaults, shared by the whole process.
    static Defaults& standard();

    // A defaults file at an explicit path (tests, self-tests).
    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    // Read-only: never writes, cleans or moves anything.
    Defaults(const QString& filePath, StoreFile::Access access, QObject* parent = nullptr);
    ~Defaults() override;

    QString filePath() const;
    StoreFile::LoadStatus loadStatus() const { return m_file.status(); }
    QString damagedCopy() const { return m_file.damagedCopy(); }

    bool contains(const QString& key) const;
    // The stored value, or an invalid QVariant when the key is absent.
    QVariant value(const QString& key) const;
    // A value of a type the file cannot hold (see storable) is refused.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes a change that an earlier write could not store.
    void sync();

    // Typed reads: the stored value when it has that type, else the fallback.
    bool boolValue(const QString& key, bool fallback) const;
    std::optional<bool> optionalBool(const QString& key) const;
    // Finite numbers of any stored numeric type; a text, a Boolean, NaN or an
    // infinity is no number.
    std::optional<double> number(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<QString> text(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;

    // The file's layout: "ORVO-DEFAULTS-1" and the map in QDataStream's
    // Qt 6.4 form. Decoding is bounded in size and depth and never trusts a
    // count; it fails on anything else.
    static constexpr qint64 maxFileBytes = 32 * 1024 * 1024;
    static constexpr int maxDepth = 32;
    static std::optional<QVariantMap> decode(const QByteArray& bytes);
    static QByteArray encode(const QVariantMap& values);
    // Plain values, texts, data, dates, points and rectangles, and lists and
    // maps of them up to maxDepth levels.
    static bool storable(const QVariant& value);

signals:
    void changed(const QString& key);

private:
    void persist();

    StoreFile m_file;
    QVariantMap m_values;
    bool m_unsaved = false;
};
