/*
 * Drives the chat view with typed keys and mouse clicks and compares what the widgets show with
 * what the ChatModel holds. A typical test builds a model on noEngine(), where a question ends in
 * an error row, then a view on that model. Text, busy state, mode and theme set on the model must
 * appear in the view, while typing and clicks must reach the model. The model is declared first so
 * that it outlives the view. Where layout, focus or an answer comes through the event loop, the
 * tests wait with processEvents() or the QTRY macros.
 */
#include "ChatSamples.h"
#include "StandInEngine.h"
#include "TestSupport.h"
#include "engine/ChallengeCard.h"
#include "engine/ChatRows.h"
#include "engine/ChatView.h"
#include "engine/ChatWidgets.h"
#include "engine/WrappedText.h"
#include "kit/WaveDrawings.h"
#include "kit/WaveStyle.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace ChatSamples;

Q_DECLARE_METATYPE(ChatTheme)

class TestChatView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rendersEveryTheme_data();
    void rendersEveryTheme();
    void sendsThroughTheInput();
    void sendNeedsTextAndAnIdleModel();
    void longQuestionGrowsToSixLines();
    void retryButtonAsksAgain();
    void challengeButtonsHandTheirStrings();
    void outsideTextIsShownLiterally();
    void onlyWebSourcesAreLinks_data();
    void onlyWebSourcesAreLinks();
    void badgesAndModes_data();
    void badgesAndModes();
    void headerFollowsTheTheme_data();
    void headerFollowsTheTheme();
    void overrideIgnoresTheModelsTheme();
    void withoutActionsNoBackOrClose();
    void pendingRowWhileBusy();
    void appendingKeepsRows();
    void soundAndModeGoToTheModel();
    void focusRequestFocusesTheField();
    void introShowsTheKnowledgeBase();
    void aLongTokenStaysInsideTheColumn();
    void creditLineTakesTwoLinesAtMost_data();
    void creditLineTakesTwoLinesAtMost();
    void aQuestionPutBackEndsAtTheCursor();
};

void TestChatView::initTestCase() {
    TestSupport::requirePrivateHome();
}

void TestChatView::rendersEveryTheme_data() {
    QTest::addColumn<ChatTheme>("theme");
    QTest::addColumn<QString>("name");
    QTest::newRow("classic") << ChatTheme::classicTheme() << "chat-classic";
    QTest::newRow("ocean") << ChatTheme::oceanTheme() << "chat-ocean";
    QTest::newRow("fluid") << ChatTheme::fluidTheme() << "chat-fluid";
}

void TestChatView::rendersEveryTheme() {
    QFETCH(ChatTheme, theme);
    QFETCH(QString, name);
    ChatModel model(noEngine());
    model.setTheme(theme);
    fill(model);
    model.setBusy(true);
    model.setInput(QStringLiteral("Co dalej?"));
    // The two empty functions make the close and back buttons appear; without them the view leaves
    // the buttons out.
    ChatView view(
        &model, [] {}, [] {});
    view.resize(640, 2300);
    const QImage image = render(&view, theme.fluid);
    keep(image, name);
}

