#include "KeyWait.h"
#include "StandInEngine.h"
#include "TestSupport.h"
#include "engine/ChallengeStore.h"
#include "engine/ChatModel.h"
#include "engine/KeychainKey.h"
#include "platform/Defaults.h"
#include "platform/KeyStore.h"

#include <QSignalSpy>
#include <QTest>

using Role = ChatMessage::Role;

// The chat model over the stand-in engine, a real child per question.
class TestChatModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        KeychainKey::setStore(&m_keys);
    }
    void cleanupTestCase() { KeychainKey::setStore(nullptr); }
    void init() {
        m_engine = std::make_unique<StandInEngine>();
        m_chat = std::make_unique<ChatModel>(EngineClient::locate(m_engine->setup(2, 2)));
        QVERIFY(!m_chat->engineProblem());
    }
    void cleanup() {
        // Let anything still running come back before the engine folder goes.
        QTRY_VERIFY(!m_chat->busy());
        m_chat.reset();
    }

    void startValues();
    void blankInputSendsNothing();
    void sendTrimsAndAsksInChosenMode();
    void sendWhileBusyKeepsInput();
    void failurePutsQueryBackOnlyIntoEmptyInput_data();
    void failurePutsQueryBackOnlyIntoEmptyInput();
    void retry();
    void retryWhileBusyDoesNothing();
    void noteFollowsOnlyAGoodAnswer_data();
    void noteFollowsOnlyAGoodAnswer();
    void timeoutBecomesErrorAndBusyComesBack();
    void engineNotFound();
    void overlappingChallengesKeepBusyUntilTheLast();
    void challengeKeyOnlyWhenSwitchedOn_data();
    void challengeKeyOnlyWhenSwitchedOn();
    void challengeFailureIsAMaskedNote();
    void challengeWaitsForTheKeyBusy();

private:
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!m_chat->busy(), 10000); }
    void sendText(const QString& text) {
        m_chat->setInput(text);
        m_chat->send();
    }

    MemoryKeyStore m_keys;
    std::unique_ptr<StandInEngine> m_engine;
    std::unique_ptr<ChatModel> m_chat;
};

void TestChatModel::startValues() {
    QVERIFY(m_chat->messages().isEmpty());
    QVERIFY(m_chat->input().isEmpty());
    QVERIFY(!m_chat->busy());
    QCOMPARE(m_chat->mode(), QStringLiteral("kordane"));
    QCOMPARE(m_chat->focusRequest(), 0);
    QCOMPARE(m_chat->theme(), ChatTheme::classicTheme());
    QVERIFY(!m_chat->soundPlaying());
    QVERIFY(!m_chat->toggleSound && !m_chat->onChallengeAction);
    QCOMPARE(m_chat->baseVersion(), std::optional<QString>("test-1.2"));
}

void TestChatModel::blankInputSendsNothing() {
    sendText(QStringLiteral("  \n\t "));
    QCOMPARE(m_chat->input(), QStringLiteral("  \n\t "));
    QVERIFY(m_chat->messages().isEmpty());
    QVERIFY(!m_chat->busy());
}

void TestChatModel::sendTrimsAndAsksInChosenMode() {
    m_chat->setMode(QStringLiteral("socratic"));
    sendText(QStringLiteral("  Czym jest deva?\n"));
    QVERIFY(m_chat->busy());
    QVERIFY(m_chat->input().isEmpty());
    QCOMPARE(m_chat->messages().size(), 1);
    QCOMPARE(m_chat->messages().at(0).role, Role::user);
    QCOMPARE(m_chat->messages().at(0).text, QStringLiteral("Czym jest deva?"));
    waitIdle();
    QCOMPARE(m_chat->messages().size(), 2);
    const ChatMessage& answer = m_chat->messages().at(1);
    QCOMPARE(answer.role, Role::assistant);
    QVERIFY(answer.text.isEmpty());
    QVERIFY(answer.reply);
    QCOMPARE(answer.reply->mode, QStringLiteral("socratic"));
    QCOMPARE(answer.query, QStringLiteral("Czym jest deva?"));
    QCOMPARE(answer.mode, QStringLiteral("socratic"));
    QCOMPARE(m_chat->focusRequest(), 1);
    QCOMPARE(m_engine->records().value(0).value("request").toObject().value("mode").toString(),
             QStringLiteral("socratic"));
}

