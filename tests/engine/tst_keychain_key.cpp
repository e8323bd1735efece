#include "KeyWait.h"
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
        QVERIFY(KeyWait::save(QStringLiteral("k")));
        QCOMPARE(m_keys->stored("local.zentravik.orvolane", "anthropic-api-key"), QByteArray("k"));
    }

    void deleteOnEmptyAndSaveTwice() {
        QVERIFY(KeyWait::remove());
        QVERIFY(!KeyWait::exists());
        QVERIFY(!KeyWait::load());
        QVERIFY(KeyWait::save(QStringLiteral(" first ")));
        QVERIFY(KeyWait::save(QStringLiteral("second")));
        QCOMPARE(m_keys->count(), 1);
        QCOMPARE(KeyWait::load(), std::optional<QString>("second"));
        QVERIFY(KeyWait::remove());
        QCOMPARE(m_keys->count(), 0);
    }

    void blanksAreKeptHere() {
        QVERIFY(KeyWait::save(QStringLiteral(" key\n")));
        QCOMPARE(KeyWait::load(), std::optional<QString>(" key\n"));
    }

    void serviceIsolatesItems() {
        QVERIFY(KeyWait::save(QStringLiteral("main")));
        KeychainKey::setService(KeychainKey::defaultService + QStringLiteral(".selftest"));
        QVERIFY(!KeyWait::exists());
        QVERIFY(KeyWait::save(QStringLiteral("test")));
        QVERIFY(KeyWait::remove());
        KeychainKey::setService(KeychainKey::defaultService);
        QCOMPARE(KeyWait::load(), std::optional<QString>("main"));
    }

    // A named service's calls leave the process's service alone while they are
    // awaited: the ordinary item, read and written meanwhile, is never touched.
    void namedServiceLeavesTheOrdinaryItemAlone() {
        const QString test = KeychainKey::defaultService + QStringLiteral(".selftest");
        QVERIFY(KeyWait::save(QStringLiteral("main")));
        m_keys->setDelay(std::chrono::milliseconds(50));
        QObject context;
        std::optional<bool> saved, existedBefore, removed, existsAfter;
        std::optional<std::optional<QString>> loaded, ordinary;
        KeychainKey::exists(test, &context, [&](bool e) { existedBefore = e; });
        KeychainKey::save(test, QStringLiteral("demo-probka-bez-sensux"), &context, [&](bool ok) {
            saved = ok;
            KeychainKey::load(test, &context, [&](const std::optional<QString>& key) {
                loaded = key;
                KeychainKey::remove(test, &context, [&](bool ok) {
                    removed = ok;
                    KeychainKey::exists(test, &context, [&](bool e) { existsAfter = e; });
                });
            });
        });
        // An ordinary call while the test item is awaited.
        KeychainKey::load(&context, [&](const std::optional<QString>& key) { ordinary = key; });
        QCOMPARE(KeychainKey::service(), KeychainKey::defaultService);
        QCOMPARE(m_keys->pending(), 3);
        QTRY_VERIFY(existsAfter.has_value());
        QCOMPARE(existedBefore, std::optional<bool>(false));
        QCOMPARE(saved, std::optional<bool>(true));
        QCOMPARE(loaded, std::optional<std::optional<QString>>(QStringLiteral("demo-probka-bez-sensux")));
        QCOMPARE(removed, std::optional<bool>(true));
        QCOMPARE(existsAfter, std::optional<bool>(false));
        QCOMPARE(ordinary, std::optional<std::optional<QString>>(QStringLiteral("main")));
        QCOMPARE(KeychainKey::service(), KeychainKey::defaultService);
        QCOMPARE(m_keys->count(), 1);
        QCOMPARE(m_keys->stored(KeychainKey::defaultService, KeychainKey::account), QByteArray("main"));
        // A refusing keyring answers the named calls as it answers the ordinary ones.
        m_keys->setRefusing(true);
        std::optional<bool> refused;
        KeychainKey::save(test, QStringLiteral("x"), &context, [&](bool ok) { refused = ok; });
        QTRY_VERIFY(refused.has_value());
        QVERIFY(!*refused);
        QVERIFY(!m_keys->stored(test, KeychainKey::account));
    }

    void notUtf8ReadsAsNone() {
        m_keys->plant(KeychainKey::service(), KeychainKey::account, QByteArray("\xff\xfe\x80", 3));
        QVERIFY(!KeyWait::exists());
        QVERIFY(KeyWait::save(QStringLiteral("fresh")));
        QCOMPARE(KeyWait::load(), std::optional<QString>("fresh"));
    }

    void refusedKeyringKeepsOldKeyAndReportsFailure() {
        QVERIFY(KeyWait::save(QStringLiteral("old")));
        m_keys->setRefusing(true);
        QVERIFY(!KeyWait::save(QStringLiteral("new")));
        QVERIFY(!KeyWait::remove());
        m_keys->setRefusing(false);
        QCOMPARE(KeyWait::load(), std::optional<QString>("old"));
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
        QCOMPARE(KeyWait::saveKey(store, typed), saved);
        QCOMPARE(KeyWait::load().value_or("-"), stored);
        QCOMPARE(store.hasKey(), saved);
        QVERIFY(KeyWait::deleteKey(store));
        QVERIFY(!store.hasKey());
    }

    void storeReportsRefusals() {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath("d"));
        QVERIFY(KeyWait::save(QStringLiteral("old")));
        ChallengeStore store(defaults);
        QTRY_VERIFY(store.hasKey());
        m_keys->setRefusing(true);
        QVERIFY(!KeyWait::saveKey(store, QStringLiteral("new")));
        QVERIFY(!KeyWait::deleteKey(store));
        // The keyring answers nothing while it refuses, so the key cannot be shown as there.
        QVERIFY(!store.hasKey());
        m_keys->setRefusing(false);
        QVERIFY(KeyWait::exists());
        QVERIFY(KeyWait::deleteKey(store));
        QVERIFY(!KeyWait::exists());
    }

    // Answers come from the event loop, never inside the call, and never to
    // a context that has gone.
    void answersComeLater() {
        QObject context;
        bool answered = false;
        KeychainKey::save(QStringLiteral("k"), &context, [&answered](bool) { answered = true; });
        QVERIFY(!answered);
        QTRY_VERIFY(answered);
        auto gone = std::make_unique<QObject>();
        answered = false;
        KeychainKey::load(gone.get(), [&answered](const std::optional<QString>&) { answered = true; });
        gone.reset();
        QTest::qWait(20);
        QVERIFY(!answered);
        QCOMPARE(m_keys->pending(), 0);
    }

    void theStoreReadsTheKeyLater() {
        m_keys->plant(KeychainKey::service(), KeychainKey::account, "sk-ant-1");
        m_keys->setDelay(std::chrono::milliseconds(200));
        QTemporaryDir dir;
        Defaults defaults(dir.filePath("d"));
        ChallengeStore store(defaults);
        QVERIFY(!store.hasKey());
        QCOMPARE(m_keys->pending(), 1);
        QTRY_VERIFY(store.hasKey());
    }

private:
    std::unique_ptr<MemoryKeyStore> m_keys;
};

QTEST_GUILESS_MAIN(TestKeychainKey)
#include "tst_keychain_key.moc"
