/*
 * Checks what ChallengeStore keeps in memory, what it writes to the defaults, how it builds the
 * engine request and how it reads today's spending from a ledger file. Each test starts from an
 * empty Defaults in a new temporary directory, while the key store and the clock are shared by the
 * whole run. Persistence is tested by writing through one store, or straight into the defaults,
 * and then building another store on the same defaults. The ledger path is static, so init()
 * deletes that file by hand.
 */
#include "TestSupport.h"
#include "engine/ChallengeStore.h"
#include "engine/KeychainKey.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

class TestChallengeStore : public QObject {
    Q_OBJECT
private slots:
    // The private home is required first, because init() later deletes, and spentToday()
    // overwrites, whatever lies at the ledger path.
    void initTestCase() {
        TestSupport::requirePrivateHome();
        KeychainKey::setStore(&m_keys);
        Clock::setCurrent(&m_clock);
    }
    void cleanupTestCase() {
        // Both hooks point at members of this object, so they are cleared before it is destroyed;
        // otherwise they would dangle.
        KeychainKey::setStore(nullptr);
        Clock::setCurrent(nullptr);
    }
    // Qt Test calls init() before every test function and again for each data row, so no row sees
    // what an earlier one stored.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<Defaults>(m_dir->filePath("defaults"));
        QFile::remove(ChallengeStore::ledgerPath());
    }

    void freshStore();
    void storedProfile_data();
    void storedProfile();
    void complete_data();
    void complete();
    void saveProfileLeavesOutMissingStyle();
    void hasProfileFollowsTheDefaultsKey();
    void settingsAreWrittenOnAssignmentOnly();
    void request();
    void spentToday_data();
    void spentToday();
    void tables();

private:
    MemoryKeyStore m_keys;
    // The rows of spentToday_data() take 2026-03-14 as today, so this date and those rows must
    // change together. Noon UTC is also the 14th in local time for offsets from -12:00 to just
    // below +12:00.
    ManualClock m_clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC)};
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir and so destroyed before it, while the directory still exists.
    std::unique_ptr<Defaults> m_defaults;
};

void TestChallengeStore::freshStore() {
    ChallengeStore store(*m_defaults);
    QCOMPARE(store.profile(), ChallengeProfile());
    QCOMPARE(store.profile().skill, 3);
    QCOMPARE(store.profile().minutes, 30);
    QVERIFY(!store.profile().style);
    QVERIFY(!store.useLLM());
    QCOMPARE(store.dailyBudget(), 1.0);
    QVERIFY(!store.hasProfile());
    QVERIFY(store.previous().isEmpty());
    QVERIFY(!store.state());
    // Creating the store writes nothing.
    QVERIFY(!m_defaults->contains(ChallengeStore::useLLMKey));
    QVERIFY(!m_defaults->contains(ChallengeStore::budgetKey));
}

// A row with readable = false expects the whole profile to fall back, not just the bad field:
// "skill as text" has a good role, yet the test wants a default ChallengeProfile.
void TestChallengeStore::storedProfile_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("style"); // "-" none
    QTest::newRow("full")
        << QByteArray(
               R"({"role":"ceo","area":"Strategia","skill":4,"minutes":60,"situation":"s","style":"competition"})")
        << true << "competition";
    QTest::newRow("without style")
        << QByteArray(R"({"role":"ceo","area":"A","skill":4,"minutes":60,"situation":""})") << true << "-";
    // The style may be left out, the situation may not, although an empty one is fine.
    QTest::newRow("without situation")
        << QByteArray(R"({"role":"ceo","area":"A","skill":4,"minutes":60})") << false << "-";
    QTest::newRow("skill as text")
        << QByteArray(R"({"role":"ceo","area":"A","skill":"4","minutes":60,"situation":""})") << false << "-";
    QTest::newRow("fractional minutes")
        << QByteArray(R"({"role":"ceo","area":"A","skill":4,"minutes":2.5,"situation":""})") << false << "-";
    QTest::newRow("damaged") << QByteArray("{\"role\":") << false << "-";
}

void TestChallengeStore::storedProfile() {
    QFETCH(QByteArray, data);
    QFETCH(bool, readable);
    QFETCH(QString, style);
    m_defaults->setValue(ChallengeStore::profileKey, data);
    ChallengeStore store(*m_defaults);
    if (!readable) {
        QCOMPARE(store.profile(), ChallengeProfile());
        // The bad value stays until the next save.
        QCOMPARE(m_defaults->data(ChallengeStore::profileKey), std::optional<QByteArray>(data));
        return;
    }
    QCOMPARE(store.profile().role, QStringLiteral("ceo"));
    QCOMPARE(store.profile().skill, 4);
    QCOMPARE(store.profile().minutes, 60);
    // A missing style becomes "-", the marker used in the data table, so one comparison covers
    // both cases.
    QCOMPARE(store.profile().style.value_or("-"), style);
}

