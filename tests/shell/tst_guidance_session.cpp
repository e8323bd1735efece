#include "../engine/StandInEngine.h"
#include "AppFixture.h"
#include "Desktop.h"
#include "engine/EngineTask.h"
#include "guidance/InspirationView.h"
#include "guidance/MotivationLibrary.h"
#include "guidance/MotivationView.h"
#include "guidance/WhatsUpView.h"
#include "kit/GuardedNav.h"
#include "platform/FloatingPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace Desktop;

namespace {

void click(const QPoint& at, int times = 1) {
    QStringList args{"mousemove", QString::number(at.x()), QString::number(at.y()), "click"};
    if (times > 1)
        args << "--repeat" << QString::number(times) << "--delay"
             << "80";
    xdotool(args << "1");
}

void shot(const QString& name) {
    keep(screenshot(), name);
}

int mappedOfSize(QSize size, qint64 pid) {
    return int(mappedWindowsOfSize(size, pid).size());
}

// The companion's window once it stands at its default spot, 40 points from
// the bottom right corner of the visible frame; empty when it never does.
QString companionAt(const QPoint& home, qint64 pid) {
    QString book;
    const bool there = QTest::qWaitFor(
        [&] {
            const QStringList found = windowsNamed(QStringLiteral("Książeczka ORVO"), pid);
            book = found.size() == 1 ? found.first() : QString();
            return !book.isEmpty() && geometry(book) == QRect(home, QSize(182, 238));
        },
        25000);
    return there ? book : QString();
}

// Where a child of a screen laid out at the wave panel's size stands in it.
QPoint centreIn(const QWidget* screen, const QWidget* child) {
    return child->mapTo(screen, child->rect().center());
}

// A screen laid out at the wave panel's size without showing it, for where
// its controls stand.
void layOut(QWidget& screen) {
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(540, 720);
    screen.show();
    QCoreApplication::processEvents();
}

bool gold(const QColor& c) {
    return c.red() > 220 && c.green() > 170 && c.green() < 230 && c.blue() < 140;
}

bool creamy(const QColor& c) {
    return c.red() > 190 && c.green() > 180 && c.blue() > 160;
}

} // namespace

class TestGuidanceSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the headless session");
    }

    // The real orvo: "Inspiracja" pages round the stories, a close keeps the
    // story for the reopen, and back returns to "Co wybierasz?".
    void inspirationOnTheDesktop() {
        WhatsUpFields fields;
        fields.choose = [](DevaOption) {};
        fields.showDone = [] {};
        fields.close = [] {};
        WhatsUpView whatsUp(std::move(fields));
        layOut(whatsUp);
        InspirationView pager([] {}, [] {}, 0);
        layOut(pager);
        const QPoint boost = centreIn(&whatsUp, whatsUp.cards().at(4));
        const QWidget* firstCard = whatsUp.cards().at(0);
        const QPoint disc =
            firstCard->mapTo(&whatsUp, QPoint(HoverCard::bleedH + 16 + 22, firstCard->height() / 2 + 17));
        QList<QPoint> dots;
        for (const PillButton* dot : pager.dots())
            dots << centreIn(&pager, dot);

        QProcess orvo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("1"));
        env.insert(QStringLiteral("ORVO_NO_ENTRANCE"), QStringLiteral("1"));
        orvo.setProcessEnvironment(env);
        orvo.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), {});
        QVERIFY(orvo.waitForStarted());
        const auto stop = qScopeGuard([&orvo] {
            if (orvo.state() != QProcess::NotRunning) {
                orvo.kill();
                orvo.waitForFinished();
            }
        });
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint home(visible.right() + 1 - 182 - 40, visible.bottom() + 1 - 40 - 238);
        const qint64 pid = orvo.processId();
        QVERIFY(!companionAt(home, pid).isEmpty());
        const QPoint companion = home + QPoint(91, 140);

        click(companion, 2);
        QVERIFY(QTest::qWaitFor([pid] { return mappedOfSize(QSize(540, 720), pid) == 1; }, 10000));
        const QRect panel = geometry(mappedWindowsOfSize(QSize(540, 720), pid).first());
        const QPoint at = panel.topLeft();
        const auto pixel = [](const QPoint& p) { return screenshot().pixelColor(p); };
        const auto shownStory = [&]() {
            const QImage now = screenshot();
            for (int i = 0; i < dots.size(); ++i)
                if (gold(now.pixelColor(at + dots.at(i))))
                    return i;
            return -1;
        };
        QVERIFY(QTest::qWaitFor([&] { return creamy(pixel(at + disc)); }, 5000));
        shot(QStringLiteral("guidance-whatsup"));

        click(at + boost);
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == 0; }, 5000));
        shot(QStringLiteral("guidance-story-1"));
        click(at + centreIn(&pager, pager.nextButton()));
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == 1; }, 5000));
        click(at + centreIn(&pager, pager.previousButton()));
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == 0; }, 5000));
        QTest::qWait(400); // past the fade, so the second click lands on the new card's pager
        click(at + centreIn(&pager, pager.previousButton()));
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == 7; }, 5000));
        QTest::qWait(400);
        shot(QStringLiteral("guidance-story-8"));

        click(at + centreIn(&pager, pager.findChild<QWidget*>(QStringLiteral("close"))));
        QVERIFY(QTest::qWaitFor([pid] { return mappedOfSize(QSize(540, 720), pid) == 0; }, 5000));
        shot(QStringLiteral("guidance-closed"));
        click(companion, 2);
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == 7; }, 5000));
        QTest::qWait(600);
        shot(QStringLiteral("guidance-reopened-8"));

        click(at + centreIn(&pager, pager.findChild<BackButton*>()->button()));
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == -1 && creamy(pixel(at + disc)); }, 5000));
        QTest::qWait(600);
        shot(QStringLiteral("guidance-back-whatsup"));
        QCOMPARE(mappedOfSize(QSize(540, 720), pid), 1);

        orvo.terminate();
        QVERIFY(orvo.waitForFinished(15000));
        QCOMPARE(orvo.exitCode(), 0);
    }

    // The application object with the stand-in engine and the sample
    // knowledge: showMotivation shows a card, a real click on "Inna myśl"
    // another, and the engine's thought with lens and chapter replaces it.
    void motivationOnTheDesktop() {
        StandInEngine engine;
        engine.control(QJsonDocument::fromJson(R"({"per_call": [{}, {"reply": {"ok": true, "thought": {
            "concept_id": "goals", "lens": "Jeden cel na dziś, zapisany przed startem.",
            "lens_label": "W zespole", "chapter": {"no": 4, "pl": "Warunki deva"}}}}]})")
                           .object());
        QTemporaryDir folder;
        Defaults defaults(folder.filePath(QStringLiteral("test.defaults")));
        ReduceMotionSetting motion;
        motion.setDesktopReducesMotion(true);
        AppEnvironment env;
        env.arguments = QStringList{QStringLiteral("orvo")};
        QProcessEnvironment variables;
        variables.insert(QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("1"));
        variables.insert(QStringLiteral("ORVO_NO_ENTRANCE"), QStringLiteral("1"));
        variables.insert(QStringLiteral("ORVO_ENGINE_ROOT"), engine.root());
        variables.insert(QStringLiteral("ORVO_BRIDGE"),
                         engine.resources() + QStringLiteral("/orvo_bridge.py"));
        variables.insert(QStringLiteral("ORVO_KNOWLEDGE"),
                         TestSupport::fixture(QStringLiteral("motivation/knowledge.json")));
        variables.insert(QStringLiteral("ORVO_CONTENT"),
                         QStringLiteral(ORVO_SOURCE_DIR "/resources/orvo-content.json"));
        env.variables = variables;
        env.defaults = &defaults;
        env.motion = &motion;
        env.statusItem = [] { return std::make_unique<FakeStatusItem>(); };
        AppDelegate app(env);
        app.applicationDidFinishLaunching();
        app.showWhatsUp();
        app.showMotivation(false);
        QVERIFY(QTest::qWaitForWindowExposed(app.profilePanel()));
        auto* host = qobject_cast<FirstClickHostingView*>(app.profilePanel()->contentView());
        auto* screen = qobject_cast<MotivationView*>(host->rootView());
        QVERIFY(screen && screen->card());
        const MotivationItem first = *app.motivation().current();
        QCOMPARE(screen->card()->item(), first);
        QTRY_COMPARE(engine.records().size(), 1);
        enginePool()->waitForDone(10000);
        QTest::qWait(500);
        QCOMPARE(*app.motivation().current(), first);
        shot(QStringLiteral("guidance-motivation-first"));

        auto* another = screen->findChild<QWidget*>(QStringLiteral("another"));
        click(another->mapToGlobal(another->rect().center()));
        QTRY_COMPARE(engine.records().size(), 2);
        const QJsonObject second = engine.records().at(1).value("request").toObject();
        QVERIFY(second.value("concept").toString() != first.conceptId);
        QTRY_COMPARE(app.motivation().current()->conceptId, QStringLiteral("goals"));
        const MotivationItem refined = *app.motivation().current();
        QCOMPARE(refined.chapter, QStringLiteral("Rozdział 4 · Warunki deva (mapa robocza)"));
        QCOMPARE(refined.business, QStringLiteral("Jeden cel na dziś, zapisany przed startem."));
        QCOMPARE(refined.lensLabel, QStringLiteral("W zespole"));
        QTRY_COMPARE(screen->card()->item(), refined);
        QTest::qWait(600);
        shot(QStringLiteral("guidance-motivation-refined"));
    }
};

QTEST_MAIN(TestGuidanceSession)
#include "tst_guidance_session.moc"
