#include "platform/FloatingPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

class TestFloatingPanel : public QObject {
    Q_OBJECT

private slots:
    void factoryPanelIsFloatingAndNonActivating();
    void keyPanelActivates();
    void normalLevelDropsStayOnTop();
    void closingKeepsThePanel();
    void hostKeepsPanelSize();
    void focusFirstTextInput_data();
    void focusFirstTextInput();
    void focusWithoutInputLeavesFocusAlone();
};

void TestFloatingPanel::factoryPanelIsFloatingAndNonActivating() {
    std::unique_ptr<FloatingPanel> panel(makeFloatingPanel(QSize(540, 720)));
    QCOMPARE(panel->geometry(), QRect(0, 0, 540, 720));
    QCOMPARE(panel->level(), WindowLevel::floating);
    const Qt::WindowFlags f = panel->windowFlags();
    QVERIFY(f.testFlag(Qt::FramelessWindowHint));
    QVERIFY(f.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(f.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(f.testFlag(Qt::NoDropShadowWindowHint));
    QCOMPARE(f & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(panel->background().alpha(), 0);
    QVERIFY(!panel->activates());
    QVERIFY(WindowLevel::devaContent > WindowLevel::floating);
}

void TestFloatingPanel::keyPanelActivates() {
    KeyPanel panel(QSize(200, 100));
    QVERIFY(panel.activates());
    QVERIFY(!panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(!panel.testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
}

void TestFloatingPanel::normalLevelDropsStayOnTop() {
    std::unique_ptr<FloatingPanel> panel(makeFloatingPanel(QSize(50, 50)));
    panel->orderFront();
    panel->setLevel(WindowLevel::normal);
    QVERIFY(!panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(panel->isVisible());
    panel->setLevel(WindowLevel::devaContent);
    QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->level(), WindowLevel::devaContent);
}

void TestFloatingPanel::closingKeepsThePanel() {
    QPointer<FloatingPanel> panel = makeFloatingPanel(QSize(50, 50));
    panel->orderFront();
    panel->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    delete panel;
}

void TestFloatingPanel::hostKeepsPanelSize() {
    std::unique_ptr<FloatingPanel> panel(makeFloatingPanel(QSize(300, 200)));
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    auto* big = new QLabel(QStringLiteral("x"));
    layout->addWidget(big);
    auto* host = new FirstClickHostingView(root);
    panel->setContentView(host);
    panel->orderFront();
    QCOMPARE(host->geometry(), QRect(0, 0, 300, 200));
    QCOMPARE(root->geometry(), QRect(0, 0, 300, 200));

    big->setMinimumSize(700, 600);
    layout->addWidget(new QLabel(QStringLiteral("more")));
    QCoreApplication::processEvents();
    QCOMPARE(panel->size(), QSize(300, 200));

    panel->resize(400, 250);
    QCOMPARE(host->size(), QSize(400, 250));
}

// Each tree is built under the content view; the expected input has the
// object name "target", or none is expected.
using Builder = void (*)(QWidget*);
Q_DECLARE_METATYPE(Builder)

void TestFloatingPanel::focusFirstTextInput_data() {
    QTest::addColumn<Builder>("build");
    QTest::newRow("label and read-only field skipped, deeper text view found") << Builder([](QWidget* root) {
        auto* l = new QVBoxLayout(root);
        l->addWidget(new QLabel(QStringLiteral("Tytuł")));
        auto* ro = new QLineEdit;
        ro->setReadOnly(true);
        l->addWidget(ro);
        auto* box = new QWidget;
        auto* inner = new QVBoxLayout(box);
        auto* deeper = new QWidget;
        auto* text = new QTextEdit(deeper);
        text->setObjectName(QStringLiteral("target"));
        inner->addWidget(deeper);
        l->addWidget(box);
    });
    QTest::newRow("pre-order: nested input of an earlier sibling wins") << Builder([](QWidget* root) {
        auto* l = new QVBoxLayout(root);
        auto* first = new QWidget;
        auto* nested = new QLineEdit(new QWidget(first));
        nested->setObjectName(QStringLiteral("target"));
        l->addWidget(first);
        l->addWidget(new QLineEdit);
    });
    QTest::newRow("read-only text views skipped, their children searched") << Builder([](QWidget* root) {
        auto* l = new QVBoxLayout(root);
        auto* ro = new QPlainTextEdit;
        ro->setReadOnly(true);
        l->addWidget(ro);
        auto* label = new QLabel;
        auto* inside = new QLineEdit(label);
        inside->setObjectName(QStringLiteral("target"));
        l->addWidget(label);
    });
    QTest::newRow("child windows are not content") << Builder([](QWidget* root) {
        auto* l = new QVBoxLayout(root);
        auto* other = new QWidget(root, Qt::Window);
        new QLineEdit(other);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("target"));
        l->addWidget(field);
    });
}

void TestFloatingPanel::focusFirstTextInput() {
    QFETCH(Builder, build);
    KeyPanel panel(QSize(300, 300));
    auto* root = new QWidget;
    build(root);
    panel.setContentView(new FirstClickHostingView(root));
    panel.show();
    auto* target = root->findChild<QWidget*>(QStringLiteral("target"));
    QVERIFY(target);
    QCOMPARE(KeyPanel::firstTextInput(panel.contentView()), target);
    panel.focusFirstTextInput();
    QCOMPARE(panel.focusWidget(), target);
}

void TestFloatingPanel::focusWithoutInputLeavesFocusAlone() {
    KeyPanel panel(QSize(300, 300));
    panel.focusFirstTextInput(); // no content view: nothing to do

    auto* root = new QWidget;
    auto* l = new QVBoxLayout(root);
    l->addWidget(new QLabel(QStringLiteral("tylko etykieta")));
    auto* ro = new QLineEdit;
    ro->setReadOnly(true);
    l->addWidget(ro);
    auto* button = new QPushButton(QStringLiteral("OK"));
    l->addWidget(button);
    panel.setContentView(root);
    panel.show();
    button->setFocus();
    QCOMPARE(panel.focusWidget(), button);
    panel.focusFirstTextInput();
    QCOMPARE(panel.focusWidget(), button);
}

QTEST_MAIN(TestFloatingPanel)
#include "tst_floatingpanel.moc"
