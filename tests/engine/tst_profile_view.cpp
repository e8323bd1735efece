#include "ChatSamples.h"
#include "TestSupport.h"
#include "engine/ChallengeStore.h"
#include "engine/ChatWidgets.h"
#include "engine/ProfileView.h"
#include "kit/GuardedNav.h"
#include "kit/SetupControls.h"
#include "kit/WaveStyle.h"
#include "platform/Defaults.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace ChatSamples;

class TestProfileView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void renders();
    void opensOnTheRightStep_data();
    void opensOnTheRightStep();
    void choosingARoleKeepsTheRest();
    void unknownRoleOffersOtherAreas();
    void cardsListTheirFirstAreas();
    void chipsFollowTheProfile();
    void saveNeedsACompleteProfile();
    void headerButtons();
    void editsAreNotSavedByTheView();

private:
    QStringList chipTexts(const QList<Chip*>& chips) const;
    QList<bool> selection(const QList<Chip*>& chips) const;
    void setProfile(const QString& role, const QString& area = {}, int minutes = 30);

    std::unique_ptr<StoreFixture> m_fixture;
    ChallengeStore* m_store = nullptr;
    Defaults* m_defaults = nullptr;
};

void TestProfileView::initTestCase() {
    TestSupport::requirePrivateHome();
}

void TestProfileView::init() {
    m_fixture = std::make_unique<StoreFixture>();
    m_store = &m_fixture->store;
    m_defaults = &m_fixture->defaults;
}

void TestProfileView::cleanup() {
    m_fixture.reset();
}

QStringList TestProfileView::chipTexts(const QList<Chip*>& chips) const {
    QStringList out;
    for (Chip* c : chips)
        out.append(c->text());
    return out;
}

QList<bool> TestProfileView::selection(const QList<Chip*>& chips) const {
    QList<bool> out;
    for (Chip* c : chips)
        out.append(c->selected());
    return out;
}

void TestProfileView::setProfile(const QString& role, const QString& area, int minutes) {
    ChallengeProfile p = m_store->profile();
    p.role = role;
    p.area = area;
    p.minutes = minutes;
    m_store->setProfile(p);
}

void TestProfileView::renders() {
    ProfileView roles(
        m_store, [] {}, [] {}, [] {});
    roles.resize(700, 760);
    keep(render(&roles, true), QStringLiteral("profile-roles"));
    setProfile(QStringLiteral("ceo"), QStringLiteral("Strategia"));
    ChallengeProfile p = m_store->profile();
    p.situation = QStringLiteral("Ciągłe spotkania");
    m_store->setProfile(p);
    ProfileView details(
        m_store, [] {}, [] {}, [] {});
    details.resize(700, 760);
    const QImage image = render(&details, true);
    keep(image, QStringLiteral("profile-details"));
    QCOMPARE(details.step(), 1);
}

void TestProfileView::opensOnTheRightStep_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("label");
    QTest::newRow("no role") << "" << 0 << "TWÓJ PROFIL · 1/2";
    QTest::newRow("a role") << "manager" << 1 << "TWÓJ PROFIL · 2/2";
    QTest::newRow("an unknown role") << "pilot" << 1 << "TWÓJ PROFIL · 2/2";
}

void TestProfileView::opensOnTheRightStep() {
    QFETCH(QString, role);
    QFETCH(int, step);
    QFETCH(QString, label);
    setProfile(role);
    ProfileView view(
        m_store, [] {}, [] {});
    QCOMPARE(view.step(), step);
    QCOMPARE(view.stepLabel()->text(), label);
    QCOMPARE(view.stepLabel()->symbol(), QStringLiteral("person.crop.circle"));
}

void TestProfileView::choosingARoleKeepsTheRest() {
    setProfile(QStringLiteral("ceo"), QStringLiteral("Strategia"), 60);
    ChallengeProfile p = m_store->profile();
    p.skill = 4;
    p.situation = QStringLiteral("spotkania");
    m_store->setProfile(p);
    ProfileView view(
        m_store, [] {}, [] {});
    view.resize(700, 900);
    view.show();
    view.setStep(0);
    QCOMPARE(view.roleCards().size(), roleOptions().size());
    QCOMPARE(view.roleCards().at(1)->selected(), true);
    QTest::mouseClick(view.roleCards().at(0), Qt::LeftButton);
    QCOMPARE(m_store->profile().role, QStringLiteral("founder"));
    QCOMPARE(view.step(), 1);
    QCOMPARE(m_store->profile().area, QStringLiteral("Strategia"));
    QCOMPARE(m_store->profile().skill, 4);
    QCOMPARE(m_store->profile().minutes, 60);
    QCOMPARE(m_store->profile().situation, QStringLiteral("spotkania"));
    // The old role's area is no chip of the new one.
    QCOMPARE(chipTexts(view.areaChips()), roleOptions().at(0).areas);
    QVERIFY(!selection(view.areaChips()).contains(true));
    QCOMPARE(view.areaField()->text(), QStringLiteral("Strategia"));
}

void TestProfileView::unknownRoleOffersOtherAreas() {
    setProfile(QStringLiteral("pilot"));
    ProfileView view(
        m_store, [] {}, [] {});
    QCOMPARE(chipTexts(view.areaChips()), (QStringList{"Projekt", "Nauka", "Organizacja pracy"}));
    view.setStep(0);
    for (WaveCard* card : view.roleCards())
        QVERIFY(!card->selected());
}

