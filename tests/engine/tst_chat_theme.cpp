/*
 * Pins down the look rules of the chat for fixed inputs: colours derived from the three themes,
 * the badge for an answer's disposition, the accent of a section, the mode names, and which
 * addresses become links. The functions under test are called with plain values and their results
 * compared directly, so no widget is created and the tests need no order. Strings are matched
 * exactly; an unknown disposition or mode is shown as it came.
 */
#include "engine/ChatTheme.h"
#include "kit/Palette.h"

#include <QTest>

// addColumn() and QFETCH carry the theme through Qt's meta-type system, which has to know the
// type.
Q_DECLARE_METATYPE(ChatTheme)

class TestChatTheme : public QObject {
    Q_OBJECT
private slots:
    void derivedColours_data();
    void derivedColours();
    void badge_data();
    void badge();
    void sectionAccent_data();
    void sectionAccent();
    void modeLabels();
    void sourceLink_data();
    void sourceLink();
};

void TestChatTheme::derivedColours_data() {
    QTest::addColumn<ChatTheme>("theme");
    QTest::addColumn<QColor>("userBubble");
    QTest::addColumn<QColor>("userText");
    QTest::addColumn<QColor>("textOnBg");
    QTest::addColumn<QColor>("soft");
    QTest::newRow("fluid") << ChatTheme::fluidTheme() << Color::hex(0xF4EBD9) << Color::hex(0x173F66)
                           << QColor(Qt::white) << Color::white(0.16);
    QTest::newRow("classic") << ChatTheme::classicTheme() << Color::hex(0x1F4D3A) << Color::hex(0xF4EBD9)
                             << Color::hex(0x1B2620) << Color::hex(0xF4EBD9);
    QTest::newRow("ocean") << ChatTheme::oceanTheme() << Color::hex(0x2B6CA3) << QColor(Qt::white)
                           << Color::hex(0x14283A) << Color::hex(0xD6E9F5);
}

void TestChatTheme::derivedColours() {
    QFETCH(ChatTheme, theme);
    QFETCH(QColor, userBubble);
    QFETCH(QColor, userText);
    QFETCH(QColor, textOnBg);
    QFETCH(QColor, soft);
    QCOMPARE(theme.userBubble(), userBubble);
    QCOMPARE(theme.userText(), userText);
    QCOMPARE(theme.textOnBg(), textOnBg);
    QCOMPARE(theme.soft(), soft);
    // This check and the next do not depend on the row; they are simply repeated for each theme.
    QCOMPARE(ChatTheme::oceanTheme().ocean && !ChatTheme::oceanTheme().fluid, true);
    QCOMPARE(ChatTheme::fluidTheme().paper.alpha(), 0);
}

void TestChatTheme::badge_data() {
    QTest::addColumn<QString>("disposition");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    // The expected accent and ink come from the theme that badge() passes in, so the two must stay
    // the same.
    const ChatTheme& t = ChatTheme::oceanTheme();
    QTest::newRow("grounded") << "grounded"
                              << "Odpowiedź z bazy wiedzy" << t.accent;
    QTest::newRow("partial") << "partial_evidence"
                             << "Podstawa częściowa" << Color::devaWarm();
    QTest::newRow("insufficient") << "insufficient_evidence"
                                  << "Ograniczenie źródłowe" << Color::devaTerracotta();
    // Text that matches none of the known values is neither dropped nor translated; it is shown in
    // the ink colour.
    QTest::newRow("unknown shown as received") << "speculative"
                                               << "speculative" << t.ink;
    QTest::newRow("case matters") << "Grounded"
                                  << "Grounded" << t.ink;
    QTest::newRow("empty leaves only the dot") << ""
                                               << "" << t.ink;
}

void TestChatTheme::badge() {
    QFETCH(QString, disposition);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const EvidenceBadge b = evidenceBadge(disposition, ChatTheme::oceanTheme());
    QCOMPARE(b.text, text);
    QCOMPARE(b.color, color);
}

void TestChatTheme::sectionAccent_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<bool>("italic");
    const ChatTheme& t = ChatTheme::classicTheme();
    QTest::newRow("limit") << "limit" << Color::devaTerracotta() << false;
    QTest::newRow("boundary") << "boundary" << Color::devaTerracotta() << false;
    QTest::newRow("practical_application") << "practical_application" << Color::devaWarm() << false;
    QTest::newRow("interpretation") << "interpretation" << Color::devaWarm() << false;
    // A question is the one row set in italics, with the accent at half opacity.
    QTest::newRow("question") << "question" << Color::withOpacity(t.accent, 0.5) << true;
    QTest::newRow("capital Limit is not limit") << "Limit" << t.accent << false;
    QTest::newRow("other") << "answer" << t.accent << false;
}

void TestChatTheme::sectionAccent() {
    QFETCH(QString, kind);
    QFETCH(QColor, accent);
    QFETCH(bool, italic);
    // The :: is needed: inside the class, the test slot of the same name hides the free function.
    QCOMPARE(::sectionAccent(kind, ChatTheme::classicTheme()), accent);
    QCOMPARE(sectionItalic(kind), italic);
}

void TestChatTheme::modeLabels() {
    QCOMPARE(::modeLabels().size(), 6);
    QCOMPARE(::modeLabels().first().id, QStringLiteral("kordane"));
    QCOMPARE(modeLabel("kordane"), QStringLiteral("Kordane"));
    QCOMPARE(modeLabel("study"), QStringLiteral("Nauka"));
    // An unknown id comes back as its own label, so a mode without a table entry still has a name.
    QCOMPARE(modeLabel("raw_mode"), QStringLiteral("raw_mode"));
}

// The scheme has to be http or https in lower case and end right there. The httpx and https-helper
// rows show that a bare prefix test is not enough, and HTTPS shows that the text is not normalised
// first, as QUrl would do.
void TestChatTheme::sourceLink_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("link");
    QTest::newRow("secure web") << "https://example.org/a?b=1" << true;
    QTest::newRow("plain web") << "http://example.org" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://example.org" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no scheme") << "example.org/page" << false;
    QTest::newRow("file transfer") << "ftp://example.org" << false;
    QTest::newRow("mail") << "mailto:a@example.org" << false;
    QTest::newRow("made-up scheme after http") << "httpx://example.org" << false;
    QTest::newRow("made-up scheme after https") << "https-helper:open?x" << false;
}

void TestChatTheme::sourceLink() {
    QFETCH(QString, url);
    QFETCH(bool, link);
    // Just the presence of a result is checked, not the URL in it.
    QCOMPARE(::sourceLink(url).has_value(), link);
}

// QColor works without a GUI application object, so the core one is enough.
QTEST_GUILESS_MAIN(TestChatTheme)
#include "tst_chat_theme.moc"
