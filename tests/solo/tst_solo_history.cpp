/*
 * Checks how solo attempts are kept as one record per task and stored as JSON under a key in the
 * defaults. Tests change the fixture's history, then look at its records in memory, at the raw
 * stored value, or at a second history from reloaded(), which reads that value afresh. To test
 * loading, they put a value into the defaults first and reload after it, since a history that
 * already exists keeps the records it has. The later tests cover values that cannot be decoded,
 * which load as empty and are copied aside at the first change.
 */
#include "SoloFixture.h"
#include "TestSupport.h"
#include "kit/VoiceNote.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Gives empty bytes when the file cannot be opened.
QByteArray fixture(const QString& name) {
    QFile f(TestSupport::fixture(QStringLiteral("solo-history/") + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Leaves the rule and the voice note unset, so the result equals a record that has only had
// attempts added. Tests that expect either one set it afterwards.
SoloRecord record(const QString& name, double best, double last, int count) {
    SoloRecord r;
    r.name = name;
    r.best = best;
    r.last = last;
    r.count = count;
    return r;
}

// The folder is made first because opening a file for writing does not create missing directories.
// The content is no real audio: the tests only ask whether the file exists.
QString writeVoiceNote(const QString& name) {
    QDir().mkpath(VoiceNote::folder());
    const QString path = QDir(VoiceNote::folder()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("m4a");
    return path;
}

} // namespace

class TestSoloHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void aNewHistoryWritesNothing() {
        SoloFixture f;
        QVERIFY(f.history->records().isEmpty());
        // Creating a history must not store an empty value; the key appears with the first real
        // change.
        QVERIFY(!f.defaults->contains(QStringLiteral("soloHistory")));
        QVERIFY(!f.history->record(QStringLiteral("Raport")));
    }

    void namesOfOneTaskShareARecord() {
        SoloFixture f;
        // add returns the record as it was before the attempt, so the first attempt at a task
        // returns nothing.
        QVERIFY(!f.history->add(QStringLiteral(" Raport tygodniowy"), 900));
        const auto first = f.history->record(QStringLiteral("Raport tygodniowy"));
        QVERIFY(first);
        QCOMPARE(*first, record(QStringLiteral("Raport tygodniowy"), 900, 900, 1));

        // Case, outer spaces and repeated inner spaces do not make a new task. The slower 1000
        // leaves the best at 900, but becomes the last time and raises the count to 2. The name
        // stays as first written, trimmed, while the map key is its lower-case form.
        const auto old = f.history->add(QStringLiteral("  raport   TYGODNIOWY "), 1000);
        QCOMPARE(old, first);
        QCOMPARE(f.history->records().size(), 1);
        const SoloRecord r = *f.history->record(QStringLiteral("RAPORT TYGODNIOWY"));
        QCOMPARE(r, record(QStringLiteral("Raport tygodniowy"), 900, 1000, 2));
        QCOMPARE(f.history->records().firstKey(), QStringLiteral("raport tygodniowy"));
    }

    void recordsAndTheirResults_data() {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<double>("best");
        QTest::addColumn<bool>("isRecord");
        QTest::newRow("faster") << 900.0 << 800.0 << 800.0 << true;
        QTest::newRow("slower") << 900.0 << 1000.0 << 900.0 << false;
        // A record has to be strictly faster. If an equal time counted, repeating 900 would be
        // announced as a new best.
        QTest::newRow("equal is no record") << 900.0 << 900.0 << 900.0 << false;
    }
    void recordsAndTheirResults() {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(double, best);
        QFETCH(bool, isRecord);
        SoloFixture f;
        // The attempt is added while the result is being built, so its previous record is the
        // state before this run. That is empty here, and a first attempt counts as a record.
        SoloResult a{QStringLiteral("Mail"), first, 1200, f.history->add(QStringLiteral("Mail"), first), 0};
        QVERIFY(a.isRecord());
        const auto previous = f.history->add(QStringLiteral("Mail"), second);
        const SoloResult b{QStringLiteral("Mail"), second, 1200, previous, 0};
        QCOMPARE(b.isRecord(), isRecord);
        QCOMPARE(f.history->record(QStringLiteral("Mail"))->best, best);
        QCOMPARE(f.history->record(QStringLiteral("Mail"))->last, second);
    }

    // A previous best of -1 means none. The expected targets are whole minutes: 1500 seconds give
    // 1380, or 23:00. They never drop below one minute in these rows, so a run of 30 seconds gets
    // 60, more than it took. With an earlier record the faster of the two times decides: 1500
    // against 1200 gives 1080, but 1000 against 1200 gives 900.
    void targets_data() {
        QTest::addColumn<double>("worked");
        QTest::addColumn<double>("previousBest");
        QTest::addColumn<double>("target");
        QTest::newRow("1500 first") << 1500.0 << -1.0 << 1380.0;
        QTest::newRow("30 first") << 30.0 << -1.0 << 60.0;
        QTest::newRow("1500 against 1200") << 1500.0 << 1200.0 << 1080.0;
        QTest::newRow("1000 against 1200") << 1000.0 << 1200.0 << 900.0;
    }
    void targets() {
        QFETCH(double, worked);
        QFETCH(double, previousBest);
        QFETCH(double, target);
        SoloResult r{QStringLiteral("x"), worked, 1800, std::nullopt, 0};
        if (previousBest >= 0)
            r.previous = record(QStringLiteral("x"), previousBest, previousBest, 1);
        QCOMPARE(r.target(), target);
    }

    // The plan is 600 seconds. The rows sit on both sides of each limit: 480, which is 80 percent
    // of the plan, is already on time and 479 is early; 600 is still on time and 601 is over.
    // Overtime stays at 0 for runs below the plan instead of going negative.
    void pace_data() {
        QTest::addColumn<double>("worked");
        QTest::addColumn<QString>("pace");
        QTest::addColumn<double>("overtime");
        QTest::newRow("479") << 479.0 << QStringLiteral("early") << 0.0;
        QTest::newRow("480") << 480.0 << QStringLiteral("onTime") << 0.0;
        QTest::newRow("600") << 600.0 << QStringLiteral("onTime") << 0.0;
        QTest::newRow("601") << 601.0 << QStringLiteral("over") << 1.0;
    }
    void pace() {
        QFETCH(double, worked);
        QFETCH(QString, pace);
        QFETCH(double, overtime);
        const SoloResult r{QStringLiteral("x"), worked, 600, std::nullopt, 0};
        QCOMPARE(r.pace(), pace);
        QCOMPARE(r.overtime(), overtime);
    }

    void restoringUndoesAnAttempt() {
        SoloFixture f;
        // A first attempt goes away again.
        const auto none = f.history->add(QStringLiteral("Nowe"), 300);
        // Restoring an empty record removes the task, and the name is matched without regard to
        // case here too.
        f.history->restore(QStringLiteral("nowe"), none);
        QVERIFY(!f.history->record(QStringLiteral("Nowe")));

        f.history->add(QStringLiteral("Raport"), 900);
        // The rule and the file are set before the second attempt so that the returned record
        // carries them. The later change to "Herbata" without a file must then be undone along
        // with the time, which shows that restore replaces the whole record.
        f.history->setNotes(QStringLiteral("Raport"), QStringLiteral("Kawa"), QStringLiteral("a.m4a"));
        const auto before = f.history->record(QStringLiteral("Raport"));
        const auto previous = f.history->add(QStringLiteral("raport"), 500);
        f.history->setNotes(QStringLiteral("Raport"), QStringLiteral("Herbata"), std::nullopt);
        QCOMPARE(previous, before);
        f.history->restore(QStringLiteral("RAPORT"), previous);
        QCOMPARE(f.history->record(QStringLiteral("Raport")), before);
        // The restored state must also be in the defaults, not just in memory.
        QCOMPARE(f.reloaded()->record(QStringLiteral("Raport")), before);
    }

    void rulesAndNotes() {
        SoloFixture f;
        // Nothing happens to a task without a record.
        f.history->setRule(QStringLiteral("Brak"), QStringLiteral("x"));
        f.history->setNotes(QStringLiteral("Brak"), QStringLiteral("x"), QStringLiteral("a.m4a"));
        QVERIFY(f.history->records().isEmpty());
        QVERIFY(!f.defaults->contains(QStringLiteral("soloHistory")));

        f.history->add(QStringLiteral("Mail"), 100);
        // The rule is trimmed before it is stored, line breaks included.
        f.history->setRule(QStringLiteral("mail"), QStringLiteral("  Kawa \n"));
        QCOMPARE(f.history->record(QStringLiteral("Mail"))->rule, QStringLiteral("Kawa"));
        // An empty text with a file keeps the rule and sets the file.
        f.history->setNotes(QStringLiteral("Mail"), QStringLiteral("  "), QStringLiteral("n.m4a"));
        QCOMPARE(f.history->record(QStringLiteral("Mail"))->rule, QStringLiteral("Kawa"));
        QCOMPARE(f.history->record(QStringLiteral("Mail"))->voiceNote, QStringLiteral("n.m4a"));
        // Without a file the reference goes, the file stays.
        const QString path = writeVoiceNote(QStringLiteral("n.m4a"));
        f.history->setNotes(QStringLiteral("Mail"), QString(), std::nullopt);
        QVERIFY(!f.history->record(QStringLiteral("Mail"))->voiceNote);
        QVERIFY(QFile::exists(path));
        // An empty rule is stored as an empty text.
        f.history->setRule(QStringLiteral("Mail"), QStringLiteral(" "));
        // This is where the two setters differ: setNotes keeps the old rule when the text is
        // blank, while setRule replaces it. A blank setRule is therefore the way to clear a rule,
        // and the record still holds a value afterwards.
        QCOMPARE(f.history->record(QStringLiteral("Mail"))->rule, QString(""));
        QVERIFY(f.history->record(QStringLiteral("Mail"))->rule.has_value());
    }

    void removeDeletesTheVoiceNote() {
        SoloFixture f;
        const QString path = writeVoiceNote(QStringLiteral("rec.m4a"));
        f.history->add(QStringLiteral("Mail"), 100);
        // The record stores only the file name; the path comes from joining it to the voice note
        // folder.
        f.history->setNotes(QStringLiteral("Mail"), QString(), QStringLiteral("rec.m4a"));
        f.history->add(QStringLiteral("Inne"), 100);
        f.history->remove(QStringLiteral("mail"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!f.history->record(QStringLiteral("Mail")));
        QCOMPARE(f.history->records().size(), 1);
        // Taking the value out of the defaults does not touch the records in memory. Removing a
        // task that is already gone still writes, so the value comes back with the one record
        // left, "Inne".
        f.defaults->remove(QStringLiteral("soloHistory"));
        f.history->remove(QStringLiteral("mail")); // only rewrites the value
        QCOMPARE(f.defaults->data(QStringLiteral("soloHistory")).value_or(QByteArray()),
                 SoloHistory::encode(f.history->records()));
    }

    // The stored name "../x" leads out of the voice note folder into its parent. Removing the task
    // must drop the record without following that name, or a stored text could delete files
    // elsewhere.
    void aVoiceNoteOutsideTheFolderIsNeverTouched() {
        SoloFixture f;
        f.defaults->setValue(QStringLiteral("soloHistory"),
                             fixture(QStringLiteral("voice-note-outside.json")));
        // The folder has to exist so that the path through ".." can be opened.
        QDir().mkpath(VoiceNote::folder());
        const QString outside = QDir(VoiceNote::folder()).filePath(QStringLiteral("../x"));
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto history = f.reloaded();
        // Loading keeps the name as it is; it is removal that must leave the file alone.
        QCOMPARE(history->record(QStringLiteral("raport"))->voiceNote, QStringLiteral("../x"));
        history->remove(QStringLiteral("raport"));
        QVERIFY(history->records().isEmpty());
        QVERIFY(QFile::exists(outside));
        QFile::remove(outside);
    }

    void theValidFixtureLoadsAndRoundTrips() {
        SoloFixture f;
        f.defaults->setValue(QStringLiteral("soloHistory"), fixture(QStringLiteral("valid.json")));
        auto history = f.reloaded();
        QCOMPARE(history->records().size(), 2);
        // The last time of 801.5 shows that fractions of a second survive loading.
        SoloRecord raport = record(QStringLiteral("Raport tygodniowy"), 754, 801.5, 3);
        raport.rule = QStringLiteral("Kawa i muzyka bez słów");
        raport.voiceNote = QStringLiteral("note-1.m4a");
        QCOMPARE(history->records().value(QStringLiteral("raport tygodniowy")), raport);
        QCOMPARE(history->records().value(QStringLiteral("mail")), record(QStringLiteral("Mail"), 60, 75, 2));

        const QByteArray bytes = SoloHistory::encode(history->records());
        // Looks for spaces only next to JSON punctuation, because the rule in this record contains
        // spaces of its own.
        QVERIFY(!bytes.contains("\": ") && !bytes.contains(", \"") && !bytes.contains("{ "));
        QVERIFY(!bytes.contains('\n'));
        QCOMPARE(SoloHistory::decode(bytes), std::optional(history->records()));
        // Loading wrote nothing; a change writes compact JSON that reads back.
        QCOMPARE(*f.defaults->data(QStringLiteral("soloHistory")), fixture(QStringLiteral("valid.json")));
        // 50 beats the stored best of 60, so this changes the record and forces a write.
        history->add(QStringLiteral("Mail"), 50);
        QCOMPARE(*f.defaults->data(QStringLiteral("soloHistory")), SoloHistory::encode(history->records()));
        QCOMPARE(f.reloaded()->records(), history->records());
    }

    // One bad field makes the whole value undecodable, even when the rest of the record is fine.
    // The column is a QVariant so that the last row can store a text: "{}" as a string is refused,
    // although clear() stores the same characters as bytes.
    void undecodableValuesLoadEmpty_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("no best") << QVariant(fixture(QStringLiteral("no-best.json")));
        QTest::newRow("not JSON") << QVariant(QByteArray("{\"raport\":"));
        QTest::newRow("an array") << QVariant(QByteArray("[]"));
        QTest::newRow("count with a fraction")
            << QVariant(QByteArray(R"({"a":{"name":"a","best":1,"last":1,"count":1.5}})"));
        QTest::newRow("a rule that is no text")
            << QVariant(QByteArray(R"({"a":{"name":"a","best":1,"last":1,"count":1,"rule":3}})"));
        QTest::newRow("a text, not data") << QVariant(QStringLiteral("{}"));
    }
    void undecodableValuesLoadEmpty() {
        QFETCH(QVariant, stored);
        SoloFixture f;
        f.defaults->setValue(QStringLiteral("soloHistory"), stored);
        auto history = f.reloaded();
        QVERIFY(history->records().isEmpty());
        // Loading leaves it alone; the first change keeps it aside, stamped.
        QCOMPARE(f.defaults->value(QStringLiteral("soloHistory")), stored);
        history->add(QStringLiteral("Mail"), 100);
        // The stamp comes from the fixture's clock, which is why the exact key can be expected
        // here.
        const QString copy = QStringLiteral("soloHistory.damaged-20261217T090000Z");
        QCOMPARE(history->damagedCopy(), copy);
        QCOMPARE(f.defaults->value(copy), stored);
        // The main key now holds a good value again, with just the new task in it.
        QCOMPARE(f.reloaded()->records().size(), 1);
    }

    void aLaterDamagedValueNeverReplacesAnEarlierCopy() {
        SoloFixture f;
        const QByteArray first = fixture(QStringLiteral("no-best.json"));
        const QByteArray second("not json");
        f.defaults->setValue(QStringLiteral("soloHistory"), first);
        // clear() counts as a change too, so it moves the damaged value aside before it writes the
        // empty one.
        f.reloaded()->clear();
        f.defaults->setValue(QStringLiteral("soloHistory"), second);
        auto history = f.reloaded();
        history->clear();
        const QString base = QStringLiteral("soloHistory.damaged-20261217T090000Z");
        QCOMPARE(f.defaults->data(base), std::optional(first));
        // Both copies get the same stamp because the clock gives the same time. The second
        // therefore takes the suffix "-2" instead of overwriting the first, whose bytes are
        // checked above.
        QCOMPARE(history->damagedCopy(), base + QStringLiteral("-2"));
        QCOMPARE(f.defaults->data(base + QStringLiteral("-2")), std::optional(second));
        // Once aside, later changes write only the records.
        history->add(QStringLiteral("a"), 1);
        QVERIFY(!f.defaults->contains(base + QStringLiteral("-3")));
    }

    void clearStoresAnEmptyObject() {
        SoloFixture f;
        f.history->add(QStringLiteral("Mail"), 100);
        f.history->clear();
        // Clearing keeps the key and stores an object without members, where a history that was
        // never changed has no key.
        QCOMPARE(*f.defaults->data(QStringLiteral("soloHistory")), QByteArray("{}"));
    }

    void anotherKeyKeepsItsOwnRecords() {
        SoloFixture f;
        // This history shares the defaults and the clock with the fixture's own one and differs
        // only in its key, so its attempts must not create the usual key.
        SoloHistory test(*f.defaults, QStringLiteral("soloHistorySelftest"), &f.clock);
        test.add(QStringLiteral("Mail"), 100);
        QVERIFY(f.defaults->contains(QStringLiteral("soloHistorySelftest")));
        QVERIFY(!f.defaults->contains(QStringLiteral("soloHistory")));
    }
};

// No widgets are used here, so the tests run with a core application and need no display.
QTEST_GUILESS_MAIN(TestSoloHistory)
#include "tst_solo_history.moc"
