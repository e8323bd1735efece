#include "ChatSamples.h"
#include "TestSupport.h"
#include "engine/ChallengeSettingsView.h"
#include "engine/ChallengeStore.h"
#include "engine/KeychainKey.h"
#include "platform/Defaults.h"
#include "platform/KeyStore.h"
#include "platform/Paths.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace ChatSamples;

class TestChallengeSettingsView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void renders();
    void switchFollowsTheStore();
    void saveButtonNeedsText_data();
    void saveButtonNeedsText();
    void savingAKey_data();
    void savingAKey();
    void refusedSaveKeepsTheOldKey();
    void deletingAKey();
    void refusedDeleteSaysSo();
    void budgetAndSpending();
    void profileSummary_data();
    void profileSummary();
    void editProfileOncePerClick();

private:
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    QString stored() const;

    MemoryKeyStore m_keys;
    std::unique_ptr<StoreFixture> m_fixture;
    ChallengeStore* m_store = nullptr;
    Defaults* m_defaults = nullptr;
};

void TestChallengeSettingsView::initTestCase() {
    TestSupport::requirePrivateHome();
}

void TestChallengeSettingsView::init() {
    m_keys = MemoryKeyStore();
    KeychainKey::setStore(&m_keys);
    m_fixture = std::make_unique<StoreFixture>();
    m_store = &m_fixture->store;
    m_defaults = &m_fixture->defaults;
    QFile::remove(ChallengeStore::ledgerPath());
}

void TestChallengeSettingsView::cleanup() {
    m_fixture.reset();
    KeychainKey::setStore(nullptr);
}

QString TestChallengeSettingsView::stored() const {
    return KeychainKey::load().value_or(QStringLiteral("-"));
}

void TestChallengeSettingsView::renders() {
    ChallengeProfile p;
    p.role = QStringLiteral("ceo");
    p.area = QStringLiteral("Strategia");
    m_store->setProfile(p);
    m_store->saveProfile();
    ChallengeSettingsView empty(m_store, [] {});
    keep(render(&empty), QStringLiteral("settings-no-key"));
    QVERIFY(m_store->saveKey(QStringLiteral("sk-test")));
    ChallengeSettingsView withKey(m_store, [] {});
    click(withKey.deleteKeyButton());
    QVERIFY(m_store->saveKey(QStringLiteral("sk-test")));
    keep(render(&withKey), QStringLiteral("settings-key"));
    QCOMPARE(withKey.size(), QSize(460, 520));
}

void TestChallengeSettingsView::switchFollowsTheStore() {
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    QVERIFY(!view.llmSwitch()->isChecked());
    QCOMPARE(view.llmSwitch()->text(), QStringLiteral("Generuj wyzwania przez Claude"));
    click(view.llmSwitch());
    QVERIFY(m_store->useLLM());
    QCOMPARE(m_defaults->optionalBool(ChallengeStore::useLLMKey), std::optional<bool>(true));
    m_store->setUseLLM(false);
    QVERIFY(!view.llmSwitch()->isChecked());
}

void TestChallengeSettingsView::saveButtonNeedsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("spaces and tabs") << " \t  " << false;
    QTest::newRow("no-break space") << QString(QChar(0x00A0)) << false;
    QTest::newRow("a key") << " sk-1 " << true;
}

void TestChallengeSettingsView::saveButtonNeedsText() {
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    QVERIFY(view.keyField()->isVisible());
    QCOMPARE(view.keyField()->echoMode(), QLineEdit::Password);
    QCOMPARE(view.keyField()->placeholderText(), QStringLiteral("Wklej klucz API"));
    view.keyField()->setText(text);
    QCOMPARE(view.saveKeyButton()->isEnabled(), enabled);
    // Return in the field does nothing.
    QTest::keyClick(view.keyField(), Qt::Key_Return);
    QCOMPARE(m_keys.count(), 0);
    QVERIFY(view.message().isEmpty());
}

void TestChallengeSettingsView::savingAKey_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kept");
    QTest::newRow("trimmed") << "  sk-ant-123 \t"
                             << "Klucz zapisany."
                             << "sk-ant-123";
    QTest::newRow("only line breaks") << "\n\n"
                                      << "Nie udało się zapisać klucza."
                                      << "-";
}

void TestChallengeSettingsView::savingAKey() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    view.keyField()->setText(typed);
    if (!view.saveKeyButton()->isEnabled())
        QSKIP("the platform field drops line breaks");
    click(view.saveKeyButton());
    QCOMPARE(view.message(), message);
    QCOMPARE(view.messageLabel()->text(), message);
    QVERIFY(view.messageLabel()->isVisible());
    QCOMPARE(stored(), kept);
    QVERIFY(view.keyField()->text().isEmpty());
    QVERIFY(view.keyInput().isEmpty());
    QCOMPARE(view.storedKeyRow()->isVisible(), kept != QLatin1String("-"));
    QCOMPARE(view.keyField()->isVisible(), kept == QLatin1String("-"));
}