void TestProfileView::cardsListTheirFirstAreas() {
    ProfileView view(
        m_store, [] {}, [] {});
    QCOMPARE(view.roleCards().first()->title(), roleOptions().first().label);
    QCOMPARE(view.roleCards().first()->subtitle(),
             QStringLiteral("Produkt · Sprzedaż · Pozyskanie klientów"));
    QCOMPARE(view.roleCards().last()->title(), QStringLiteral("Inna rola"));
    QCOMPARE(view.roleCards().last()->subtitle(), QStringLiteral("Projekt · Nauka · Organizacja pracy"));
}

void TestProfileView::chipsFollowTheProfile() {
    setProfile(QStringLiteral("ceo"), QString(), 45);
    ProfileView view(
        m_store, [] {}, [] {});
    view.resize(700, 900);
    view.show();
    QCOMPARE(chipTexts(view.skillChips()), (QStringList{"1 · Uczę się", "2 · Podstawy", "3 · Swobodnie",
                                                        "4 · Zaawansowany", "5 · Ekspert"}));
    QCOMPARE(selection(view.skillChips()), (QList<bool>{false, false, true, false, false}));
    QCOMPARE(chipTexts(view.minuteChips()), (QStringList{"15 min", "30 min", "60 min", "90 min"}));
    QVERIFY(!selection(view.minuteChips()).contains(true)); // 45 is no choice, and stays
    QCOMPARE(m_store->profile().minutes, 45);

    QTest::mouseClick(view.areaChips().at(2), Qt::LeftButton);
    QCOMPARE(m_store->profile().area, QStringLiteral("Kluczowa decyzja"));
    QCOMPARE(view.areaField()->text(), QStringLiteral("Kluczowa decyzja"));
    QCOMPARE(selection(view.areaChips()), (QList<bool>{false, false, true, false}));

    // Typed text selects a chip only when it matches exactly.
    view.areaField()->selectAll();
    QTest::keyClicks(view.areaField(), QStringLiteral("strategia"));
    QCOMPARE(m_store->profile().area, QStringLiteral("strategia"));
    QVERIFY(!selection(view.areaChips()).contains(true));
    view.areaField()->selectAll();
    QTest::keyClicks(view.areaField(), QStringLiteral("Strategia"));
    QCOMPARE(selection(view.areaChips()), (QList<bool>{true, false, false, false}));

    QTest::mouseClick(view.skillChips().at(4), Qt::LeftButton);
    QCOMPARE(m_store->profile().skill, 5);
    QTest::mouseClick(view.minuteChips().at(3), Qt::LeftButton);
    QCOMPARE(m_store->profile().minutes, 90);
    QCOMPARE(selection(view.minuteChips()), (QList<bool>{false, false, false, true}));

    view.situationField()->setFocus();
    QTest::keyClicks(view.situationField(), QStringLiteral("Spotkania"));
    QCOMPARE(m_store->profile().situation, QStringLiteral("Spotkania"));
}

void TestProfileView::saveNeedsACompleteProfile() {
    setProfile(QStringLiteral("ceo"), QStringLiteral("S"));
    int done = 0;
    ProfileView view(
        m_store, [&done] { ++done; }, [] {});
    view.resize(700, 900);
    view.show();
    QVERIFY(!view.saveButton()->isEnabled());
    QCOMPARE(qRound(view.saveButton()->look().fill.alphaF() * 100), 50);
    QTest::mouseClick(view.saveButton(), Qt::LeftButton);
    QCOMPARE(done, 0);
    view.areaField()->setFocus();
    view.areaField()->end(false);
    QTest::keyClicks(view.areaField(), QStringLiteral("t"));
    QVERIFY(view.saveButton()->isEnabled());
    QCOMPARE(view.saveButton()->look().fill.alphaF(), 1.0f);
    QTest::mouseClick(view.saveButton(), Qt::LeftButton);
    QCOMPARE(done, 1);
}

void TestProfileView::headerButtons() {
    int closes = 0, backs = 0;
    ProfileView withBack(
        m_store, [] {}, [&closes] { ++closes; }, [&backs] { ++backs; });
    withBack.resize(700, 900);
    withBack.show();
    QVERIFY(withBack.backButton()->isVisible());
    QTest::mouseClick(withBack.backButton()->button(), Qt::LeftButton);
    QCOMPARE(backs, 1);
    QTest::mouseClick(withBack.closeButton(), Qt::LeftButton);
    QCOMPARE(closes, 1);

    // On the details step back goes to the roles, and so does "Rola".
    QTest::mouseClick(withBack.roleCards().at(2), Qt::LeftButton);
    QCOMPARE(withBack.step(), 1);
    QTest::mouseClick(withBack.backButton()->button(), Qt::LeftButton);
    QCOMPARE(withBack.step(), 0);
    QCOMPARE(backs, 1);
    QTest::mouseClick(withBack.roleCards().at(2), Qt::LeftButton);
    QCOMPARE(withBack.roleButton()->text(), QStringLiteral("Rola"));
    QTest::mouseClick(withBack.roleButton(), Qt::LeftButton);
    QCOMPARE(withBack.step(), 0);

    ProfileView noBack(
        m_store, [] {}, [] {});
    noBack.setStep(0);
    noBack.resize(700, 900);
    noBack.show();
    QVERIFY(!noBack.backButton()->isVisible());
    noBack.setStep(1);
    QVERIFY(noBack.backButton()->isVisible());
}

void TestProfileView::editsAreNotSavedByTheView() {
    ProfileView view(
        m_store, [] {}, [] {});
    view.resize(700, 900);
    view.show();
    QTest::mouseClick(view.roleCards().at(1), Qt::LeftButton);
    QTest::mouseClick(view.areaChips().at(0), Qt::LeftButton);
    QVERIFY(m_store->profile().complete());
    QVERIFY(!m_defaults->contains(ChallengeStore::profileKey));
}

QTEST_MAIN(TestProfileView)
#include "tst_profile_view.moc"
