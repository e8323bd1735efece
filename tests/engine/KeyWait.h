/*
 * Turns calls that answer through a callback into plain calls that return a value. Each wrapper
 * hands over a callback that fills a local optional, and answer() runs the event loop until that
 * optional is set or the time is up.
 */
#pragma once

#include "engine/ChallengeStore.h"
#include "engine/KeychainKey.h"

#include <QElapsedTimer>
#include <QTest>
#include <optional>

// The keyring answers from the event loop; these run it until the answer is
// there (at most a few seconds), for tests that only need the outcome.
namespace KeyWait {

// On a timeout the result is T{}, so false for a bool: a late answer looks the same as a refusal.
template <typename T> T answer(const std::optional<T>& slot, int limitMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!slot && clock.elapsed() < limitMs)
        QTest::qWait(1);
    return slot.value_or(T{});
}

inline bool save(const QString& key) {
    QObject context;
    std::optional<bool> saved;
    KeychainKey::save(key, &context, [&saved](bool ok) { saved = ok; });
    return answer(saved);
}

// The outer optional tells whether the callback ran, the inner one whether there was a key. A
// timeout and a missing key both come back as nullopt.
inline std::optional<QString> load() {
    QObject context;
    std::optional<std::optional<QString>> loaded;
    KeychainKey::load(&context, [&loaded](const std::optional<QString>& key) { loaded = key; });
    return answer(loaded);
}

inline bool remove() {
    QObject context;
    std::optional<bool> removed;
    KeychainKey::remove(&context, [&removed](bool ok) { removed = ok; });
    return answer(removed);
}

inline bool exists() {
    return load().has_value();
}

inline bool saveKey(ChallengeStore& store, const QString& key) {
    std::optional<bool> saved;
    store.saveKey(key, [&saved](bool ok) { saved = ok; });
    return answer(saved);
}

inline bool deleteKey(ChallengeStore& store) {
    std::optional<bool> removed;
    store.deleteKey([&removed](bool ok) { removed = ok; });
    return answer(removed);
}

inline void refresh(ChallengeStore& store) {
    std::optional<bool> done;
    store.refreshHasKey([&done] { done = true; });
    answer(done);
}

} // namespace KeyWait
