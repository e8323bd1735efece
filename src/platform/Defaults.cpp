#include "platform/Defaults.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>

namespace {

// The native INI format turns every value into text; this one stores the map
// with its types through QDataStream.
bool readTyped(QIODevice& device, QSettings::SettingsMap& map) {
    QDataStream in(&device);
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray magic;
    in >> magic;
    if (magic != "ORVO-DEFAULTS-1")
        return false;
    in >> map;
    return in.status() == QDataStream::Ok;
}

bool writeTyped(QIODevice& device, const QSettings::SettingsMap& map) {
    QDataStream out(&device);
    out.setVersion(QDataStream::Qt_6_4);
    out << QByteArray("ORVO-DEFAULTS-1") << map;
    return out.status() == QDataStream::Ok;
}

QSettings::Format typedFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("defaults"), readTyped, writeTyped, Qt::CaseSensitive);
    return format;
}

bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

Defaults& Defaults::standard() {
    static Defaults* instance = [] {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return new Defaults(dir + QStringLiteral("/Orvolane/orvo.defaults"));
    }();
    return *instance;
}

Defaults::Defaults(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(filePath, typedFormat())) {
    QDir().mkpath(QFileInfo(filePath).absolutePath());
}

Defaults::~Defaults() = default;

QString Defaults::filePath() const {
    return m_settings->fileName();
}

bool Defaults::contains(const QString& key) const {
    return m_settings->contains(key);
}

QVariant Defaults::value(const QString& key) const {
    if (!m_settings->contains(key))
        return {};
    return m_settings->value(key);
}

void Defaults::setValue(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
    emit changed(key);
}

void Defaults::remove(const QString& key) {
    if (!m_settings->contains(key))
        return;
    m_settings->remove(key);
    m_settings->sync();
    emit changed(key);
}

void Defaults::sync() {
    m_settings->sync();
}

bool Defaults::boolValue(const QString& key, bool fallback) const {
    return optionalBool(key).value_or(fallback);
}

std::optional<bool> Defaults::optionalBool(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}

std::optional<double> Defaults::number(const QString& key) const {
    const QVariant v = value(key);
    if (!isNumeric(v))
        return std::nullopt;
    return v.toDouble();
}

std::optional<qint64> Defaults::integer(const QString& key) const {
    const QVariant v = value(key);
    if (!isNumeric(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::abs(d) > 9.0e18)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return v.toLongLong();
}

std::optional<QString> Defaults::text(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QByteArray> Defaults::data(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return std::nullopt;
}
