#pragma once

#include <QString>
#include <functional>
#include <optional>

class KeyStore;
class QObject;

// The one keyring item that holds the Anthropic API key. Nothing else touches
// it, and the key is never written to a file, the defaults or any output.
// Used on the main thread only. Every operation answers later through its
// callback, from the event loop, and only while the context object lives.
class KeychainKey {
public:
    KeychainKey() = delete;

    static const QString defaultService; // "local.zentravik.orvolane"
    static const QString account;        // "anthropic-api-key"

    // Every call uses the service set at the moment of the call.
    static QString service();
    static void setService(const QString& service);

    // Stores the key exactly as given, replacing the old one only once the
    // new one is stored; false when the keyring refused it.
    static void save(const QString& key, QObject* context, std::function<void(bool saved)> done);
    // The stored key, or nothing when there is none or it is not UTF-8 text.
    static void load(QObject* context, std::function<void(const std::optional<QString>& key)> done);
    // True when the item was removed or there was none; false when the keyring refused.
    static void remove(QObject* context, std::function<void(bool removed)> done);
    static void exists(QObject* context, std::function<void(bool exists)> done);

    // The same under a service named by the caller, for a test item that
    // must never change the process's service while the keyring is awaited.
    static void save(const QString& service, const QString& key, QObject* context,
                     std::function<void(bool saved)> done);
    static void load(const QString& service, QObject* context,
                     std::function<void(const std::optional<QString>& key)> done);
    static void remove(const QString& service, QObject* context, std::function<void(bool removed)> done);
    static void exists(const QString& service, QObject* context, std::function<void(bool exists)> done);

    // Tests hand in their own store; nullptr restores the system keyring.
    static void setStore(KeyStore* store);
};
