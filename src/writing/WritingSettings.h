#pragma once

#include <QString>
#include <QVariant>
#include <array>

// The writing subsystem's user defaults: name, type and the value read when
// the key is absent or holds another type.
namespace WritingSettings {

struct Key {
    const char* name;
    QMetaType::Type type;
    QVariant fallback;
};

// Play music during a session.
inline const Key music{"writingMusic", QMetaType::Bool, false};
// The file name of the track to start from; empty for the first.
inline const Key track{"writingTrack", QMetaType::QString, QString()};

inline const std::array<const Key*, 2> all{&music, &track};

inline QString name(const Key& key) {
    return QString::fromLatin1(key.name);
}

} // namespace WritingSettings
