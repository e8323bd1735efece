#include "engine/KeychainKey.h"

#include "platform/KeyStore.h"

#include <QStringDecoder>

const QString KeychainKey::defaultService = QStringLiteral("local.zentravik.orvolane");
const QString KeychainKey::account = QStringLiteral("anthropic-api-key");

namespace {

QString& currentService() {
    static QString service = KeychainKey::defaultService;
    return service;
}

KeyStore*& injectedStore() {
    static KeyStore* store = nullptr;
    return store;
}

KeyStore& store() {
    return injectedStore() ? *injectedStore() : SystemKeyStore::shared();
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

bool KeychainKey::save(const QString& key) {
    return store().write(service(), account, key.toUtf8()) == KeyStore::Status::Ok;
}

std::optional<QString> KeychainKey::load() {
    const KeyStore::Read read = store().read(service(), account);
    if (read.status != KeyStore::Status::Ok)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(read.secret);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool KeychainKey::remove() {
    return store().remove(service(), account) != KeyStore::Status::Failed;
}