// The rows pin down the rule: the role must not be empty, and the area needs at least two
// characters once blanks and tabs are trimmed from its ends. In the first row a blank, an "a" and
// a tab shrink to one character, which is too short.
void TestChallengeStore::complete_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("complete");
    QTest::newRow("blank and one letter") << "ceo"
                                          << " a\t" << false;
    QTest::newRow("two letters") << "ceo"
                                 << "ab" << true;
    QTest::newRow("one blank counts as a role") << " "
                                                << "ab" << true;
    QTest::newRow("no role") << ""
                             << "Strategia" << false;
    // The line break stays and counts, giving two characters. QString::trimmed() would remove it
    // and turn this row false.
    QTest::newRow("line break is not trimmed") << "ceo"
                                               << "a\n"
                                               << true;
    // The emoji takes two UTF-16 units, so QString::size() gives 2; the count has to go by
    // characters to get 1.
    QTest::newRow("one emoji is one character") << "ceo"
                                                << "👍" << false;
}

void TestChallengeStore::complete() {
    QFETCH(QString, role);
    QFETCH(QString, area);
    QFETCH(bool, complete);
    ChallengeProfile p;
    p.role = role;
    p.area = area;
    QCOMPARE(p.complete(), complete);
}

void TestChallengeStore::saveProfileLeavesOutMissingStyle() {
    ChallengeStore store(*m_defaults);
    ChallengeProfile p;
    p.role = "other";
    p.area = "Nauka";
    p.minutes = 45;
    store.setProfile(p);
    // setProfile() changes the store in memory; the defaults stay untouched until saveProfile().
    QVERIFY(!m_defaults->contains(ChallengeStore::profileKey));
    store.saveProfile();
    const QJsonObject stored =
        QJsonDocument::fromJson(m_defaults->data(ChallengeStore::profileKey).value_or(QByteArray())).object();
    // QJsonObject::keys() is sorted, hence the alphabetical list. A missing style has no key in
    // storage, whereas the request sends it as an empty string.
    QCOMPARE(stored.keys(), (QStringList{"area", "minutes", "role", "situation", "skill"}));
    QCOMPARE(store.request().value("profile").toObject().value("style").toString("-"), QString());

    ChallengeStore again(*m_defaults);
    QCOMPARE(again.profile(), p);
}

void TestChallengeStore::hasProfileFollowsTheDefaultsKey() {
    ChallengeStore store(*m_defaults);
    QSignalSpy spy(&store, &ChallengeStore::hasProfileChanged);
    ChallengeProfile p;
    p.role = "ceo";
    p.area = "Strategia";
    store.setProfile(p);
    QVERIFY(!store.hasProfile());
    store.saveProfile();
    QVERIFY(store.hasProfile());
    // The key is removed behind the store's back; hasProfile() has to notice, while the profile in
    // memory stays complete.
    m_defaults->remove(ChallengeStore::profileKey);
    QVERIFY(!store.hasProfile());
    QVERIFY(store.profile().complete());
    // The value is seen to flip twice, to true on saving and back on removal, yet three signals or
    // more are expected. A receiver must read hasProfile() again instead of counting changes.
    QVERIFY(spy.count() >= 3);
}

void TestChallengeStore::settingsAreWrittenOnAssignmentOnly() {
    {
        ChallengeStore store(*m_defaults);
        store.setUseLLM(true);
        store.setDailyBudget(2.5);
        QCOMPARE(m_defaults->optionalBool(ChallengeStore::useLLMKey), std::optional<bool>(true));
        QCOMPARE(m_defaults->number(ChallengeStore::budgetKey), std::optional<double>(2.5));
    }
    ChallengeStore again(*m_defaults);
    QVERIFY(again.useLLM());
    QCOMPARE(again.dailyBudget(), 2.5);

    // Texts are not converted to a number or a bool: both settings fall back, to 1.0 and false,
    // though the texts spell the values stored before.
    m_defaults->setValue(ChallengeStore::budgetKey, QStringLiteral("2.5"));
    m_defaults->setValue(ChallengeStore::useLLMKey, QStringLiteral("true"));
    ChallengeStore texts(*m_defaults);
    QCOMPARE(texts.dailyBudget(), 1.0);
    QVERIFY(!texts.useLLM());

    // A budget that is no finite number never reaches the engine as "nan".
    m_defaults->setValue(ChallengeStore::budgetKey, std::nan(""));
    QCOMPARE(ChallengeStore(*m_defaults).dailyBudget(), 1.0);
}