void TestChatModel::sendWhileBusyKeepsInput() {
    m_engine->control({{"sleep", 0.4}});
    sendText(QStringLiteral("pierwsze"));
    sendText(QStringLiteral("drugie"));
    QCOMPARE(m_chat->input(), QStringLiteral("drugie"));
    QCOMPARE(m_chat->messages().size(), 1);
    waitIdle();
    // The answer lands while the new text waits in the input.
    QCOMPARE(m_chat->messages().size(), 2);
    QCOMPARE(m_chat->messages().at(1).role, Role::assistant);
    QCOMPARE(m_chat->input(), QStringLiteral("drugie"));
    QCOMPARE(m_engine->records().size(), 1);
}

void TestChatModel::failurePutsQueryBackOnlyIntoEmptyInput_data() {
    QTest::addColumn<QString>("typedMeanwhile");
    QTest::addColumn<QString>("inputAfter");
    QTest::newRow("empty input gets the question") << QString() << QStringLiteral("pytanie");
    QTest::newRow("other text stays") << QStringLiteral("nowe") << QStringLiteral("nowe");
}

void TestChatModel::failurePutsQueryBackOnlyIntoEmptyInput() {
    QFETCH(QString, typedMeanwhile);
    QFETCH(QString, inputAfter);
    m_engine->control({{"behaviour", "reply"}, {"reply", QJsonObject{{"ok", false}, {"error", "zepsute"}}}});
    sendText(QStringLiteral("pytanie"));
    m_chat->setInput(typedMeanwhile);
    waitIdle();
    QCOMPARE(m_chat->messages().size(), 2);
    const ChatMessage& error = m_chat->messages().at(1);
    QCOMPARE(error.role, Role::error);
    QCOMPARE(error.text, QStringLiteral("Błąd silnika: zepsute"));
    QCOMPARE(error.query, QStringLiteral("pytanie"));
    QCOMPARE(m_chat->input(), inputAfter);
    QCOMPARE(m_chat->focusRequest(), 1);
}

void TestChatModel::retry() {
    m_engine->control({{"behaviour", "stdout"}, {"stdout", ""}});
    m_chat->setMode(QStringLiteral("book"));
    sendText(QStringLiteral("pytanie"));
    waitIdle();
    QCOMPARE(m_chat->input(), QStringLiteral("pytanie"));
    const ChatMessage failed = m_chat->messages().at(1);
    QCOMPARE(failed.role, Role::error);

    m_engine->control({});
    m_chat->setMode(QStringLiteral("study"));
    m_chat->addNote(QStringLiteral("notka"));
    m_chat->retry(failed);
    QVERIFY(m_chat->busy());
    QVERIFY(m_chat->input().isEmpty());
    QCOMPARE(m_chat->messages().size(), 2);
    QCOMPARE(m_chat->messages().at(1).role, Role::note);
    waitIdle();
    QCOMPARE(m_chat->messages().size(), 3);
    QCOMPARE(m_chat->messages().at(0).role, Role::user);
    QCOMPARE(m_chat->messages().at(2).role, Role::assistant);
    // Asked again in the failed question's mode, not the current one.
    QCOMPARE(m_chat->messages().at(2).mode, QStringLiteral("book"));
    QCOMPARE(m_chat->focusRequest(), 2);
}

void TestChatModel::retryWhileBusyDoesNothing() {
    m_engine->control({{"behaviour", "stdout"}, {"stdout", ""}});
    sendText(QStringLiteral("pytanie"));
    waitIdle();
    const ChatMessage failed = m_chat->messages().at(1);
    m_chat->setInput(QStringLiteral("inne"));
    m_chat->retry(failed); // input differs: stays
    QCOMPARE(m_chat->input(), QStringLiteral("inne"));
    m_chat->retry(failed); // busy now
    QCOMPARE(m_engine->records().size(), 1);
    waitIdle();
    QCOMPARE(m_engine->records().size(), 2);
}

