/*
 * Pins the kit's fixed vocabulary and colours to literal values, so that a changed raw string,
 * Polish text, symbol name or colour shows up as a failure. Raw strings are turned into enum
 * values and back, states are matched with their timers and adjustments, and colours built from
 * numbers are compared with the named ones. The tests keep no state between them.
 */
#include "kit/DevaVocabulary.h"
#include "kit/Palette.h"

#include <QtTest>

class TestVocabularyPalette : public QObject {
    Q_OBJECT
private slots:
    void rawValues_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("state"); // -1: none
        QTest::newRow("deva") << "deva" << int(DevaState::deva);
        QTest::newRow("boredom") << "boredom" << int(DevaState::boredom);
        QTest::newRow("anxiety") << "anxiety" << int(DevaState::anxiety);
        QTest::newRow("capital") << "Deva" << -1;
        QTest::newRow("trailing blank") << "boredom " << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void rawValues() {
        QFETCH(QString, raw);
        QFETCH(int, state);
        // The lookup is exact, so "Deva" and "boredom " give an empty optional, which becomes -1
        // here. A match must also turn back into the string it came from.
        const auto s = DevaStates::fromRaw(raw);
        QCOMPARE(s ? int(*s) : -1, state);
        if (s)
            QCOMPARE(rawValue(*s), raw);
    }

    void timerKinds() {
        QCOMPARE(TimerKinds::fromRaw(QStringLiteral("steps")), std::optional(TimerKind::steps));
        QVERIFY(!TimerKinds::fromRaw(QStringLiteral("step")));
        QStringList raws;
        // Walking allCases pins its order as well as its members, since the lists are compared
        // item by item.
        for (TimerKind k : TimerKinds::allCases)
            raws << rawValue(k);
        QCOMPARE(raws, (QStringList{"race", "zone", "steps"}));
        QCOMPARE(title(TimerKind::race), QStringLiteral("Wyścig z rekordem"));
        QCOMPARE(query(TimerKind::zone), QStringLiteral("Czym jest koncentracja na zadaniu?"));
        QCOMPARE(symbol(TimerKind::steps), QStringLiteral("stairs"));
        QVERIFY(principle(TimerKind::steps).startsWith(QStringLiteral("Zmniejsz zakres:")));
    }

    void statesPairWithTimers() {
        QCOMPARE(timer(DevaState::boredom), TimerKind::race);
        QCOMPARE(timer(DevaState::deva), TimerKind::zone);
        QCOMPARE(timer(DevaState::anxiety), TimerKind::steps);
        // An empty optional means that nothing is to be adjusted; the other two states must each
        // give a word.
        QVERIFY(!adjust(DevaState::deva));
        QCOMPARE(adjust(DevaState::boredom).value(), QStringLiteral("harder"));
        QCOMPARE(adjust(DevaState::anxiety).value(), QStringLiteral("easier"));
        QCOMPARE(symbol(DevaState::deva), symbol(TimerKind::zone));
        QCOMPARE(symbol(DevaState::deva), QStringLiteral("water.waves"));
        QCOMPARE(DevaStates::allCases.front(), DevaState::boredom);
        QCOMPARE(subtitle(DevaState::anxiety), QStringLiteral("Zadanie trudniejsze niż to, co dziś umiem"));
        QVERIFY(motto(DevaState::deva).startsWith(QStringLiteral("Jesteś w swoim żywiole — chroń tę falę")));
    }

    void colours() {
        QCOMPARE(Color::hex(0xFFC94D), Color::winGold());
        // This is a copy, so changing its alpha leaves the shared green as it was for the check
        // below.
        QColor half = Color::devaGreen();
        half.setAlphaF(0.5f);
        QCOMPARE(Color::hex(0x1F4D3A, 0.5), half);
        QCOMPARE(Color::hex(0xAB1F4D3A), Color::devaGreen()); // the top byte is ignored
        QCOMPARE(Color::devaCream().rgb(), QColor(0xF4, 0xEB, 0xD9).rgb());
        QCOMPARE(Color::oceanInk().name(), QStringLiteral("#173f66"));
        QCOMPARE(&Color::devaCream(), &Color::devaCream()); // made once
        // QColor keeps alpha as a 16-bit integer, so 0.14 comes back slightly off and needs a
        // tolerance.
        QVERIFY(qAbs(Color::white(0.14).alphaF() - 0.14f) < 0.001f);
    }
};

// No GUI application is needed, because QColor is a plain value type.
QTEST_GUILESS_MAIN(TestVocabularyPalette)
#include "tst_vocabulary_palette.moc"
