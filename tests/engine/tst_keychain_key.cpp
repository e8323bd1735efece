#include "TestSupport.h"
#include "engine/ChallengeStore.h"
#include "engine/KeychainKey.h"
#include "platform/Defaults.h"
#include "platform/KeyStore.h"

#include <QTemporaryDir>
#include <QTest>

// KeychainKey and the store's key operations over the in-memory keyring.
class TestKeychainKey : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    void init() {
        m_keys = std::make_unique<MemoryKeyStore>();
        KeychainKey::setStore(m_keys.get());
        KeychainKey::setService(KeychainKey::defaultService);
    }
    void cleanup() { KeychainKey::setStore(nullptr); }

    void itemNames() {
        QCOMPARE(KeychainKey::service(), QStringLiteral("local.zentravik.orvolane"));
        QCOMPARE(KeychainKey::account, QStringLiteral("anthropic-api-key"));
        QVERIFY(KeychainKey::save(QStringLiteral("k")));
        QCOMPARE(m_keys->read("local.zentravik.orvolane", "anthropic-api-key").secret, QByteArray("k"));
    }

    void deleteOnEmptyAndSaveTwice() {
        QVERIFY(KeychainKey::remove());
        QVERIFY(!KeychainKey::exists());
        QVERIFY(!KeychainKey::load());
        QVERIFY(KeychainKey::save(QStringLiteral(" first ")));
        QVERIFY(KeychainKey::save(QStringLiteral("second")));
        QCOMPARE(m_keys->count(), 1);
        QCOMPARE(KeychainKey::load(), std::optional<QString>("second"));
        QVERIFY(KeychainKey::remove());
        QCOMPARE(m_keys->count(), 0);
    }

    void blanksAreKeptHere() {
        QVERIFY(KeychainKey::save(QStringLiteral(" key\n")));
        QCOMPARE(KeychainKey::load(), std::optional<QString>(" key\n"));
    }

    void serviceIsolatesItems() {
        QVERIFY(KeychainKey::save(QStringLiteral("main")));
        KeychainKey::setService(KeychainKey::defaultService + QStringLiteral(".selftest"));
        QVERIFY(!KeychainKey::exists());
        QVERIFY(KeychainKey::save(QStringLiteral("test")));
        QVERIFY(KeychainKey::remove());
        KeychainKey::setService(KeychainKey::defaultService);
        QCOMPARE(KeychainKey::load(), std::optional<QString>("main"));
    }

    void notUtf8ReadsAsNone() {
        m_keys->plant(KeychainKey::service(), KeychainKey::account, QByteArray("\xff\xfe\x80", 3));
        QVERIFY(!KeychainKey::exists());
        QVERIFY(KeychainKey::save(QStringLiteral("fresh")));
        QCOMPARE(KeychainKey::load(), std::optional<QString>("fresh"));
    }

    void refusedKeyringKeepsOldKeyAndReportsFailure() {
        QVERIFY(KeychainKey::save(QStringLiteral("old")));
        m_keys->setRefusing(true);
        QVERIFY(!KeychainKey::save(QStringLiteral("new")));
        QVERIFY(!KeychainKey::remove());
        m_keys->setRefusing(false);
        QCOMPARE(KeychainKey::load(), std::optional<QString>("old"));
    }

    void storeKeyOperations_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("stored"); // "-" for nothing
        QTest::newRow("blanks only") << QStringLiteral("  \t ") << false << QStringLiteral("-");
        QTest::newRow("line breaks only") << QStringLiteral("\n\n") << false << QStringLiteral("-");
        QTest::newRow("trimmed") << QStringLiteral(" sk-ant-1\n") << true << QStringLiteral("sk-ant-1");
    }

    void storeKeyOperations() {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        Defaults defaults(dir.filePath("d"));
        ChallengeStore store(defaults);
        QVERIFY(!store.hasKey());
        QCOMPARE(store.saveKey(typed), saved);
        QCOMPARE(KeychainKey::load().value_or("-"), stored);
        QCOMPARE(store.hasKey(), saved);
        QVERIFY(store.deleteKey());
        QVERIFY(!store.hasKey());
    }

    void storeReportsRefusals() {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath("d"));
        QVERIFY(KeychainKey::save(QStringLiteral("old")));
        ChallengeStore store(defaults);
        QVERIFY(store.hasKey());
        m_keys->setRefusing(true);
        QVERIFY(!store.saveKey(QStringLiteral("new")));
        QVERIFY(!store.deleteKey());
        // The keyring answers nothing while it refuses, so the key cannot be shown as there.
        QVERIFY(!store.hasKey());
        m_keys->setRefusing(false);
        QVERIFY(KeychainKey::exists());
        QVERIFY(store.deleteKey());
        QVERIFY(!KeychainKey::exists());
    }

private:
    std::unique_ptr<MemoryKeyStore> m_keys;
};

QTEST_GUILESS_MAIN(TestKeychainKey)
#include "tst_keychain_key.moc"
