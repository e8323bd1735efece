/*
 * Tests the records screen and the functions behind it: the order of the cards, the chart, the
 * target to beat and the removal of a task. Screen joins a history and a wins log with a view
 * whose callbacks write into beats and newTasks. A test fills the history and the log first and
 * then calls open(). Cards are looked up by key, not by the name as typed, and a wins entry
 * belongs to a record when their keys agree, so "MAIL " counts for "mail".
 */
#include "NamedButtons.h"
#include "SoloFixture.h"
#include "TestSupport.h"
#include "WaveRender.h"
#include "kit/DeleteButton.h"
#include "kit/DoneLog.h"
#include "kit/VoiceNote.h"
#include "kit/WaveStyle.h"
#include "solo/RecordsView.h"
#include "solo/SoloRecords.h"

#include <QDir>
#include <QLabel>
#include <QTimeZone>
#include <QtTest>

namespace {

PillButton* named(QWidget* root, const char* name) {
    return NamedButtons::shownNamed(root, name);
}

} // namespace

class TestRecordsView : public QObject {
    Q_OBJECT

    struct Screen {
        // The order of the members matters: the log's path needs the fixture's folder, and the
        // view, declared last, is destroyed before the history and the log it points to.
        SoloFixture f;
        DoneLog log{QDir(f.folder.path()).filePath(QStringLiteral("done.json"))};
        QList<QPair<QString, double>> beats;
        int newTasks = 0;
        std::unique_ptr<RecordsView> view;

        void open() {
            view = std::make_unique<RecordsView>(
                f.history.get(), &log, [] {},
                [this](const QString& n, double t) {
                    beats.append({n, t});
                },
                [this] { ++newTasks; }, [] {}, false);
            view->resize(640, 900);
        }
        void entry(const QString& task, double worked, qint64 minute) {
            DoneEntry e;
            e.task = task;
            e.worked = worked;
            // A larger minute means a newer entry: minute 5 is 09:05 UTC on that day.
            e.finished = QDateTime(QDate(2026, 12, 17), QTime(9, 0), QTimeZone::utc()).addSecs(minute * 60);
            log.add(e);
        }
        // Lets the events posted by a click run, so that the next check sees the cards as they are
        // after it.
        void settle() { QCoreApplication::processEvents(); }
    };

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void emptyHistory() {
        Screen s;
        s.open();
        QVERIFY(s.view->cardKeys().isEmpty());
        QVERIFY(s.view->emptyText()->isVisibleTo(s.view.get()));
        s.view->newTaskButton()->click();
        QCOMPARE(s.newTasks, 1);
    }

    void order() {
        Screen s;
        // Only raport and mail get wins entries, both with the newest at minute 5. The tie goes to
        // "Raport" since R (U+0052) is before m (U+006D). The three without entries follow as Z
        // (U+005A), z (U+007A) and ć (U+0107).
        for (const char* name : {"ćwiczenia", "zadanie", "Zadanie B", "Raport", "mail"})
            s.f.history->add(QString::fromUtf8(name), 100);
        s.entry(QStringLiteral("MAIL "), 90, 5);
        s.entry(QStringLiteral("raport"), 80, 5);
        s.entry(QStringLiteral("Raport"), 70, 1);
        s.open();
        // Newest attempt first, ties and rows without attempts by code points.
        QCOMPARE(s.view->cardKeys(),
                 (QStringList{"raport", "mail", "zadanie b", "zadanie", QString::fromUtf8("ćwiczenia")}));
        QVERIFY(SoloRecords::nameBefore(QStringLiteral("Zeta"), QStringLiteral("alfa")));
        QVERIFY(SoloRecords::nameBefore(QStringLiteral("z"), QString::fromUtf8("ć")));
        // By raw code points c would come before ć. The two spellings are the same letter,
        // decomposed and composed, so the first does not go ahead of the second.
        QVERIFY(!SoloRecords::nameBefore(QString::fromUtf8("c\u0301"), QString::fromUtf8("ć")));
    }

    void eightBarsAndTheMintRecord() {
        SoloHistory::Records records;
        SoloRecord r;
        r.name = QStringLiteral("Mail");
        r.best = 30;
        records.insert(QStringLiteral("mail"), r);
        QVector<DoneEntry> entries;
        for (int i = 0; i < 11; ++i) {
            DoneEntry e;
            e.task = QStringLiteral("mail");
            // Entry 10 is the oldest and entry 0 the newest. The eight newest are entries 7 to 0,
            // which gives 67 down to 60, and the two of 30 seconds fall outside the chart.
            e.worked = i == 9 || i == 10 ? 30 : 60 + i;
            e.finished = QDateTime(QDate(2026, 12, 1), QTime(8, 0), QTimeZone::utc()).addDays(10 - i);
            entries.append(e);
        }
        const auto rows = SoloRecords::rows(records, entries);
        const QVector<double> values = SoloRecords::chartValues(rows.first());
        // Oldest first: the entries finished in reverse order of adding.
        QCOMPARE(values.size(), 8);
        QCOMPARE(values.first(), 67.0);
        QCOMPARE(values.last(), 60.0);
        QCOMPARE(values.at(0), 67.0);
        QVERIFY(SoloRecords::barIsRecord(30.4, 30) && !SoloRecords::barIsRecord(30.5, 30));
        // The longest value shown gets the full height of 30, and zero still gets a bar of 4.
        QCOMPARE(SoloRecords::barHeight(67, values), 30.0);
        QCOMPARE(SoloRecords::barHeight(0, values), 4.0);
        // Durations of a second or less use the scale 1.
        QCOMPARE(SoloRecords::barHeight(0.5, {0.5, 1.0}), 15.0);
    }

