/*
 * Builds byte arrays that a settings decoder has to refuse, each paired with a label a test can
 * report. Some are cut, patched or extended from one properly encoded map; others are written
 * field by field through QDataStream, so that a count, length or type id disagrees with what
 * follows. all() gathers them for a test to walk through.
 */
#pragma once

#include "platform/Defaults.h"

#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QRandomGenerator>
#include <functional>
#include <utility>

// Settings files that must not decode, each as the user might find one.
namespace DamagedSettings {

inline QByteArray stream(const std::function<void(QDataStream&)>& fill) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    fill(out);
    return bytes;
}

// 50 000 lists inside one another: QDataStream's own reader overflows the stack.
inline QByteArray nestingBomb(int levels = 50000) {
    return stream([levels](QDataStream& out) {
        out << QByteArray("ORVO-DEFAULTS-1") << quint32(1) << QStringLiteral("bookX");
        // A level costs nine bytes (type id 4, null flag 1, list count 4), so 50000 levels fit in
        // about 450 kB.
        for (int i = 0; i < levels; ++i)
            out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
        out << quint32(QMetaType::Bool) << qint8(0) << true;
    });
}

inline QByteArray valid() {
    QVariantMap map;
    map.insert(QStringLiteral("alwaysOnTop"), true);
    map.insert(QStringLiteral("bookX"), 812.5);
    map.insert(QStringLiteral("challengeProfile"), QByteArray("{\"role\":\"dev\"}"));
    return Defaults::encode(map);
}

// size should be a multiple of four: the fill covers size / 4 whole words and leaves a remainder
// uninitialised. A fixed seed repeats the same bytes on each run.
inline QByteArray garbage(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

inline QList<std::pair<const char*, QByteArray>> all() {
    const QByteArray good = valid();
    return {
        {"nesting bomb", nestingBomb()},
        {"truncated", good.left(good.size() - 7)},
        {"wrong magic", QByteArray(good).replace("DEFAULTS-1", "DEFAULTS-9")},
        {"huge count", stream([](QDataStream& out) {
             // Claims 4294967280 entries and carries one.
             out << QByteArray("ORVO-DEFAULTS-1") << quint32(0xFFFFFFF0u) << QStringLiteral("a")
                 << QVariant(true);
         })},
        {"huge text list", stream([](QDataStream& out) {
             out << QByteArray("ORVO-DEFAULTS-1") << quint32(1) << QStringLiteral("a")
                 << quint32(QMetaType::QStringList) << qint8(0) << quint32(0x7FFFFFFFu);
         })},
        {"huge key", stream([](QDataStream& out) {
             // A QString is streamed as a byte count, then UTF-16 data. This count is even, as
             // real ones are, but 16 bytes follow instead of 2147483646.
             out << QByteArray("ORVO-DEFAULTS-1") << quint32(1) << quint32(0x7FFFFFFEu) << quint64(0)
                 << quint64(0);
         })},
        {"type of another program", stream([](QDataStream& out) {
             out << QByteArray("ORVO-DEFAULTS-1") << quint32(1) << QStringLiteral("a")
                 << quint32(QMetaType::User) << qint8(0) << "QPixmap" << quint32(0);
         })},
        {"trailing bytes", good + "tail"},
        {"0 bytes", QByteArray()},
        {"garbage after the magic", good.left(19) + garbage(1 << 20, 7)},
        {"50 MB of garbage", garbage(50 * 1024 * 1024, 11)},
    };
}

} // namespace DamagedSettings
