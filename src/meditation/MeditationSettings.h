#pragma once

#include <QString>
#include <QVariant>
#include <array>

// The meditation's user defaults: name, type and the value read when the key
// is absent or holds another type. The model writes each one the moment it
// changes.
namespace MeditationSettings {

struct Key {
    const char* name;
    QMetaType::Type type;
    QVariant fallback;
};

// Planned minutes; any whole number is kept, below 1 counts as 1.
inline const Key minutes{"medMinutes", QMetaType::Int, 10};
// The music track's file name; empty for silence.
inline const Key sound{"medSound", QMetaType::QString, QStringLiteral("binatural-miks-binauralny.m4a")};
// The breathing pattern's id; an unknown id breathes freely.
inline const Key breath{"medBreath", QMetaType::QString, QStringLiteral("even")};
// Minutes between interval bells; 0 (or less) rings none.
inline const Key interval{"medInterval", QMetaType::Int, 0};
inline const Key hideClock{"medHideClock", QMetaType::Bool, false};

inline const std::array<const Key*, 5> all{&minutes, &sound, &breath, &interval, &hideClock};

inline QString name(const Key& key) {
    return QString::fromLatin1(key.name);
}

} // namespace MeditationSettings
