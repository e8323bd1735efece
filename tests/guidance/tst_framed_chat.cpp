/*
 * Checks a FramedChat around a ChatModel that has no engine. The tests cover three things: the
 * view keeps the fluid theme whatever the model's theme is, clicks on the close and back buttons
 * reach the callbacks given to the frame, and the background shows through the empty part of the
 * list. Each test builds its own model before its frames, because the frames hold a pointer to it.
 */
#include "TestSupport.h"
#include "engine/ChatModel.h"
#include "engine/ChatView.h"
#include "guidance/FramedChat.h"
#include "kit/Palette.h"
#include "kit/WaveStyle.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QtTest>

class TestFramedChat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    void alwaysFluid_data();
    void alwaysFluid();
    void actionsReachTheChatView();
    void showsTheWaveThrough();
};

namespace {
// The returned error converts to a failed EngineResult, so every model here starts without a
// client.
EngineResult<EngineClient> noEngine() {
    return EngineError::missing(QStringLiteral("kod silnika"));
}
} // namespace

Q_DECLARE_METATYPE(ChatTheme)

void TestFramedChat::alwaysFluid_data() {
    QTest::addColumn<ChatTheme>("modelTheme");
    QTest::newRow("classic") << ChatTheme::classicTheme();
    QTest::newRow("ocean") << ChatTheme::oceanTheme();
}

void TestFramedChat::alwaysFluid() {
    QFETCH(ChatTheme, modelTheme);
    ChatModel model(noEngine());
    model.setTheme(modelTheme);
    FramedChat framed(&model, [] {});
    QCOMPARE(framed.chatView()->theme(), ChatTheme::fluidTheme());
    // Picks a theme the model does not have yet, so the call is a real change: the ocean row goes
    // to classic, the classic row to ocean.
    model.setTheme(modelTheme == ChatTheme::oceanTheme() ? ChatTheme::classicTheme()
                                                         : ChatTheme::oceanTheme());
    QCOMPARE(framed.chatView()->theme(), ChatTheme::fluidTheme());
    QCOMPARE(framed.chatView()->model(), &model);
}

void TestFramedChat::actionsReachTheChatView() {
    ChatModel model(noEngine());
    int closes = 0, backs = 0;
    FramedChat noBack(&model, [&closes] { ++closes; });
    QVERIFY(noBack.chatView()->backButton() == nullptr);
    QVERIFY(noBack.chatView()->closeButton() != nullptr);

    FramedChat both(
        &model, [&closes] { ++closes; }, [&backs] { ++backs; });
    both.resize(600, 600);
    both.show();
    QTest::mouseClick(both.chatView()->closeButton(), Qt::LeftButton);
    QTest::mouseClick(both.chatView()->backButton()->findChild<QAbstractButton*>(), Qt::LeftButton);
    // Both frames count into the same closes, so 1 also shows that noBack's callback stayed
    // silent.
    QCOMPARE(closes, 1);
    QCOMPARE(backs, 1);
}

void TestFramedChat::showsTheWaveThrough() {
    ChatModel model(noEngine());
    model.addNote(QStringLiteral("Strefa „Raport”: 14:30 w skupieniu, w limicie 15 min."));
    FramedChat framed(
        &model, [] {}, [] {});
    framed.resize(620, 520);
    framed.show();
    QCoreApplication::processEvents();
    QImage image(framed.size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends this painter before render() opens its own on the same image.
        QPainter p(&image);
        QLinearGradient g(0, 0, 0, image.height());
        g.setColorAt(0, Color::oceanMid());
        g.setColorAt(1, Color::oceanDeep());
        p.fillRect(image.rect(), g);
    }
    const QColor before = image.pixelColor(300, 400);
    // DrawChildren alone leaves out the window background, which would otherwise cover the
    // gradient.
    framed.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The empty middle of the list is the wave itself.
    QCOMPARE(image.pixelColor(300, 400), before);
    const QString dir = qEnvironmentVariable("ORVO_RENDER_DIR");
    if (!dir.isEmpty())
        QVERIFY(image.save(dir + QStringLiteral("/framed-chat.png")));
}

QTEST_MAIN(TestFramedChat)
#include "tst_framed_chat.moc"
