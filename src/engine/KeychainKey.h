#pragma once

#include <QString>
#include <optional>

class KeyStore;

// The one keyring item that holds the Anthropic API key. Nothing else touches
// it, and the key is never written to a file, the defaults or any output.
// Used on the main thread only.
class KeychainKey {
public:
    KeychainKey() = delete;

    static const QString defaultService; // "local.zentravik.orvolane"
    static const QString account;        // "anthropic-api-key"

    // Every call uses the service set at that moment.
    static QString service();
    static void setService(const QString& service);

    // Stores the key exactly as given, replacing the old one only once the
    // new one is stored; false when the keyring refused it.
    static bool save(const QString& key);
    // The stored key, or nothing when there is none or it is not UTF-8 text.
    static std::optional<QString> load();
    // True when the item was removed or there was none; false when the keyring refused.
    static bool remove();
    static bool exists() { return load().has_value(); }

    // Tests hand in their own store; nullptr restores the system keyring.
    static void setStore(KeyStore* store);
};