void TestChatModel::noteFollowsOnlyAGoodAnswer_data() {
    QTest::addColumn<bool>("good");
    QTest::newRow("answer") << true;
    QTest::newRow("failure") << false;
}

void TestChatModel::noteFollowsOnlyAGoodAnswer() {
    QFETCH(bool, good);
    if (!good)
        m_engine->control({{"behaviour", "crash"}});
    m_chat->setInput(QStringLiteral("zostaje"));
    m_chat->ask(QStringLiteral("Pokaż"), QStringLiteral("  zapytanie "), QStringLiteral("critical"),
                QStringLiteral("notatka"));
    QCOMPARE(m_chat->messages().at(0).text, QStringLiteral("Pokaż"));
    waitIdle();
    QList<Role> roles;
    for (const ChatMessage& m : m_chat->messages())
        roles.append(m.role);
    QCOMPARE(roles, good ? (QList<Role>{Role::user, Role::assistant, Role::note})
                         : (QList<Role>{Role::user, Role::error}));
    if (good)
        QCOMPARE(m_chat->messages().at(2).text, QStringLiteral("notatka"));
    QCOMPARE(m_chat->messages().at(1).query, QStringLiteral("  zapytanie "));
    QCOMPARE(m_chat->input(), QStringLiteral("zostaje"));
}

void TestChatModel::timeoutBecomesErrorAndBusyComesBack() {
    m_chat = std::make_unique<ChatModel>(EngineClient::locate(m_engine->setup(1, 1)));
    m_engine->control({{"behaviour", "hang"}});
    sendText(QStringLiteral("pytanie"));
    waitIdle();
    QCOMPARE(m_chat->messages().last().text,
             QStringLiteral("Silnik nie odpowiedział w ciągu 1 s i został zatrzymany."));
    QCOMPARE(m_chat->input(), QStringLiteral("pytanie"));
}

void TestChatModel::engineNotFound() {
    m_chat = std::make_unique<ChatModel>(EngineError::missing(QStringLiteral("most do silnika (/x).")));
    QCOMPARE(m_chat->engineProblem(),
             std::optional<QString>("Brakuje elementu aplikacji: most do silnika (/x)."));
    QVERIFY(!m_chat->baseVersion());
    sendText(QStringLiteral("pytanie"));
    waitIdle();
    QCOMPARE(m_chat->messages().size(), 2);
    QCOMPARE(m_chat->messages().at(1).text,
             QStringLiteral("Brakuje elementu aplikacji: most do silnika (/x)."));
    m_chat->retry(m_chat->messages().at(1));
    waitIdle();
    QCOMPARE(m_chat->messages().size(), 2);
    QCOMPARE(m_chat->messages().at(1).role, Role::error);

    QTemporaryDir dir;
    Defaults defaults(dir.filePath("d"));
    ChallengeStore store(defaults);
    m_chat->runChallenge(store);
    QVERIFY(!m_chat->busy());
    QCOMPARE(m_chat->messages().last().text,
             QStringLiteral("Silnik niedostępny: Brakuje elementu aplikacji: most do silnika (/x)."));
}

void TestChatModel::overlappingChallengesKeepBusyUntilTheLast() {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("d"));
    ChallengeStore store(defaults);
    m_engine->control({{"sleep", 0.3}});
    QList<bool> busyAtEachResult;
    connect(m_chat.get(), &ChatModel::messagesChanged, this,
            [&] { busyAtEachResult.append(m_chat->busy()); });
    m_chat->runChallenge(store);
    m_chat->runChallenge(store, QStringLiteral("harder"));
    QVERIFY(m_chat->busy());
    waitIdle();
    QCOMPARE(busyAtEachResult, (QList<bool>{true, false}));
    QCOMPARE(m_chat->messages().size(), 2);
    for (const ChatMessage& m : m_chat->messages()) {
        QCOMPARE(m.role, Role::challenge);
        QVERIFY(m.challenge);
    }
    QCOMPARE(store.previous().size(), 2);
    QCOMPARE(m_chat->focusRequest(), 2);
}

