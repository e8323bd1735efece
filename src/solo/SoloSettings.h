#pragma once

#include <QString>
#include <QVariant>
#include <array>

// The solo timer's user defaults: name, type and the value read when the key
// is absent or holds another type.
namespace SoloSettings {

struct Key {
    const char* name;
    QMetaType::Type type;
    QVariant fallback;
};

// The records per task: compact JSON text as data; none reads as no records.
inline const Key history{"soloHistory", QMetaType::QByteArray, QByteArray()};
// The records of the scripted opening test, apart from the user's own.
inline const Key selftestHistory{"soloHistorySelftest", QMetaType::QByteArray, QByteArray()};
// A wave track plays during the task.
inline const Key music{"soloMusic", QMetaType::Bool, true};

inline const std::array<const Key*, 3> all{&history, &selftestHistory, &music};

inline QString name(const Key& key) {
    return QString::fromLatin1(key.name);
}

} // namespace SoloSettings