void TestChallengeSettingsView::refusedSaveKeepsTheOldKey() {
    QVERIFY(KeychainKey::save(QStringLiteral("old")));
    m_store->setHasKey(false); // the window shows the field, as after a stale check
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    m_keys.setRefusing(true);
    view.keyField()->setText(QStringLiteral("new"));
    click(view.saveKeyButton());
    QCOMPARE(view.message(), QStringLiteral("Nie udało się zapisać klucza."));
    QVERIFY(view.keyField()->text().isEmpty());
    m_keys.setRefusing(false);
    QCOMPARE(stored(), QStringLiteral("old"));
}

void TestChallengeSettingsView::deletingAKey() {
    QVERIFY(m_store->saveKey(QStringLiteral("sk-1")));
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    QVERIFY(view.storedKeyRow()->isVisible());
    QVERIFY(!view.keyField()->isVisible());
    click(view.deleteKeyButton());
    QCOMPARE(view.message(), QStringLiteral("Klucz usunięty."));
    QCOMPARE(stored(), QStringLiteral("-"));
    QVERIFY(!m_store->hasKey());
    QVERIFY(view.keyField()->isVisible());

    // Nothing stored: still deleted.
    m_store->setHasKey(true);
    click(view.deleteKeyButton());
    QCOMPARE(view.message(), QStringLiteral("Klucz usunięty."));
    QVERIFY(view.keyField()->isVisible());
}

void TestChallengeSettingsView::refusedDeleteSaysSo() {
    QVERIFY(m_store->saveKey(QStringLiteral("sk-1")));
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    m_keys.setRefusing(true);
    click(view.deleteKeyButton());
    QCOMPARE(view.message(), QStringLiteral("Nie udało się usunąć klucza."));
    m_keys.setRefusing(false);
    QCOMPARE(stored(), QStringLiteral("sk-1"));
}

void TestChallengeSettingsView::budgetAndSpending() {
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QDir().mkpath(QFileInfo(ChallengeStore::ledgerPath()).absolutePath());
    QFile ledger(ChallengeStore::ledgerPath());
    QVERIFY(ledger.open(QIODevice::WriteOnly));
    ledger.write(QStringLiteral(R"({"date": "%1", "spent_usd": "0.01234"})").arg(today).toUtf8());
    ledger.close();

    m_store->setDailyBudget(2.5);
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    QCOMPARE(view.budgetField()->text(), QStringLiteral("2,50"));
    QCOMPARE(view.budgetField()->width(), 70);
    const QString spending = view.spendingLabel()->text();
    QCOMPARE(m_store->spentToday(), 0.01234);
    QVERIFY2(spending.startsWith(QStringLiteral("Wydano dziś: 0.0123 USD. ")), qPrintable(spending));
    QVERIFY(spending.endsWith(QStringLiteral("bez budżetu tryb offline.")));

    view.budgetField()->setFocus();
    view.budgetField()->selectAll();
    QTest::keyClicks(view.budgetField(), QStringLiteral("0"));
    QTest::keyClick(view.budgetField(), Qt::Key_Return);
    QCOMPARE(m_store->dailyBudget(), 0.0);
    QLocale::setDefault(QLocale::c());

    QCOMPARE(ChallengeSettingsView::spendingText(0.01234).left(25),
             QStringLiteral("Wydano dziś: 0.0123 USD. "));
    QCOMPARE(ChallengeSettingsView::spendingText(0).left(25), QStringLiteral("Wydano dziś: 0.0000 USD. "));
}

void TestChallengeSettingsView::profileSummary_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("summary");
    QTest::newRow("none stored") << "ceo"
                                 << "Strategia" << false << "Brak profilu";
    QTest::newRow("incomplete") << "ceo"
                                << "S" << true << "Brak profilu";
    QTest::newRow("complete") << "ceo"
                              << "Strategia" << true << "CEO / zarząd · Strategia";
    QTest::newRow("unknown role") << "pilot"
                                  << "Loty" << true << " · Loty";
}

void TestChallengeSettingsView::profileSummary() {
    QFETCH(QString, role);
    QFETCH(QString, area);
    QFETCH(bool, save);
    QFETCH(QString, summary);
    ChallengeSettingsView view(m_store, [] {});
    ChallengeProfile p;
    p.role = role;
    p.area = area;
    m_store->setProfile(p);
    if (save)
        m_store->saveProfile();
    QCOMPARE(view.profileLabel()->text(), summary);
}

void TestChallengeSettingsView::editProfileOncePerClick() {
    int edits = 0;
    ChallengeSettingsView view(m_store, [&edits] { ++edits; });
    view.show();
    QCOMPARE(edits, 0);
    click(view.editProfileButton());
    QCOMPARE(edits, 1);
    click(view.editProfileButton());
    QCOMPARE(edits, 2);
}

QTEST_MAIN(TestChallengeSettingsView)
#include "tst_challenge_settings_view.moc"
