/*
 * Moves one secret between its callers and a KeyStore, as UTF-8 bytes. The short overloads look up
 * the current service and pass on to those that take one, which pick the store, start the
 * operation and reduce its outcome to a bool or an optional. Service and store override are
 * process-wide and read as an operation starts, so a later change does not redirect one already
 * under way.
 */
#include "engine/KeychainKey.h"

#include "platform/KeyStore.h"

#include <QPointer>
#include <QStringDecoder>

const QString KeychainKey::defaultService = QStringLiteral("local.zentravik.orvolane");
const QString KeychainKey::account = QStringLiteral("anthropic-api-key");

namespace {

QString& currentService() {
    static QString service = KeychainKey::defaultService;
    return service;
}

// Not owned: nothing here deletes the store, so it must outlive its use.
KeyStore*& injectedStore() {
    static KeyStore* store = nullptr;
    return store;
}

KeyStore& store() {
    return injectedStore() ? *injectedStore() : SystemKeyStore::shared();
}

// The callback, called only while the context lives.
template <typename... Args>
std::function<void(Args...)> guarded(QObject* context, std::function<void(Args...)> done) {
    // The context is checked when the answer arrives, not when the request starts; with a null
    // context done never runs.
    return [alive = QPointer<QObject>(context), done = std::move(done)](Args... args) {
        if (alive && done)
            done(args...);
    };
}

} // namespace

QString KeychainKey::service() {
    return currentService();
}

void KeychainKey::setService(const QString& service) {
    currentService() = service;
}

void KeychainKey::setStore(KeyStore* s) {
    injectedStore() = s;
}

void KeychainKey::save(const QString& key, QObject* context, std::function<void(bool)> done) {
    save(service(), key, context, std::move(done));
}

void KeychainKey::load(QObject* context, std::function<void(const std::optional<QString>&)> done) {
    load(service(), context, std::move(done));
}

void KeychainKey::remove(QObject* context, std::function<void(bool)> done) {
    remove(service(), context, std::move(done));
}

void KeychainKey::exists(QObject* context, std::function<void(bool)> done) {
    exists(service(), context, std::move(done));
}

void KeychainKey::save(const QString& service, const QString& key, QObject* context,
                       std::function<void(bool)> done) {
    store().write(service, account, key.toUtf8(),
                  [done = guarded(context, std::move(done))](KeyStore::Status status) {
                      done(status == KeyStore::Status::Ok);
                  });
}

void KeychainKey::load(const QString& service, QObject* context,
                       std::function<void(const std::optional<QString>&)> done) {
    store().read(service, account, [done = guarded(context, std::move(done))](const KeyStore::Read& read) {
        if (read.status != KeyStore::Status::Ok) {
            done(std::nullopt);
            return;
        }
        // Stateless makes a sequence cut off at the end an error instead of a state kept for more
        // input. The decoding has to come before hasError(), which reports on work already done.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(read.secret);
        done(decoder.hasError() ? std::nullopt : std::optional<QString>(text));
    });
}

void KeychainKey::remove(const QString& service, QObject* context, std::function<void(bool)> done) {
    store().remove(service, account, [done = guarded(context, std::move(done))](KeyStore::Status status) {
        // Any status but Failed counts as removed, so a missing item is a success.
        done(status != KeyStore::Status::Failed);
    });
}

void KeychainKey::exists(const QString& service, QObject* context, std::function<void(bool)> done) {
    // Goes through the full load, so an item whose bytes are not UTF-8 counts as absent.
    load(service, context,
         [done = std::move(done)](const std::optional<QString>& key) { done(key.has_value()); });
}