void TestChatModel::challengeKeyOnlyWhenSwitchedOn_data() {
    QTest::addColumn<bool>("useLLM");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("keyInChild");
    QTest::newRow("on, key stored") << true << true << true;
    QTest::newRow("off, key stored") << false << true << false;
    QTest::newRow("on, no key") << true << false << false;
}

void TestChatModel::challengeKeyOnlyWhenSwitchedOn() {
    QFETCH(bool, useLLM);
    QFETCH(bool, stored);
    QFETCH(bool, keyInChild);
    const QString key = QStringLiteral("sk-ant-chat-0123456789");
    KeyWait::remove();
    if (stored)
        QVERIFY(KeyWait::save(key));
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("d"));
    ChallengeStore store(defaults);
    store.setUseLLM(useLLM);
    m_chat->runChallenge(store);
    waitIdle();
    QCOMPARE(m_chat->messages().size(), 1);
    QCOMPARE(m_chat->messages().at(0).challenge->title(), QStringLiteral("Challenge 1"));
    QCOMPARE(store.previous(), QList<QString>{"Challenge 1"});
    const QJsonObject r = m_engine->records().value(0);
    QCOMPARE(r.value("env").toVariant().toStringList().contains("ANTHROPIC_API_KEY"), keyInChild);
    QCOMPARE(r.value("request").toObject().value("settings").toObject().value("use_llm").toBool(), useLLM);
    if (keyInChild)
        QCOMPARE(r.value("key_sha256").toString(), StandInEngine::sha256(key));
    QVERIFY(!m_engine->recordBytes().contains(key.toUtf8()));
}

void TestChatModel::challengeFailureIsAMaskedNote() {
    const QString key = QStringLiteral("sk-ant-leaky-ABCDEFGHIJKLMNOP");
    QVERIFY(KeyWait::save(key));
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("d"));
    ChallengeStore store(defaults);
    store.setUseLLM(true);
    m_engine->control({{"behaviour", "stdout"}, {"stdout", "?"}, {"exit", 1}, {"stderr_with_key", true}});
    m_chat->runChallenge(store);
    waitIdle();
    const ChatMessage& note = m_chat->messages().last();
    QCOMPARE(note.role, Role::note);
    QCOMPARE(note.text,
             QStringLiteral("Generator wyzwań nie odpowiedział: Silnik zakończył się kodem 1 bez poprawnej "
                            "odpowiedzi.\nauth failed for key •••"));
    QVERIFY(store.previous().isEmpty());
    QCOMPARE(m_chat->focusRequest(), 1);
}

// The keyring is slow: the chat is busy from the request on, and the engine
// starts only once the key has come.
void TestChatModel::challengeWaitsForTheKeyBusy() {
    QVERIFY(KeyWait::save(QStringLiteral("sk-ant-slow-0123456789")));
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("d"));
    ChallengeStore store(defaults);
    store.setUseLLM(true);
    QTRY_COMPARE(m_keys.pending(), 0);
    m_keys.setDelay(std::chrono::milliseconds(300));
    auto fast = qScopeGuard([this] { m_keys.setDelay({}); });
    m_chat->runChallenge(store);
    QVERIFY(m_chat->busy());
    QCOMPARE(m_keys.pending(), 1);
    QVERIFY(m_engine->records().isEmpty());
    waitIdle();
    QCOMPARE(m_engine->records().size(), 1);
    QCOMPARE(m_engine->records().value(0).value("key_sha256").toString(),
             StandInEngine::sha256(QStringLiteral("sk-ant-slow-0123456789")));
    QCOMPARE(m_chat->messages().last().role, Role::challenge);
}

QTEST_GUILESS_MAIN(TestChatModel)
#include "tst_chat_model.moc"
