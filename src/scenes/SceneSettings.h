#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <array>

// The opening's and the scene's user defaults: name, type and the value read
// when the key is absent or holds another type.
namespace SceneSettings {

struct Key {
    const char* name;
    QMetaType::Type type;
    QVariant fallback;
};

// Every answer to the two deva questions, oldest first (PollLog).
inline const Key pollLog{"devaPollLog", QMetaType::QStringList, QStringList()};

inline const std::array<const Key*, 1> all{&pollLog};

inline QString name(const Key& key) {
    return QString::fromLatin1(key.name);
}

} // namespace SceneSettings
