#include "KeyWait.h"
#include "TestSupport.h"
#include "engine/KeychainKey.h"
#include "platform/KeyStore.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

// KeychainKey against the session's real gnome-keyring. Every keyring call is
// bounded by the store's own limit.
class TestKeychainSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        QVERIFY2(qEnvironmentVariableIsSet("ORVO_SESSION"), "run inside scripts/headless-session.sh");
        KeychainKey::setStore(&m_keyring);
        KeychainKey::setService(m_service);
    }
    void cleanupTestCase() {
        KeychainKey::setService(m_other);
        KeyWait::remove();
        KeychainKey::setService(m_service);
        KeyWait::remove();
        KeychainKey::setService(KeychainKey::defaultService);
        KeychainKey::setStore(nullptr);
    }

    void deleteOnEmpty() {
        QVERIFY(KeyWait::remove());
        QVERIFY(!KeyWait::exists());
        QVERIFY(!KeyWait::load());
    }

    void saveTwiceKeepsOneItem() {
        QVERIFY(KeyWait::save(QStringLiteral("sk-ant-first")));
        QVERIFY(KeyWait::save(QStringLiteral(" sk-ant-second ")));
        QCOMPARE(KeyWait::load(), std::optional<QString>(" sk-ant-second "));
        QCOMPARE(itemsOf(m_service), 1);
    }

    void changedServiceIsolatesItems() {
        KeychainKey::setService(m_other);
        QVERIFY(!KeyWait::exists());
        QVERIFY(KeyWait::save(QStringLiteral("sk-ant-other")));
        KeychainKey::setService(m_service);
        QCOMPARE(KeyWait::load(), std::optional<QString>(" sk-ant-second "));
        KeychainKey::setService(m_other);
        QCOMPARE(KeyWait::load(), std::optional<QString>("sk-ant-other"));
        QVERIFY(KeyWait::remove());
        QVERIFY(!KeyWait::exists());
        KeychainKey::setService(m_service);
        QVERIFY(KeyWait::exists());
        QVERIFY(KeyWait::remove());
        QCOMPARE(itemsOf(m_service), 0);
    }

private:
    // Items of the Secret Service whose server attribute is the service.
    static int itemsOf(const QString& service) {
        QProcess search;
        search.start(QStringLiteral("/usr/bin/dbus-send"),
                     {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                      "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.SearchItems",
                      "dict:string:string:server," + service});
        if (!search.waitForFinished(5000) || search.exitCode() != 0)
            return -1;
        const QString out = QString::fromUtf8(search.readAllStandardOutput());
        return int(out.count(
            QRegularExpression(QStringLiteral("object path \"/org/freedesktop/secrets/collection/"))));
    }

    SystemKeyStore m_keyring{std::chrono::seconds(10)};
    const QString m_service =
        QStringLiteral("local.zentravik.orvolane.test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString m_other = m_service + QStringLiteral(".other");
};

QTEST_GUILESS_MAIN(TestKeychainSession)
#include "tst_keychain_session.moc"
