#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <array>

// The reading subsystem's user defaults, with their types and defaults.
struct ReadingSetting {
    QString key;
    QMetaType::Type type;
    QVariant fallback;
};

namespace ReadingSettings {
// Whether a session plays music (Boolean, false).
inline const ReadingSetting music{QStringLiteral("readingMusic"), QMetaType::Bool, false};
// The file name of the track to start from (text, empty: none chosen).
inline const ReadingSetting track{QStringLiteral("readingTrack"), QMetaType::QString, QString()};

inline std::array<const ReadingSetting*, 2> all() {
    return {&music, &track};
}
} // namespace ReadingSettings