    void beatTargets_data() {
        QTest::addColumn<double>("best");
        QTest::addColumn<double>("target");
        QTest::addColumn<QString>("label");
        // The targets fit nine tenths of the best time in whole minutes, with one minute as the
        // least: 600 gives 540, 330 gives 297 and so 300, and 25 gives 22.5 and so 60.
        QTest::newRow("25 s") << 25.0 << 60.0 << QStringLiteral("Pobij · cel 1:00");
        QTest::newRow("10:00") << 600.0 << 540.0 << QStringLiteral("Pobij · cel 9:00");
        QTest::newRow("5:30") << 330.0 << 300.0 << QStringLiteral("Pobij · cel 5:00");
        QTest::newRow("2 h") << 7200.0 << 6480.0 << QStringLiteral("Pobij · cel 1:48:00");
    }
    void beatTargets() {
        QFETCH(double, best);
        QFETCH(double, target);
        QFETCH(QString, label);
        Screen s;
        s.f.history->add(QString(), best);
        s.open();
        QWidget* card = s.view->card(QString());
        QVERIFY(card);
        QCOMPARE(s.view->cardName(QString()), QStringLiteral("Zadanie bez nazwy"));
        PillButton* beat = named(card, "beat");
        QCOMPARE(beat->text(), label);
        beat->click();
        // The callback gets the name as stored, here empty, and not the words shown on the card.
        QCOMPARE(s.beats, (QList<QPair<QString, double>>{{QString(), target}}));
    }

    void deleteAsksThenRemovesRecordAttemptsAndNote() {
        Screen s;
        QDir().mkpath(VoiceNote::folder());
        const QString note = QDir(VoiceNote::folder()).filePath(QStringLiteral("n.m4a"));
        QFile file(note);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        s.f.history->add(QStringLiteral("Raport"), 100);
        s.f.history->setNotes(QStringLiteral("Raport"), QStringLiteral("Kawa"), QStringLiteral("n.m4a"));
        s.f.history->add(QStringLiteral("Mail"), 60);
        s.entry(QStringLiteral("raport "), 100, 1);
        // Contains the name but has another key, so it has to survive the deletion, whereas
        // "raport " with its trailing space goes.
        s.entry(QStringLiteral("Pisanie: raport"), 100, 2);
        s.entry(QStringLiteral("Mail"), 60, 3);
        int reported = 0;
        s.log.onRemoved = [&](const QVector<DoneEntry>& removed) { reported += int(removed.size()); };
        s.open();
        auto* remove = s.view->card(QStringLiteral("raport"))->findChild<DeleteButton*>();
        remove->trashButton()->click();
        s.settle();
        QCOMPARE(s.view->confirming(), std::optional(QStringLiteral("raport")));
        // Asking on another card moves the question there.
        s.view->card(QStringLiteral("mail"))->findChild<DeleteButton*>()->trashButton()->click();
        s.settle();
        QCOMPARE(s.view->confirming(), std::optional(QStringLiteral("mail")));
        s.view->card(QStringLiteral("mail"))->findChild<DeleteButton*>()->cancelButton()->click();
        s.settle();
        QVERIFY(!s.view->confirming());
        // The card is looked up again after each settle() instead of keeping a pointer to it,
        // since the view may have replaced it.
        s.view->card(QStringLiteral("raport"))->findChild<DeleteButton*>()->trashButton()->click();
        s.settle();
        auto* asking = s.view->card(QStringLiteral("raport"));
        QCOMPARE(asking->findChild<QLabel*>(QStringLiteral("question"))->text(),
                 QStringLiteral("Usunąć rekord, próby i nagranie?"));
        asking->findChild<DeleteButton*>()->deleteButton()->click();
        s.settle();
        QCOMPARE(s.view->cardKeys(), QStringList{"mail"});
        QVERIFY(!QFile::exists(note));
        QCOMPARE(s.log.entries().size(), 2);
        QCOMPARE(reported, 1);
        QCOMPARE(s.log.entries().first().task, QStringLiteral("Pisanie: raport"));
    }

    void render() {
        Screen empty;
        empty.open();
        WaveRender::save(WaveRender::onWave(empty.view.get(), QSize(640, 600)),
                         QStringLiteral("solo-records-empty.png"));
        Screen s;
        s.f.history->add(QStringLiteral("Raport tygodniowy"), 754);
        s.f.history->setRule(QStringLiteral("Raport tygodniowy"), QStringLiteral("Kawa i muzyka bez słów"));
        s.f.history->add(QStringLiteral("Mail"), 300);
        // Entry 6 equals the best time of 754 and the others run from 800 to 1200, so just one of
        // the eight newest, 3 to 10, is the record.
        for (int i = 0; i < 11; ++i)
            s.entry(QStringLiteral("Raport tygodniowy"), i == 6 ? 754 : 800 + 40 * i, i);
        s.open();
        QImage full = WaveRender::onWave(s.view.get(), QSize(640, 700));
        QVERIFY(!full.isNull());
        WaveRender::save(full, QStringLiteral("solo-records-full.png"));
    }
};

QTEST_MAIN(TestRecordsView)
#include "tst_records_view.moc"