namespace {

// Looks a widget up by type and object name. A miss gives nullptr and a warning with the name,
// since a failed check on the pointer alone would not say which widget is gone.
template <typename T> T* named(QWidget* root, const char* name) {
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qWarning("no %s", name);
    return w;
}

// QVERIFY returns from this helper, not from the calling test: a null widget marks the test as
// failed, but the caller goes on with its next line.
void click(QWidget* w) {
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The arguments after the text are the reply, the challenge and the query. The query holds the
// question that failed, which is what the retry button asks again.
ChatMessage errorMessage(const QString& query) {
    return ChatMessage(ChatMessage::Role::error, QStringLiteral("Silnik nie odpowiedział."), std::nullopt,
                       std::nullopt, query);
}

} // namespace

void TestChatView::sendsThroughTheInput() {
    ChatModel model(noEngine());
    ChatView view(&model);
    view.resize(600, 700);
    view.show();
    view.input()->setFocus();
    QTest::keyClicks(view.input(), QStringLiteral("Jak zaczac?"));
    QCOMPARE(model.input(), QStringLiteral("Jak zaczac?"));
    QVERIFY(view.sendButton()->isEnabled());
    // The missing engine answers at once, possibly while the key is still being
    // delivered, so the busy phase is seen through the model's signals.
    QSignalSpy busy(&model, &ChatModel::busyChanged);
    QTest::keyClick(view.input(), Qt::Key_Return);
    QVERIFY(!model.messages().isEmpty());
    QCOMPARE(model.messages().first().role, ChatMessage::Role::user);
    QCOMPARE(model.messages().first().text, QStringLiteral("Jak zaczac?"));
    QVERIFY(busy.count() >= 1);
    // This holds for both timings. While the answer is pending, busy is true and the button
    // disabled; once it is back, busy is false, the question is in the field again and the button
    // enabled. An empty field is allowed as the third case.
    QVERIFY(model.busy() != view.sendButton()->isEnabled() || model.input().isEmpty());
    // The missing engine answers with an error row; the model puts the question back.
    QTRY_COMPARE(model.messages().size(), 2);
    QCOMPARE(model.messages().last().role, ChatMessage::Role::error);
    QCOMPARE(view.input()->toPlainText(), QStringLiteral("Jak zaczac?"));

    // Shift+Return breaks the line instead of sending.
    view.input()->clear();
    QTest::keyClicks(view.input(), QStringLiteral("a"));
    QTest::keyClick(view.input(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(view.input(), QStringLiteral("b"));
    QCOMPARE(model.input(), QStringLiteral("a\nb"));
    QCOMPARE(model.messages().size(), 2);
    click(view.sendButton());
    QVERIFY(model.messages().size() >= 3);
    // Entries 0 and 1 are the first question and its error, so the new question is at 2 and its
    // own error makes four.
    QCOMPARE(model.messages().at(2).text, QStringLiteral("a\nb"));
    QTRY_VERIFY(!model.busy());
    QCOMPARE(model.messages().size(), 4);
}

void TestChatView::sendNeedsTextAndAnIdleModel() {
    ChatModel model(noEngine());
    ChatView view(&model);
    view.show();
    const QColor full = view.sendButton()->look().fill;
    // Blanks, tabs and line breaks alone do not count as a question. The button and the Return key
    // must follow the same rule, so both are tried.
    model.setInput(QStringLiteral("  \n\t \n"));
    QVERIFY(!view.canSend());
    QVERIFY(!view.sendButton()->isEnabled());
    // A disabled button keeps its fill at 0.4 opacity. The literal is a float because alphaF()
    // returns one here and QCOMPARE wants both sides of the same type.
    QCOMPARE(view.sendButton()->look().fill.alphaF(), 0.4f);
    QTest::keyClick(view.input(), Qt::Key_Return);
    QVERIFY(model.messages().isEmpty());
    model.setInput(QStringLiteral("Pytanie"));
    QVERIFY(view.sendButton()->isEnabled());
    QCOMPARE(view.sendButton()->look().fill.alphaF(), 1.0f);
    model.setBusy(true);
    QVERIFY(!view.sendButton()->isEnabled());
    model.setBusy(false);
    QVERIFY(view.sendButton()->isEnabled());
    Q_UNUSED(full);
}

void TestChatView::longQuestionGrowsToSixLines() {
    ChatModel model(noEngine());
    ChatView view(&model);
    view.resize(600, 700);
    view.show();
    // Pending layout work runs here and before the later readings; otherwise an old height could
    // be measured.
    QCoreApplication::processEvents();
    const int one = view.input()->height();
    model.setInput(QStringLiteral("1\n2\n3"));
    QCoreApplication::processEvents();
    const int three = view.input()->height();
    QVERIFY(three > one);
    model.setInput(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    QCoreApplication::processEvents();
    const int capped = view.input()->height();
    // From one to three lines the field grows by two line heights, so half of that is one line,
    // and six lines need five more. With 18 pixels a line, three - one is 36 and 5 * 36 / 2 is 90.
    // Multiplying first avoids rounding an odd difference.
    QCOMPARE(capped - one, 5 * (three - one) / 2);
    QVERIFY(view.input()->verticalScrollBar()->maximum() > 0);
    // The send button stays at the bottom of the bar.
    const QRect field = view.input()->parentWidget()->geometry();
    // The comparison relies on the button and the field's frame having the same parent, as
    // geometry() is relative to it.
    QCOMPARE(view.sendButton()->geometry().bottom(), field.bottom());
}

// Retrying takes the failed row out and asks its stored query again. With no engine this ends in a
// new error row with the same query and another id. No second user message is added, so the list
// is back at one entry.
void TestChatView::retryButtonAsksAgain() {
    ChatModel model(noEngine());
    model.appendMessage(errorMessage(QStringLiteral("Co z radością?")));
    // Copied before the click, as the message itself is removed by the retry.
    const QUuid failed = model.messages().first().id;
    ChatView view(&model);
    view.resize(600, 700);
    view.show();
    QCOMPARE(view.rows().size(), 1);
    auto* retry = named<QPushButton>(view.rows().first(), "retry");
    QVERIFY(retry);
    QCOMPARE(retry->text(), QStringLiteral("Ponów"));
    QSignalSpy busy(&model, &ChatModel::busyChanged);
    click(retry);
    QVERIFY(busy.count() >= 1); // the answer may already be back
    QVERIFY(std::none_of(model.messages().begin(), model.messages().end(),
                         [&](const ChatMessage& m) { return m.id == failed; }));
    QTRY_COMPARE(model.messages().size(), 1);
    QCOMPARE(model.messages().first().role, ChatMessage::Role::error);
    QCOMPARE(model.messages().first().query, QStringLiteral("Co z radością?"));
    QVERIFY(model.messages().first().id != failed);
}

void TestChatView::challengeButtonsHandTheirStrings() {
    ChatModel model(noEngine());
    QStringList got;
    model.onChallengeAction = [&got](const QString& a) { got.append(a); };
    model.appendMessage(ChatMessage(ChatMessage::Role::challenge, QString(), std::nullopt, challenge()));
    ChatView view(&model);
    view.resize(640, 1200);
    view.show();
    QCoreApplication::processEvents();
    auto* card = view.findChild<ChallengeCard*>();
    QVERIFY(card);
    for (const char* name : {"easier", "again", "harder", "timer", "profile", "settings"})
        click(named<QAbstractButton>(card, name));
    // Five buttons hand over their plain object name. The timer button adds its data, joined by |:
    // 40, the kind zone and the title of the challenge.
    QCOMPARE(got, (QStringList{"easier", "again", "harder", "timer|40|zone|Szkic strategii w 40 minut",
                               "profile", "settings"}));
    QCOMPARE(named<PillButton>(card, "timer")->text(), QStringLiteral("Strefa"));
    QCOMPARE(named<PillButton>(card, "timer")->symbol(), QStringLiteral("water.waves"));
    QCOMPARE(named<PillButton>(card, "timer")->toolTip(), principle(TimerKind::zone));

    // Without a receiver the buttons do nothing.
    model.onChallengeAction = nullptr;
    // The card was built while a receiver was set, so the button has to look it up at the moment
    // of the click. Calling an empty std::function would throw.
    click(named<QAbstractButton>(card, "easier"));
    QCOMPARE(got.size(), 6);
}

void TestChatView::outsideTextIsShownLiterally() {
    // A label that guesses its format would take this for rich text and show a bold x, which is
    // what the test must catch.
    const QString markup = QStringLiteral("<b>x</b>");
    ChatModel model(noEngine());
    model.appendMessage(ChatMessage(ChatMessage::Role::user, markup));
    EngineReply reply;
    reply.disposition = markup;
    reply.mode = markup;
    reply.sections = {{QStringLiteral("answer"), markup, markup}};
    // One source has a web address and one has none, so the link widget and the plain label are
    // both covered.
    reply.sources = {{markup, markup, markup, markup, QStringLiteral("https://example.org"), markup},
                     {markup, markup, markup, markup, QString(), markup}};
    model.appendMessage(ChatMessage(ChatMessage::Role::assistant, QString(), reply, std::nullopt, markup));
    model.appendMessage(ChatMessage(ChatMessage::Role::error, markup, std::nullopt, std::nullopt, markup));
    model.addNote(markup);
    // The card's text goes through fromJson(), the way a challenge arrives as JSON, so parsing has
    // to leave the markup as it is too.
    const QJsonObject c{{"title", markup},
                        {"goal", markup},
                        {"steps", QJsonArray{markup}},
                        {"feedback_signal", markup},
                        {"success_criteria", markup},
                        {"stop_rule", markup},
                        {"deva_rationale", QJsonArray{QJsonObject{{"criterion", markup}, {"how", markup}}}}};
    const QJsonObject m{{"source", "offline"}, {"reason", markup}, {"role_engine", markup}};
    model.appendMessage(ChatMessage(ChatMessage::Role::challenge, QString(), std::nullopt,
                                    *ChallengeResult::fromJson(QJsonObject{{"challenge", c}, {"meta", m}})));
    // Set before the view exists, so the view has to take over text that is already there, also as
    // plain text.
    model.setInput(markup);
    ChatView view(
        &model, [] {}, [] {});
    view.resize(640, 2400);
    keep(render(&view), QStringLiteral("chat-markup"));

    int literal = 0;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        // Every label is checked, even those with fixed text: QLabel's default AutoText switches
        // to rich text as soon as the content looks like markup.
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
        if (label->text().contains(markup))
            ++literal;
    }
    // user, badge, mode, section label is upper-cased, section text, 2 × (id, title, meta), error text and
    // query, note, and the card's title, goal, step, feedback, success, stop, criterion label and how,
    // role and source line.
    QVERIFY2(literal >= 20, qPrintable(QString::number(literal)));
    // If the field had parsed the text, this would be a bare x. The next check looks for the bold
    // weight that such parsing leaves in the document's HTML.
    QCOMPARE(view.input()->toPlainText(), markup);
    QVERIFY(!view.input()->document()->toHtml().contains(QStringLiteral("font-weight:700")));
}

// The rule of sourceLink() seen from the widget: an address that fails it must give a plain label,
// so a click on a file: or httpx: address opens nothing.
void TestChatView::onlyWebSourcesAreLinks_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("link");
    QTest::newRow("secure web") << "https://example.org/a" << true;
    QTest::newRow("plain web") << "http://example.org" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no scheme") << "example.org" << false;
    QTest::newRow("file transfer") << "ftp://example.org" << false;
    QTest::newRow("mail") << "mailto:a@example.org" << false;
    QTest::newRow("made-up scheme") << "httpx://example.org" << false;
    QTest::newRow("upper case") << "HTTPS://example.org" << false;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
}

void TestChatView::onlyWebSourcesAreLinks() {
    QFETCH(QString, url);
    QFETCH(bool, link);
    QList<QUrl> opened;
    // Takes the place of the default opener, so no browser starts and the test can read which
    // addresses were to be opened.
    ChatWidgets::setLinkOpener([&opened](const QUrl& u) { opened.append(u); });
    EngineReply reply;
    reply.disposition = QStringLiteral("grounded");
    reply.sources = {{QStringLiteral("S1"), QString(), QString(), QStringLiteral("Tytuł"), url, QString()}};
    ReplyCard card(reply, ChatTheme::classicTheme());
    card.resize(500, 200);
    card.show();
    auto* title = named<QLabel>(&card, "sourceTitle");
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Tytuł"));
    auto* asLink = qobject_cast<LinkText*>(title);
    QCOMPARE(asLink != nullptr, link);
    click(title);
    if (link) {
        QCOMPARE(opened, QList<QUrl>{QUrl(url)});
        QCOMPARE(title->palette().color(QPalette::WindowText), title->palette().color(QPalette::Link));
    } else {
        QVERIFY(opened.isEmpty());
    }
    // The opener holds a reference to the local list, so it is taken out before the list goes
    // away.
    ChatWidgets::setLinkOpener(nullptr);
}

void TestChatView::badgesAndModes_data() {
    QTest::addColumn<QString>("disposition");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("modeText");
    const ChatTheme& t = ChatTheme::oceanTheme();
    QTest::newRow("grounded") << "grounded"
                              << "kordane"
                              << "Odpowiedź z bazy wiedzy" << t.accent << "Kordane";
    QTest::newRow("partial") << "partial_evidence"
                             << "study"
                             << "Podstawa częściowa" << Color::devaWarm() << "Nauka";
    QTest::newRow("insufficient") << "insufficient_evidence"
                                  << "book"
                                  << "Ograniczenie źródłowe" << Color::devaTerracotta() << "Książka";
    QTest::newRow("unknown") << "Grounded"
                             << "raw_mode"
                             << "Grounded" << t.ink << "raw_mode";
    QTest::newRow("empty") << ""
                           << ""
                           << "" << t.ink << "";
}

void TestChatView::badgesAndModes() {
    QFETCH(QString, disposition);
    QFETCH(QString, mode);
    QFETCH(QString, badge);
    QFETCH(QColor, color);
    QFETCH(QString, modeText);
    EngineReply reply;
    reply.disposition = disposition;
    reply.mode = mode;
    // The reply has no sources and no sections, so the card must show its line about missing
    // sources and build no SectionView.
    ReplyCard card(reply, ChatTheme::oceanTheme());
    QCOMPARE(named<QLabel>(&card, "badge")->text(), badge);
    QCOMPARE(named<Dot>(&card, "badgeDot")->color(), color);
    QCOMPARE(named<QLabel>(&card, "mode")->text(), modeText);
    QCOMPARE(named<QLabel>(&card, "noSources")->text(), QStringLiteral("Brak źródeł dla tej odpowiedzi."));
    QVERIFY(card.findChildren<SectionView*>().isEmpty());
}

// The sound button belongs to ocean and fluid, the waves to ocean alone. Classic has its own
// pending text and a smaller bottom margin, and the narrower mode picker belongs to fluid.
void TestChatView::headerFollowsTheTheme_data() {
    QTest::addColumn<ChatTheme>("theme");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("waves");
    QTest::addColumn<int>("picker");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QString>("pending");
    QTest::newRow("classic") << ChatTheme::classicTheme() << false << false << 130 << 10
                             << "Książeczka szuka w bazie wiedzy…";
    QTest::newRow("ocean") << ChatTheme::oceanTheme() << true << true << 130 << 18
                           << "Płynę przez bazę wiedzy…";
    QTest::newRow("fluid") << ChatTheme::fluidTheme() << true << false << 118 << 18
                           << "Płynę przez bazę wiedzy…";
}

void TestChatView::headerFollowsTheTheme() {
    QFETCH(ChatTheme, theme);
    QFETCH(bool, sound);
    QFETCH(bool, waves);
    QFETCH(int, picker);
    QFETCH(int, bottom);
    QFETCH(QString, pending);
    ChatModel model(noEngine());
    ChatView view(&model, {}, {}, theme);
    QCOMPARE(view.soundButton() != nullptr, sound);
    QCOMPARE(!view.waves().isEmpty(), waves);
    QCOMPARE(view.findChild<QWidget*>(QStringLiteral("devaPill")) != nullptr, waves);
    QCOMPARE(view.modePicker()->width(), picker);
    QCOMPARE(view.findChild<QWidget*>(QStringLiteral("header"))->layout()->contentsMargins().bottom(),
             bottom);
    // The row with this text exists even while the model is idle; it is just not shown.
    QCOMPARE(named<QLabel>(&view, "pendingText")->text(), pending);
    if (theme.fluid) {
        QCOMPARE(view.soundButton()->look().textColor, QColor(Qt::white));
        QCOMPARE(view.soundButton()->look().fill, Color::white(0.18));
    }
    for (OceanWaves* w : view.waves())
        QCOMPARE(w->color(), theme.accent);
}

void TestChatView::overrideIgnoresTheModelsTheme() {
    ChatModel model(noEngine());
    // One view gets its own theme, the other takes the model's. Both exist before the theme
    // changes, so the test sees an update and not just the first build.
    ChatView fixed(&model, {}, {}, ChatTheme::fluidTheme());
    ChatView following(&model);
    model.setTheme(ChatTheme::oceanTheme());
    QCOMPARE(fixed.theme(), ChatTheme::fluidTheme());
    QCOMPARE(following.theme(), ChatTheme::oceanTheme());
    QVERIFY(fixed.waves().isEmpty());
    QVERIFY(!following.waves().isEmpty());
    // Going from ocean to classic takes the sound button away again, so soundButton() must give
    // nullptr and not the button of the earlier header.
    model.setTheme(ChatTheme::classicTheme());
    QCOMPARE(fixed.theme(), ChatTheme::fluidTheme());
    QVERIFY(following.soundButton() == nullptr);
}

void TestChatView::withoutActionsNoBackOrClose() {
    ChatModel model(noEngine());
    ChatView bare(&model);
    QVERIFY(bare.backButton() == nullptr);
    QVERIFY(bare.closeButton() == nullptr);
    int closed = 0, backs = 0;
    // Passing the two functions is what brings the buttons in. After one click on each, both
    // counters must stand at 1.
    ChatView framed(
        &model, [&closed] { ++closed; }, [&backs] { ++backs; });
    framed.resize(600, 600);
    framed.show();
    QCOMPARE(framed.closeButton()->toolTip(), QStringLiteral("Zamknij rozmowę i falę"));
    click(framed.closeButton());
    // backButton() returns a widget around the button, so the click goes to the QAbstractButton
    // inside it.
    click(framed.backButton()->findChild<QAbstractButton*>());
    QCOMPARE(closed, 1);
    QCOMPARE(backs, 1);
}

void TestChatView::pendingRowWhileBusy() {
    ChatModel model(noEngine());
    ChatView view(&model);
    view.resize(600, 600);
    // isVisible() is false for any child of a hidden window, so without show() the first check
    // would pass and the second fail whatever the row did.
    view.show();
    QVERIFY(!view.pendingRow()->isVisible());
    model.setBusy(true);
    QVERIFY(view.pendingRow()->isVisible());
    model.setBusy(false);
    QVERIFY(!view.pendingRow()->isVisible());
}

void TestChatView::appendingKeepsRows() {
    ChatModel model(noEngine());
    model.appendMessage(ChatMessage(ChatMessage::Role::user, QStringLiteral("a")));
    model.addNote(QStringLiteral("n"));
    ChatView view(&model);
    view.resize(600, 400);
    view.show();
    // The row pointers are kept to be compared after the appends: equal pointers mean that the old
    // widgets were kept and not rebuilt.
    const QList<MessageRow*> before = view.rows();
    QCOMPARE(before.size(), 2);
    for (int i = 0; i < 30; ++i)
        model.addNote(QStringLiteral("Notatka %1").arg(i));
    const QList<MessageRow*> after = view.rows();
    QCOMPARE(after.size(), 32);
    QCOMPARE(after.mid(0, 2), before);
    // The list scrolls to the newest entry.
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    // New rows take part in the layout once they are shown, from the event loop.
    QTRY_VERIFY(bar->maximum() > 0);
    // Both sides are read again on each try, since the maximum can still grow while rows are laid
    // out.
    QTRY_COMPARE(bar->value(), bar->maximum());
}

void TestChatView::soundAndModeGoToTheModel() {
    ChatModel model(noEngine());
    int toggles = 0;
    model.toggleSound = [&toggles] { ++toggles; };
    ChatView view(&model, {}, {}, ChatTheme::oceanTheme());
    view.resize(600, 600);
    view.show();
    // The symbol shows the present state, the tooltip what a click will do.
    QCOMPARE(view.soundButton()->symbol(), QStringLiteral("speaker.slash"));
    QCOMPARE(view.soundButton()->toolTip(), QStringLiteral("Włącz kojący szum fal"));
    click(view.soundButton());
    QCOMPARE(toggles, 1);
    // The function set above just counts. That sound is playing is reported separately, here, and
    // it is this report that changes the symbol and tooltip.
    model.setSoundPlaying(true);
    QCOMPARE(view.soundButton()->symbol(), QStringLiteral("speaker.wave.2.fill"));
    QCOMPARE(view.soundButton()->toolTip(), QStringLiteral("Wyłącz szum fal"));

    QCOMPARE(view.modePicker()->count(), 6);
    QCOMPARE(view.modePicker()->currentText(), QStringLiteral("Kordane"));
    // The picker keeps the mode id as item data and shows the label, so the entry is looked up by
    // id. First the picker changes the model, then the model changes the picker.
    view.modePicker()->setCurrentIndex(view.modePicker()->findData(QStringLiteral("critical")));
    QCOMPARE(model.mode(), QStringLiteral("critical"));
    model.setMode(QStringLiteral("study"));
    QCOMPARE(view.modePicker()->currentText(), QStringLiteral("Nauka"));
}

void TestChatView::focusRequestFocusesTheField() {
    ChatModel model(noEngine());
    ChatView view(&model);
    auto* other = new QLineEdit(&view);
    view.resize(600, 600);
    view.show();
    view.activateWindow();
    // hasFocus() can be true just in the active window, so the test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QTRY_VERIFY(view.input()->hasFocus());
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    model.requestFocus();
    // Checked without waiting: requestFocus() has to take effect before it returns.
    QVERIFY(view.input()->hasFocus());
}

void TestChatView::introShowsTheKnowledgeBase() {
    StandInEngine engine;
    ChatModel found(engine.client());
    ChatView view(&found);
    QCOMPARE(named<QLabel>(&view, "baseVersion")->text(), QStringLiteral("Baza wiedzy: test-1.2"));
    QVERIFY(view.findChild<QLabel*>(QStringLiteral("engineProblem")) == nullptr);

    ChatModel missing(noEngine());
    ChatView problem(&missing);
    // The text is taken from the model, so the test holds whatever the wording. Each of the two
    // views shows one of the labels and must lack the other.
    QCOMPARE(named<QLabel>(&problem, "engineProblem")->text(), *missing.engineProblem());
    QVERIFY(problem.findChild<QLabel*>(QStringLiteral("baseVersion")) == nullptr);
}

// A 300-character token (a hash in an engine error, one long word) wraps
// inside its card; no card reaches past the column, and the text stays whole.
void TestChatView::aLongTokenStaysInsideTheColumn() {
    // Ten characters thirty times, with no blank, so a line has to break inside the token.
    const QString token = QString(QStringLiteral("a1b2c3d4e5")).repeated(30);
    ChatModel model(noEngine());
    model.appendMessage(ChatMessage(ChatMessage::Role::user, QStringLiteral("Co to jest ") + token + "?"));
    EngineReply reply;
    reply.disposition = QStringLiteral("grounded");
    reply.sections = {
        {QStringLiteral("answer"), QStringLiteral("Odpowiedź"), QStringLiteral("Skrót: ") + token}};
    reply.sources = {{QStringLiteral("S1"), token, QStringLiteral("2024"), token,
                      QStringLiteral("https://example.org/") + token, QStringLiteral("pełny")}};
    model.appendMessage(ChatMessage(ChatMessage::Role::assistant, QString(), reply, std::nullopt,
                                    QStringLiteral("q"), QStringLiteral("kordane")));
    model.appendMessage(ChatMessage(ChatMessage::Role::error, QStringLiteral("Błąd silnika: ") + token,
                                    std::nullopt, std::nullopt, token));
    model.addNote(token);
    ChatView view(&model);
    view.resize(500, 1500);
    keep(render(&view), QStringLiteral("chat-long-token-all"));
    view.resize(500, 680);
    keep(render(&view), QStringLiteral("chat-long-token"));

    QWidget* column = view.scrollArea()->widget();
    // The column may not be wider than the viewport, or part of it would need sideways scrolling.
    // The width can settle late, hence the wait.
    QTRY_COMPARE(column->width(), view.scrollArea()->viewport()->width());
    QCOMPARE(view.rows().size(), 4);
    for (MessageRow* row : view.rows()) {
        const QRect inColumn(row->mapTo(column, QPoint()), row->size());
        QVERIFY2(column->rect().contains(inColumn), qPrintable(QStringLiteral("%1 wide").arg(row->width())));
    }
    int whole = 0;
    for (WrappedText* text : column->findChildren<WrappedText*>()) {
        const QRect inColumn(text->mapTo(column, QPoint()), text->size());
        QVERIFY2(column->rect().contains(inColumn), qPrintable(text->objectName()));
        // Wrapping needs height: a label lower than heightForWidth() would cut off lines.
        QVERIFY(text->height() >= text->heightForWidth(text->width()));
        // text() must still hold the token in one piece, without breaks put in for wrapping.
        if (text->text().contains(token))
            ++whole;
    }
    // The question, the section, the source's title and author line, the error, its query and the note.
    QVERIFY2(whole >= 7, qPrintable(QString::number(whole)));
}

void TestChatView::creditLineTakesTwoLinesAtMost_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 900;
    QTest::newRow("chat window") << 500;
    QTest::newRow("narrow") << 300;
}

void TestChatView::creditLineTakesTwoLinesAtMost() {
    QFETCH(int, width);
    ChatModel model(noEngine());
    ChatView view(
        &model, [] {}, [] {});
    view.resize(width, 600);
    keep(render(&view), QStringLiteral("chat-credit-%1").arg(width));
    auto* credit = named<WrappedText>(&view, "credit");
    QVERIFY(credit);
    QCOMPARE(credit->text(),
             QStringLiteral("Inspiracja: „Deva. Psychologia optymalnego doświadczenia”, Morrowen"));
    // Margins can leave less room than width(), so the lines are counted for the contents
    // rectangle.
    const int lines = int(credit->linesFor(credit->contentsRect().width()).size());
    QVERIFY2(lines >= 1 && lines <= 2, qPrintable(QString::number(lines)));
    // Never cut short: the label is at least as tall as its lines.
    QVERIFY(credit->height() >= credit->heightForWidth(credit->width()));
}

// A failed question comes back into the field with the cursor at its end.
void TestChatView::aQuestionPutBackEndsAtTheCursor() {
    ChatModel model(noEngine());
    ChatView view(&model);
    view.resize(500, 680);
    view.show();
    model.setInput(QStringLiteral("Dlaczego nie odpowiadasz?"));
    QCOMPARE(view.input()->toPlainText(), QStringLiteral("Dlaczego nie odpowiadasz?"));
    // Position and size both count UTF-16 units, so they are equal when the cursor is behind the
    // last character. At 0, further typing would go in front of the question.
    QCOMPARE(view.input()->textCursor().position(), int(model.input().size()));
}

// Widgets need a QApplication, so the guiless macro would not do here.
QTEST_MAIN(TestChatView)
#include "tst_chat_view.moc"
