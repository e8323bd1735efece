#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

// The user defaults: small settings kept across launches. Values keep their
// types (a Boolean stays a Boolean, data stays data), so rules such as "a
// Boolean when it holds one, else the default" can be read as written.
class Defaults : public QObject {
    Q_OBJECT
public:
    // The user's own defaults, shared by the whole process.
    static Defaults& standard();

    // A defaults file at an explicit path (tests, self-tests).
    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    ~Defaults() override;

    QString filePath() const;

    bool contains(const QString& key) const;
    // The stored value, or an invalid QVariant when the key is absent.
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void sync();

    // Typed reads: the stored value when it has that type, else the fallback.
    bool boolValue(const QString& key, bool fallback) const;
    std::optional<bool> optionalBool(const QString& key) const;
    // Numbers of any stored numeric type; a text or Boolean is no number.
    std::optional<double> number(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<QString> text(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;

signals:
    void changed(const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
};
