#include "ChatSamples.h"
#include "KeyWait.h"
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
    void aSlowKeyringStallsNothing_data();
    void aSlowKeyringStallsNothing();
    void controlsKeepTheirSizes();
    void budgetAndSpending();
    void profileSummary_data();
    void profileSummary();
    void editProfileOncePerClick();

private:
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    QString stored() const;

    std::unique_ptr<MemoryKeyStore> m_keys;
    std::unique_ptr<StoreFixture> m_fixture;
    ChallengeStore* m_store = nullptr;
    Defaults* m_defaults = nullptr;
};

void TestChallengeSettingsView::initTestCase() {
    TestSupport::requirePrivateHome();
}

void TestChallengeSettingsView::init() {
    m_keys = std::make_unique<MemoryKeyStore>();
    KeychainKey::setStore(m_keys.get());
    m_fixture = std::make_unique<StoreFixture>();
    KeyWait::refresh(m_fixture->store);
    m_store = &m_fixture->store;
    m_defaults = &m_fixture->defaults;
    QFile::remove(ChallengeStore::ledgerPath());
}

void TestChallengeSettingsView::cleanup() {
    m_fixture.reset();
    KeychainKey::setStore(nullptr);
    m_keys.reset();
}

QString TestChallengeSettingsView::stored() const {
    return KeyWait::load().value_or(QStringLiteral("-"));
}

void TestChallengeSettingsView::renders() {
    ChallengeProfile p;
    p.role = QStringLiteral("ceo");
    p.area = QStringLiteral("Strategia");
    m_store->setProfile(p);
    m_store->saveProfile();
    ChallengeSettingsView empty(m_store, [] {});
    keep(render(&empty), QStringLiteral("settings-no-key"));
    // This platform's keyring, named as ours.
    QStringList texts;
    for (const QLabel* label : empty.findChildren<QLabel*>())
        texts << label->text();
    QVERIFY(texts.contains(
        QStringLiteral("Klucz jest przechowywany tylko w pęku kluczy systemu i przekazywany do "
                       "silnika przez zmienną środowiskową procesu.")));
    QVERIFY(KeyWait::saveKey(*m_store, QStringLiteral("sk-test")));
    ChallengeSettingsView withKey(m_store, [] {});
    keep(render(&withKey), QStringLiteral("settings-key"));
    QCOMPARE(withKey.size(), QSize(460, 520));
    click(withKey.deleteKeyButton());
    QTRY_COMPARE(withKey.message(), QStringLiteral("Klucz usunięty."));
    keep(render(&withKey), QStringLiteral("settings-deleted"));
    m_keys->setRefusing(true);
    withKey.keyField()->setText(QStringLiteral("sk-refused"));
    click(withKey.saveKeyButton());
    QTRY_COMPARE(withKey.message(), QStringLiteral("Nie udało się zapisać klucza."));
    keep(render(&withKey), QStringLiteral("settings-refused"));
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
    QTest::qWait(10);
    QCOMPARE(m_keys->count(), 0);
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
    // The field is emptied at once; the message follows the keyring's answer.
    QVERIFY(view.keyField()->text().isEmpty());
    QTRY_COMPARE(view.message(), message);
    QCOMPARE(view.messageLabel()->text(), message);
    QVERIFY(view.messageLabel()->isVisible());
    QCOMPARE(stored(), kept);
    QVERIFY(view.keyField()->text().isEmpty());
    QVERIFY(view.keyInput().isEmpty());
    QCOMPARE(view.storedKeyRow()->isVisible(), kept != QLatin1String("-"));
    QCOMPARE(view.keyField()->isVisible(), kept == QLatin1String("-"));
}

void TestChallengeSettingsView::refusedSaveKeepsTheOldKey() {
    QVERIFY(KeyWait::save(QStringLiteral("old")));
    m_store->setHasKey(false); // the window shows the field, as after a stale check
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    m_keys->setRefusing(true);
    view.keyField()->setText(QStringLiteral("new"));
    click(view.saveKeyButton());
    QTRY_COMPARE(view.message(), QStringLiteral("Nie udało się zapisać klucza."));
    QVERIFY(view.keyField()->text().isEmpty());
    m_keys->setRefusing(false);
    QCOMPARE(stored(), QStringLiteral("old"));
}