void TestChallengeStore::request() {
    ChallengeStore store(*m_defaults);
    QJsonObject first = store.request();
    QCOMPARE(first.keys(), (QStringList{"adjust", "previous", "profile", "settings", "state"}));
    QVERIFY(first.value("adjust").isNull());
    QCOMPARE(first.value("previous").toArray(), QJsonArray());
    // A state without a value is an empty string, unlike adjust, which is JSON null.
    QCOMPARE(first.value("state").toString("-"), QString());
    const QJsonObject settings = first.value("settings").toObject();
    QCOMPARE(settings.value("use_llm"), QJsonValue(false));
    // The budget travels as text with two decimals: 1.0 becomes "1.00", and 2.5 below becomes
    // "2.50".
    QCOMPARE(settings.value("daily_budget_usd"), QJsonValue("1.00"));
    const QString ledger = settings.value("ledger_path").toString();
    QVERIFY(QFileInfo(ledger).isAbsolute());
    QVERIFY(ledger.endsWith("/Orvolane/challenge-ledger.json"));
    QCOMPARE(
        first.value("profile").toObject(),
        (QJsonObject{
            {"role", ""}, {"area", ""}, {"skill", 3}, {"minutes", 30}, {"situation", ""}, {"style", ""}}));

    store.setDailyBudget(2.5);
    store.setUseLLM(true);
    store.appendPrevious("A");
    store.appendPrevious("B");
    store.setState(DevaState::anxiety);
    const QJsonObject next = store.request(QStringLiteral("harder"));
    QCOMPARE(next.value("adjust"), QJsonValue("harder"));
    QCOMPARE(next.value("previous").toArray(), (QJsonArray{"A", "B"}));
    QCOMPARE(next.value("state"), QJsonValue("anxiety"));
    QCOMPARE(next.value("settings").toObject().value("daily_budget_usd"), QJsonValue("2.50"));
    QCOMPARE(next.value("settings").toObject().value("use_llm"), QJsonValue(true));
}

// Spending counts when date is a text equal to the clock's day and spent_usd is a text that is a
// number from end to end. Rows that miss either condition expect 0.0, the same as a missing or
// unreadable file.
void TestChallengeStore::spentToday_data() {
    QTest::addColumn<QByteArray>("ledger"); // "-": no file
    QTest::addColumn<double>("spent");
    QTest::newRow("today as text") << QByteArray(R"({"date": "2026-03-14", "spent_usd": "0.25"})") << 0.25;
    QTest::newRow("today as number") << QByteArray(R"({"date": "2026-03-14", "spent_usd": 0.25})") << 0.0;
    QTest::newRow("yesterday") << QByteArray(R"({"date": "2026-03-13", "spent_usd": "0.25"})") << 0.0;
    QTest::newRow("no file") << QByteArray("-") << 0.0;
    QTest::newRow("not JSON") << QByteArray("spent") << 0.0;
    QTest::newRow("a list") << QByteArray(R"([{"date": "2026-03-14"}])") << 0.0;
    QTest::newRow("date as number") << QByteArray(R"({"date": 20260314, "spent_usd": "1"})") << 0.0;
    QTest::newRow("text with more than a number")
        << QByteArray(R"({"date": "2026-03-14", "spent_usd": "0.25 USD"})") << 0.0;
    QTest::newRow("comma") << QByteArray(R"({"date": "2026-03-14", "spent_usd": "0,25"})") << 0.0;
    QTest::newRow("blank around") << QByteArray(R"({"date": "2026-03-14", "spent_usd": " 0.25"})") << 0.0;
    QTest::newRow("other keys ignored")
        << QByteArray(R"({"date": "2026-03-14", "spent_usd": "1.5", "calls": 3})") << 1.5;
}

void TestChallengeStore::spentToday() {
    QFETCH(QByteArray, ledger);
    QFETCH(double, spent);
    if (ledger != "-") {
        // QFile::open() creates a file but not its directories.
        QDir().mkpath(QFileInfo(ChallengeStore::ledgerPath()).absolutePath());
        QFile f(ChallengeStore::ledgerPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The block ends here, so f is closed and its buffer written before the store reads the
        // ledger.
        f.write(ledger);
    }
    ChallengeStore store(*m_defaults);
    QCOMPARE(store.spentToday(), spent);
}

void TestChallengeStore::tables() {
    QCOMPARE(roleOptions().size(), 8);
    QCOMPARE(roleOptions().first().id, QStringLiteral("founder"));
    QCOMPARE(roleOptions().last().label, QStringLiteral("Inna rola"));
    QCOMPARE(roleOptions().last().areas.size(), 3);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(roleOptions().at(i).areas.size(), 4);
    QCOMPARE(skillLabels().at(2), QStringLiteral("Swobodnie"));
}

// A QCoreApplication is enough, as no windows are made. The moc output is included at the end
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestChallengeStore)
#include "tst_challenge_store.moc"
