#include "AppFixture.h"
#include "reading/ReadingLog.h"

#include "companion/MascotState.h"
#include "engine/ChallengeStore.h"
#include "engine/ChatModel.h"
#include "engine/KeychainKey.h"
#include "meditation/MeditationLog.h"
#include "platform/FloatingPanel.h"
#include "platform/KeyStore.h"
#include "writing/WritingLog.h"
#include "writing/WritingModel.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

namespace {

QAction* actionNamed(QMenu* menu, const QString& name) {
    for (QAction* a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QStringList titles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

QMenu* openedStatusMenu(AppDelegate& app) {
    emit app.statusMenu()->aboutToShow();
    return app.statusMenu();
}

} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    void init() {
        AppFixture::writeWins({});
        AppFixture::writeLibrary({});
    }

    void launchRunsInOrder() {
        AppFixture::writeWins(QStringLiteral("good.json"));
        AppFixture f;
        f.launch();
        QCOMPARE(f.steps, (QStringList{"menu", "enlarge", "monitors", "companion", "scene", "status",
                                       "removal", "orphans", "opening", "chat", "enter"}));
        QVERIFY(f.app->book()->panel()->isVisible());
        QVERIFY(f.app->statusItem() && f.app->statusItem()->menu() == f.app->statusMenu());
        QVERIFY(f.app->mainMenuBar() && !f.app->mainMenuBar()->parent());
    }

    // A keyring that takes 2 s to answer: the companion is there before it
    // has answered, and the store learns of the key when it does.
    void launchDoesNotWaitForTheKeyring() {
        MemoryKeyStore keys;
        keys.setDelay(std::chrono::seconds(2));
        keys.plant(KeychainKey::defaultService, KeychainKey::account, "sk-ant-late");
        KeychainKey::setStore(&keys);
        auto restore = qScopeGuard([] { KeychainKey::setStore(nullptr); });
        AppFixture f;
        f.launch();
        QVERIFY(f.app->book()->panel()->isVisible());
        QVERIFY(keys.pending() > 0);
        QVERIFY(!f.app->challengeStore().hasKey());
        QTRY_VERIFY_WITH_TIMEOUT(f.app->challengeStore().hasKey(), 10000);
        QCOMPARE(keys.pending(), 0);
    }

    // Orphaned reading sessions go only when the wins came from their own
    // file, and not while a damaged wins file lies set aside beside it.
    void orphanCleanupNeedsARealWinsLog_data() {
        QTest::addColumn<QString>("wins");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("damagedCopy");
        QTest::addColumn<bool>("cleans");
        QTest::newRow("loaded") << "good.json" << QStringList{} << false << true;
        QTest::newRow("no wins file") << "" << QStringList{} << false << false;
        QTest::newRow("damaged wins file") << "truncated.json" << QStringList{} << false << false;
        QTest::newRow("wrong content") << "not-array.json" << QStringList{} << false << false;
        QTest::newRow("damaged copy beside a fresh file") << "good.json" << QStringList{} << true << false;
        QTest::newRow("gui self-test") << "good.json" << QStringList{"--gui-selftest"} << false << false;
        QTest::newRow("opening self-test")
            << "good.json" << QStringList{"--opening-selftest"} << false << false;
    }
    void orphanCleanupNeedsARealWinsLog() {
        QFETCH(QString, wins);
        QFETCH(QStringList, args);
        QFETCH(bool, damagedCopy);
        QFETCH(bool, cleans);
        AppFixture::writeWins(wins);
        AppFixture::writeLibrary(QStringLiteral("app-library.json"));
        const QString copy = DoneLog::defaultURL() + QStringLiteral(".damaged-20261216T080000Z");
        QFile::remove(copy);
        if (damagedCopy)
            QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("done-log/truncated.json")), copy));
        AppFixture f(args);
        f.launch();
        const QUuid linked = QUuid::fromString(QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"));
        const QUuid orphan = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));
        QVector<QUuid> ids;
        for (const ReadingSession& s : f.app->readingLog().sessions())
            ids << s.id;
        QCOMPARE(ids, cleans ? QVector<QUuid>{linked} : (QVector<QUuid>{linked, orphan}));
        QCOMPARE(f.steps.contains("orphans"), cleans);
        // The orphan's removal gives the book its other session's page back.
        QCOMPARE(f.app->readingLog().book(QStringLiteral("Lalka"))->currentPage, cleans ? 40 : 80);
        QFile::remove(copy);
    }

    void openingSelfTestUsesItsOwnFiles() {
        AppFixture f({"--opening-selftest"});
        AppDelegate& app = f.make();
        QCOMPARE(QFileInfo(app.doneLog().url()).fileName(), QStringLiteral("done-tasks-selftest.json"));
        QCOMPARE(QFileInfo(app.effortsFile()).fileName(), QStringLiteral("efforts-selftest.json"));
        QCOMPARE(app.soloHistoryKey(), QStringLiteral("soloHistorySelftest"));
        AppFixture plain;
        QCOMPARE(QFileInfo(plain.make().doneLog().url()).fileName(), QStringLiteral("done-tasks.json"));
    }

    void removingAWinRemovesItsSessions() {
        AppFixture::writeLibrary(QStringLiteral("app-library.json"));
        AppFixture f;
        AppDelegate& app = f.launch();
        WritingSession kept, linked;
        kept.date = linked.date = f.clock.now();
        app.writingLog().add(kept);
        app.writingLog().add(linked);
        MeditationSession calm, gone;
        calm.date = gone.date = f.clock.now();
        app.meditationLog().add(calm);
        app.meditationLog().add(gone);
        DoneEntry e;
        e.task = QStringLiteral("Czytanie: Lalka");
        e.readingId = app.readingLog().sessions().last().id;
        e.meditationId = gone.id;
        app.doneLog().add(e);
        app.doneLog().remove(e.id);
        QCOMPARE(app.readingLog().sessions().size(), 1);
        QVERIFY(app.readingLog().sessions().first().id != *e.readingId);
        QCOMPARE(app.meditationLog().sessions(), QVector<MeditationSession>{calm});
        QCOMPARE(app.writingLog().sessions().size(), 2);
        DoneEntry w;
        w.task = QStringLiteral("Pisanie: Esej");
        w.writingId = linked.id;
        app.doneLog().add(w);
        app.doneLog().remove(w.id);
        QCOMPARE(app.writingLog().sessions(), QVector<WritingSession>{kept});
    }

    void alwaysOnTopSetsTheCompanionLevel_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("level");
        QTest::newRow("absent") << QVariant() << WindowLevel::floating;
        QTest::newRow("false") << QVariant(false) << WindowLevel::normal;
        QTest::newRow("true") << QVariant(true) << WindowLevel::floating;
        QTest::newRow("text") << QVariant(QStringLiteral("false")) << WindowLevel::floating;
    }
    void alwaysOnTopSetsTheCompanionLevel() {
        QFETCH(QVariant, stored);
        QFETCH(int, level);
        AppFixture f;
        if (stored.isValid())
            f.defaults->setValue(QStringLiteral("alwaysOnTop"), stored);
        QCOMPARE(f.launch().book()->panel()->level(), level);
    }

    void statusMenuShowsTheStateWhenItOpens() {
        AppFixture f;
        AppDelegate& app = f.launch();
        QMenu* menu = openedStatusMenu(app);
        QCOMPARE(titles(menu),
                 (QStringList{"Otwórz ORVO", "Schowaj książeczkę", "Książeczka zawsze na wierzchu",
                              "Przywróć książeczkę w rogu ekranu", "—", "Twoje dokonania (0)…",
                              "Generator wyzwań…", "Zagraj otwarcie z falą", "—", "Zakończ Orvolane"}));
        QVERIFY(actionNamed(menu, "toggleOnTop")->isChecked());

        // Each opening reflects what changed since.
        actionNamed(menu, "toggleBook")->trigger();
        QVERIFY(!app.book()->panel()->isVisible());
        actionNamed(menu, "toggleOnTop")->trigger();
        DoneEntry win;
        win.task = QStringLiteral("Raport");
        for (int i = 0; i < 12; ++i) {
            win.id = QUuid::createUuid();
            app.doneLog().add(win);
        }
        menu = openedStatusMenu(app);
        QCOMPARE(actionNamed(menu, "toggleBook")->text(), QStringLiteral("Pokaż książeczkę"));
        QVERIFY(!actionNamed(menu, "toggleOnTop")->isChecked());
        QCOMPARE(actionNamed(menu, "openDoneList")->text(), QStringLiteral("Twoje dokonania (12)…"));
        QCOMPARE(f.defaults->optionalBool(QStringLiteral("alwaysOnTop")), std::optional<bool>(false));
        QCOMPARE(app.book()->panel()->level(), WindowLevel::normal);

        // Showing it again puts it back where it was.
        const QPointF before = f.screens.originOf(app.book()->panel());
        actionNamed(menu, "toggleBook")->trigger();
        QVERIFY(app.book()->panel()->isVisible());
        QCOMPARE(f.screens.originOf(app.book()->panel()), before);
        QCOMPARE(actionNamed(openedStatusMenu(app), "toggleBook")->text(),
                 QStringLiteral("Schowaj książeczkę"));
    }

    void ghostFormOffersTheLight() {
        AppFixture f;
        f.defaults->setValue(QStringLiteral("ghostMode"), true);
        AppDelegate& app = f.launch();
        QMenu* menu = openedStatusMenu(app);
        QVERIFY(actionNamed(menu, "lightOn"));
        actionNamed(menu, "lightOn")->trigger();
        QVERIFY(!app.book()->state().ghost());
        QCOMPARE(f.defaults->optionalBool(QStringLiteral("ghostMode")), std::optional<bool>(false));
        QVERIFY(!actionNamed(openedStatusMenu(app), "lightOn"));
    }

    void resetPositionForgetsTheSavedSpot() {
        AppFixture f;
        f.defaults->setValue(QStringLiteral("bookX"), 300.0);
        f.defaults->setValue(QStringLiteral("bookY"), 300.0);
        AppDelegate& app = f.launch();
        QCOMPARE(f.screens.originOf(app.book()->panel()), QPointF(300, 300));
        app.perform(QStringLiteral("resetPosition"));
        QVERIFY(!f.defaults->contains(QStringLiteral("bookX")));
        QCOMPARE(f.screens.originOf(app.book()->panel()), *app.book()->defaultOrigin());
    }

    void companionContextMenuIsRebuiltEachTime() {
        AppFixture f;
        AppDelegate& app = f.launch();
        auto provider = app.book()->hit()->menuProvider;
        QMenu* first = provider();
        QCOMPARE(actionNamed(first, "toggleBook")->text(), QStringLiteral("Schowaj książeczkę"));
        app.toggleBook();
        QCOMPARE(actionNamed(provider(), "toggleBook")->text(), QStringLiteral("Pokaż książeczkę"));
    }

    // Delete and Backspace vanish only while writing in the app without backspace.
    void keyFilter_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("noBackspace");
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("backspace, no-backspace session")
            << "writing" << true << "app" << int(Qt::Key_Backspace) << "abc";
        QTest::newRow("delete, no-backspace session")
            << "writing" << true << "app" << int(Qt::Key_Delete) << "abc";
        QTest::newRow("a letter") << "writing" << true << "app" << int(Qt::Key_A) << "abca";
        QTest::newRow("switch off") << "writing" << false << "app" << int(Qt::Key_Backspace) << "ab";
        QTest::newRow("on paper") << "writing" << true << "paper" << int(Qt::Key_Backspace) << "ab";
        QTest::newRow("page count") << "paperCount" << true << "app" << int(Qt::Key_Backspace) << "ab";
        QTest::newRow("setup") << "setup" << true << "app" << int(Qt::Key_Delete) << "bc";
    }
    void keyFilter() {
        QFETCH(QString, phase);
        QFETCH(bool, noBackspace);
        QFETCH(QString, place);
        QFETCH(int, key);
        QFETCH(QString, text);
        AppFixture f;
        AppDelegate& app = f.launch();
        WritingModel& writing = app.writing();
        writing.setNoBackspace(noBackspace);
        writing.setPlace(place == QLatin1String("app") ? WritingPlace::app : WritingPlace::paper);
        if (phase != QLatin1String("setup"))
            writing.start();
        if (phase == QLatin1String("paperCount"))
            writing.setPhase(WritingModel::Phase::paperCount);

        // Through the real monitor, as a key reaches a window.
        QLineEdit edit;
        edit.setText(QStringLiteral("abc"));
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        edit.setCursorPosition(key == Qt::Key_Delete ? 0 : 3);
        QTest::keyClick(edit.windowHandle(), Qt::Key(key));
        QCOMPARE(edit.text(), text);
    }

    void shortcutsOfTheMainMenu() {
        AppFixture f;
        AppDelegate& app = f.launch();
        QLineEdit edit;
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        QTest::keyClick(edit.windowHandle(), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(!app.book()->panel()->isVisible());
        QTest::keyClick(edit.windowHandle(), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(app.book()->panel()->isVisible());
        // Edit keys stay with the text.
        edit.setText(QStringLiteral("abc"));
        QTest::keyClick(edit.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit.selectedText(), QStringLiteral("abc"));
    }

    void reopenFromTheTray() {
        AppFixture f;
        AppDelegate& app = f.launch();
        QVERIFY(!app.visibleDevaPanel());
        app.statusItem()->onActivated();
        QCOMPARE(app.visibleDevaPanel(), app.whatsUpPanel());
        // With a screen open nothing changes.
        app.applicationShouldHandleReopen();
        QCOMPARE(app.visibleDevaPanel(), app.whatsUpPanel());
    }

    void hideAndUnhide() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        app.perform(QStringLiteral("hide"));
        QVERIFY(app.isApplicationHidden());
        QVERIFY(!app.book()->panel()->isVisible());
        QVERIFY(!app.whatsUpPanel()->isVisible());
        app.companionDoubleClick();
        QVERIFY(!app.isApplicationHidden());
        QVERIFY(app.book()->panel()->isVisible());
        QCOMPARE(app.visibleDevaPanel(), app.whatsUpPanel());
    }

    void restChatPlaysTheSurfAndShowsTheChat() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        app.startDevaChat(DevaOption::rest);
        const auto& messages = app.chat().messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].text, QStringLiteral("Chcę odpocząć — puść mi kojące dźwięki"));
        QCOMPARE(messages[1].role, ChatMessage::Role::note);
        QVERIFY(app.devaChatPanel()->isVisible());
        QCOMPARE(app.chat().soundPlaying(), app.sound().playing());
        // The What's up panel fades out and only then goes.
        QVERIFY(app.whatsUpPanel()->isVisible());
        f.clock.advance(0.3);
        QVERIFY(!app.whatsUpPanel()->isVisible());
    }

    void optionsNotBuiltLeaveThePanel() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        for (DevaOption option : DevaOptions::visible) {
            if (AppDelegate::canRoute(option))
                continue;
            app.startDevaChat(option);
            f.clock.advance(1);
            QVERIFY(app.whatsUpPanel()->isVisible());
            QCOMPARE(app.whatsUpPanel()->windowOpacity(), 1.0);
        }
    }

    void chatWindowBesideTheCompanion_data() {
        QTest::addColumn<QRectF>("companion");
        QTest::addColumn<QRectF>("expected");
        const QRectF v(0, 0, 1440, 875);
        QTest::newRow("right corner") << QRectF(1218, 40, 182, 238) << QRectF(1218 - 512, 40, 500, 680);
        QTest::newRow("left edge") << QRectF(10, 40, 182, 238) << QRectF(204, 40, 500, 680);
        QTest::newRow("top: kept inside") << QRectF(1218, 700, 182, 238) << QRectF(706, 195, 500, 680);
        QTest::newRow("wider than the gap") << QRectF(300, 40, 182, 238) << QRectF(494, 40, 500, 680);
    }
    void chatWindowBesideTheCompanion() {
        QFETCH(QRectF, companion);
        QFETCH(QRectF, expected);
        QCOMPARE(AppDelegate::chatWindowFrame(companion, QRectF(0, 0, 1440, 875), QSizeF(500, 680)),
                 expected);
    }

    // A titled window that only closes; editing the profile with the chat
    // closed forgets the profile and says so.
    void challengeSettingsWindow() {
        AppFixture f;
        AppDelegate& app = f.launch();
        ChallengeProfile profile;
        profile.role = QStringLiteral("developer");
        profile.area = QStringLiteral("Raporty");
        app.challengeStore().setProfile(profile);
        app.challengeStore().saveProfile();
        app.openChallengeSettings();
        QWidget* window = app.challengeSettingsWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Generator wyzwań"));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window->minimumSize(), QSize(460, 520));
        QCOMPARE(window->maximumSize(), QSize(460, 520));

        app.editProfileFromSettings();
        QVERIFY(!window->isVisible());
        QVERIFY(app.challengeStore().profile().role.isEmpty());
        QVERIFY(!f.defaults->contains(ChallengeStore::profileKey));
        QCOMPARE(app.chat().messages().last().role, ChatMessage::Role::note);
        QCOMPARE(app.chat().messages().last().text,
                 QStringLiteral("Profil wyczyszczony. Następne „Daj mi challenge” zapyta o niego od nowa."));
    }

    void chatWindowRemembersItsFrame() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.openChat();
        QWidget* window = app.chatWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("ORVOLANE — rozmowa"));
        QCOMPARE(window->minimumSize(), QSize(380, 420));
        int writes = 0;
        connect(f.defaults.get(), &Defaults::changed,
                [&writes](const QString& key) { writes += key == QStringLiteral("DevaChat"); });
        // Two seconds of dragging and resizing, an event every 20 ms: one
        // write, once the frame has stayed still.
        for (int step = 1; step <= 100; ++step) {
            window->move(window->pos() + QPoint(-1, step % 2));
            if (step % 10 == 0)
                window->resize(window->size() + QSize(2, 1));
            f.clock.advance(0.02);
        }
        QCOMPARE(writes, 0);
        f.clock.advance(0.6);
        QCOMPARE(writes, 1);
        QWidget restored;
        QVERIFY(restored.restoreGeometry(*f.defaults->data(QStringLiteral("DevaChat"))));
        QCOMPARE(restored.size(), window->size());
        f.clock.advance(5);
        QCOMPARE(writes, 1);

        // A move not yet settled is written when the window closes or the
        // application quits.
        window->move(window->pos() + QPoint(5, 5));
        window->hide();
        QCOMPARE(writes, 2);
        app.openChat();
        window->move(window->pos() + QPoint(5, 5));
        QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
        QCOMPARE(writes, 3);
    }
};

QTEST_MAIN(TestAppDelegate)
#include "tst_app_delegate.moc"