void TestChallengeSettingsView::deletingAKey() {
    QVERIFY(KeyWait::saveKey(*m_store, QStringLiteral("sk-1")));
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    QVERIFY(view.storedKeyRow()->isVisible());
    QVERIFY(!view.keyField()->isVisible());
    click(view.deleteKeyButton());
    QTRY_COMPARE(view.message(), QStringLiteral("Klucz usunięty."));
    QCOMPARE(stored(), QStringLiteral("-"));
    QVERIFY(!m_store->hasKey());
    QVERIFY(view.keyField()->isVisible());

    // Nothing stored: still deleted.
    m_store->setHasKey(true);
    click(view.deleteKeyButton());
    QVERIFY(view.keyBusy());
    QTRY_VERIFY(!view.keyBusy());
    QCOMPARE(view.message(), QStringLiteral("Klucz usunięty."));
    QVERIFY(view.keyField()->isVisible());
}

void TestChallengeSettingsView::refusedDeleteSaysSo() {
    QVERIFY(KeyWait::saveKey(*m_store, QStringLiteral("sk-1")));
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    m_keys->setRefusing(true);
    click(view.deleteKeyButton());
    QTRY_COMPARE(view.message(), QStringLiteral("Nie udało się usunąć klucza."));
    m_keys->setRefusing(false);
    QCOMPARE(stored(), QStringLiteral("sk-1"));
}

void TestChallengeSettingsView::aSlowKeyringStallsNothing_data() {
    QTest::addColumn<bool>("saving");
    QTest::newRow("save") << true;
    QTest::newRow("delete") << false;
}

// The keyring answers after 2 s: the click returns at once, the main thread
// keeps running, and the outcome shows when the answer comes.
void TestChallengeSettingsView::aSlowKeyringStallsNothing() {
    QFETCH(bool, saving);
    if (!saving)
        QVERIFY(KeyWait::saveKey(*m_store, QStringLiteral("sk-old")));
    m_keys->setDelay(std::chrono::seconds(2));
    ChallengeSettingsView view(m_store, [] {});
    view.show();
    if (saving)
        view.keyField()->setText(QStringLiteral("sk-slow"));

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(50);
    connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    ticker.start();
    click(saving ? view.saveKeyButton() : view.deleteKeyButton());
    // A call that waited for the keyring would stall for its 2 s; a loaded or
    // sanitized machine may pause for a tenth of that on its own.
    const qint64 stall = 1000;
    QVERIFY2(clock.elapsed() < stall, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(view.keyBusy());
    QVERIFY(view.message().isEmpty());
    QVERIFY(!view.saveKeyButton()->isEnabled());
    QVERIFY(!view.deleteKeyButton()->isEnabled());
    QVERIFY(view.keyField()->text().isEmpty());

    const QString outcome = saving ? QStringLiteral("Klucz zapisany.") : QStringLiteral("Klucz usunięty.");
    QTRY_COMPARE_WITH_TIMEOUT(view.message(), outcome, 10000);
    QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!view.keyBusy());
    QCOMPARE(m_store->hasKey(), saving);
    QVERIFY2(longestGap < stall, qPrintable(QStringLiteral("a gap of %1 ms").arg(longestGap)));
}

// Every control keeps its height whatever the key section and the message show.
void TestChallengeSettingsView::controlsKeepTheirSizes() {
    ChallengeSettingsView view(m_store, [] {});
    render(&view);
    const auto heights = [&view] {
        return QList<int>{view.keyField()->height(), view.saveKeyButton()->height(),
                          view.budgetField()->height(), view.editProfileButton()->height(),
                          view.llmSwitch()->height()};
    };
    const QList<int> fresh = heights();
    for (int h : fresh)
        QVERIFY2(h >= 20, qPrintable(QString::number(h)));
    QVERIFY(KeyWait::saveKey(*m_store, QStringLiteral("sk-1")));
    render(&view);
    const int deleteHeight = view.deleteKeyButton()->height();
    QVERIFY(deleteHeight >= 20);
    click(view.deleteKeyButton());
    QTRY_COMPARE(view.message(), QStringLiteral("Klucz usunięty."));
    render(&view);
    QCOMPARE(heights(), fresh);
    m_keys->setRefusing(true);
    view.keyField()->setText(QStringLiteral("sk-2"));
    click(view.saveKeyButton());
    QTRY_COMPARE(view.message(), QStringLiteral("Nie udało się zapisać klucza."));
    render(&view);
    QCOMPARE(heights(), fresh);
    // Everything stays inside the window.
    for (QWidget* w :
         {static_cast<QWidget*>(view.messageLabel()), static_cast<QWidget*>(view.editProfileButton())})
        QVERIFY2(view.rect().contains(QRect(w->mapTo(&view, QPoint()), w->size())),
                 w->objectName().toLatin1());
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
