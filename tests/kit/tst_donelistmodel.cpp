/*
 * Checks, without a window, how finished tasks become what the done list shows: badges, day
 * groups, day titles, detail lines and summary tiles. The badge tests build a whole log from short
 * rows of task, worked and planned seconds, because a record can be judged only against the other
 * entries of the same task. The other model tests call static functions and pass in the zone and
 * the current time where these matter, so the machine's own clock and zone don't decide the
 * result. A method ending in _data fills a table, and its namesake then runs once for each row.
 */
#include "kit/DoneListModel.h"
#include "kit/Palette.h"

#include <QTimeZone>
#include <QtTest>

namespace {

using Kind = WinBadge::Kind;

// Just the fields the badge rules are tested on, so that a log fits on one table line. A planned
// of 0 means the task had no plan.
struct Win {
    QString task;
    double worked;
    double planned = 0;
};

// The default finish time is the same for each entry, so in the badge tests entries differ by task
// and seconds and not by when they ended.
DoneEntry entry(const QString& task, double worked, double planned = 0,
                const QDateTime& finished = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC)) {
    DoneEntry e;
    e.task = task;
    e.worked = worked;
    e.planned = planned;
    e.finished = finished;
    return e;
}

QDateTime utc(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// One hour ahead of UTC in December. The tests keep their inputs in UTC and convert through this
// zone, which shows up code that takes the UTC date for the local one.
const QTimeZone warsaw("Europe/Warsaw");

} // namespace

// QTest keeps table cells as QVariant, so both types must be declared here, at global scope and
// before the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(QList<Win>)
Q_DECLARE_METATYPE(WinBadge::Kind)

class TestDoneListModel : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a whole log and the index of the entry to judge; the other entries are there
    // to compete for the record.
    void badgeRules_data() {
        QTest::addColumn<QList<Win>>("log");
        QTest::addColumn<int>("index");
        QTest::addColumn<Kind>("expected");

        // 1500 seconds. The rows below pin both limits to the second: 1199 is early and 1200,
        // which is 80% of the plan, is on time; 1500 is still on time and 1501 is late.
        const double plan = 25 * 60;
        QTest::newRow("19:59 of 25:00 is early") << QList<Win>{{"Raport", 1199, plan}} << 0 << Kind::early;
        QTest::newRow("20:00 of 25:00 is on time") << QList<Win>{{"Raport", 1200, plan}} << 0 << Kind::onTime;
        QTest::newRow("25:00 of 25:00 is on time") << QList<Win>{{"Raport", 1500, plan}} << 0 << Kind::onTime;
        QTest::newRow("25:01 of 25:00 is late") << QList<Win>{{"Raport", 1501, plan}} << 0 << Kind::late;
        QTest::newRow("no plan is done") << QList<Win>{{"Raport", 1501, 0}} << 0 << Kind::done;
        // Without a check for plans at or below zero, 10 worked seconds against -5 would come out
        // as late.
        QTest::newRow("negative plan is done") << QList<Win>{{"Raport", 10, -5}} << 0 << Kind::done;

        // The 900 s entry used 60% of its plan, so on its own it would be early; the record comes
        // before the plan rules. The 1200 s entry loses the record and is judged by its plan
        // again, at exactly 80%.
        const QList<Win> twice{{"Raport", 1200, plan}, {"Raport", 900, plan}};
        QTest::newRow("faster of two gets the crown") << twice << 1 << Kind::record;
        QTest::newRow("slower of two falls to the plan") << twice << 0 << Kind::onTime;
        // Equal best times share the crown, whichever was added first. The 1000 s entry has no
        // plan to fall back on, so it is plain done.
        const QList<Win> tie{{"Raport", 900, 0}, {"Raport", 900, 0}, {"Raport", 1000, 0}};
        QTest::newRow("tie: first") << tie << 0 << Kind::record;
        QTest::newRow("tie: second") << tie << 1 << Kind::record;
        QTest::newRow("tie: slower") << tie << 2 << Kind::done;
        // If the two spellings counted as two tasks, the first would have no rival and, with no
        // plan, would come out as done.
        const QList<Win> spelled{{"  RAPORT   kwartalny ", 600, 0}, {"raport kwartalny", 700, 0}};
        QTest::newRow("other capitals and spaces are the same task") << spelled << 0 << Kind::record;
        // One name is the start of the other here, so comparing by prefix instead of by the whole
        // key would wrongly give the 600 s entry a record.
        QTest::newRow("different tasks never share a record")
            << QList<Win>{{"Raport", 600, 0}, {"Raporty", 700, 0}} << 0 << Kind::done;

        // 300 s beats 900 s, so this entry would hold the record if the reading prefix were not
        // looked at first.
        const QList<Win> reading{{"Czytanie: Lalka", 300, 0}, {"Czytanie: Lalka", 900, 0}};
        QTest::newRow("reading wins over the record") << reading << 0 << Kind::reading;
        QTest::newRow("lower-case reading prefix does not count")
            << QList<Win>{{"czytanie: Lalka", 300, 0}, {"czytanie: Lalka", 900, 0}} << 0 << Kind::record;
        QTest::newRow("reading prefix needs its colon")
            << QList<Win>{{"Czytanie Lalka", 300, 0}} << 0 << Kind::done;
        // 600 of 600 seconds is on time and also the faster of the two, so this row shows
        // meditation coming before both the record and the plan.
        QTest::newRow("meditation needs no colon")
            << QList<Win>{{"Medytacja 10 min", 600, 600}, {"Medytacja 10 min", 900, 600}} << 0
            << Kind::meditation;
        QTest::newRow("lower-case meditation prefix does not count")
            << QList<Win>{{"medytacja", 600, 600}} << 0 << Kind::onTime;
        // Writing has no badge of its own: 400 s beats 500 s and takes the record as with an
        // ordinary task.
        QTest::newRow("writing wins use the record and plan rules")
            << QList<Win>{{"Pisanie: Powieść", 500, 0}, {"Pisanie: Powieść", 400, 0}} << 1 << Kind::record;
    }

    void badgeRules() {
        QFETCH(QList<Win>, log);
        QFETCH(int, index);
        QFETCH(Kind, expected);
        QVector<DoneEntry> entries;
        // WinBadges gets the full log first and is then asked about one entry. Building it from
        // that entry alone would leave no rival and could never give a record.
        for (const Win& w : log)
            entries.push_back(entry(w.task, w.worked, w.planned));
        QCOMPARE(WinBadges(entries).badge(entries.at(index)).kind, expected);
    }

    // Meditation, early and on time share one colour, so for these three the symbol and the label
    // carry the difference.
    void badgeLooks_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("label");
        QTest::newRow("reading") << Kind::reading << "book.fill" << Color::hex(0xFFB86B) << "Czytanie";
        QTest::newRow("meditation") << Kind::meditation << "leaf.fill" << Color::hex(0xB9F3D0) << "Medytacja";
        QTest::newRow("record") << Kind::record << "crown.fill" << Color::winGold() << "Rekord";
        QTest::newRow("early") << Kind::early << "bolt.fill" << Color::hex(0xB9F3D0) << "Przed czasem";
        QTest::newRow("on time") << Kind::onTime << "checkmark" << Color::hex(0xB9F3D0) << "W czasie";
        QTest::newRow("late") << Kind::late << "flame.fill" << Color::hex(0xFF9F6B) << "Dokończone po czasie";
        QTest::newRow("done") << Kind::done << "flag.checkered" << Color::hex(0x9CC8FF) << "Wykonane";
    }

    void badgeLooks() {
        QFETCH(Kind, kind);
        const WinBadge b = WinBadge::of(kind);
        QCOMPARE(b.kind, kind);
        // QTEST compares with the named column of the current row, and the value's type must be
        // exactly the column's type.
        QTEST(b.symbol, "symbol");
        QTEST(b.color, "color");
        QTEST(b.label, "label");
    }

    void dayGroupsNewestFirstInTheZone() {
        // 23:30 UTC on the 16th is already the 17th in Warsaw.
        const QVector<DoneEntry> log{
            entry("a", 1, 0, utc(2026, 12, 16, 12, 0)), entry("b", 1, 0, utc(2026, 12, 16, 23, 30)),
            entry("c", 1, 0, utc(2026, 12, 17, 8, 0)),  entry("d", 1, 0, utc(2026, 12, 14, 8, 0)),
            entry("e", 1, 0, utc(2026, 12, 17, 8, 0)),  entry("f", 1, 0, utc(2026, 12, 16, 9, 0)),
        };
        // In Warsaw b falls at 00:30 on the 17th, before c and e at 09:00, so the newest day reads
        // c, e, b. The 15th has no entries and gets no group.
        const QVector<DayGroup> groups = DoneListModel::days(log, warsaw);
        QStringList seen;
        for (const DayGroup& g : groups) {
            QString tasks;
            for (const DoneEntry& e : g.entries)
                tasks += e.task;
            // Each group is flattened to one string, such as "2026-12-16 af", so a single
            // comparison covers the days, their order and the order inside them.
            seen << g.day.toString(Qt::ISODate) + QLatin1Char(' ') + tasks;
        }
        // Same finish time keeps the order of adding: c before e.
        QCOMPARE(seen, QStringList({"2026-12-17 ceb", "2026-12-16 af", "2026-12-14 d"}));

        const QVector<DayGroup> inUtc = DoneListModel::days(log, QTimeZone::utc());
        QCOMPARE(inUtc.size(), 3);
        QCOMPARE(inUtc.at(1).entries.size(), 3); // b stays on the 16th in UTC
        QVERIFY(DoneListModel::days({}, warsaw).isEmpty());
    }

    void dayTitle_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("title");
        // 10:00 in Warsaw, the same date as in UTC, so these rows test the wording and not the
        // zone.
        const QDateTime morning = utc(2026, 12, 17, 9, 0);
        QTest::newRow("today") << morning << QDate(2026, 12, 17) << "Dziś";
        QTest::newRow("yesterday") << morning << QDate(2026, 12, 16) << "Wczoraj";
        QTest::newRow("two days ago") << morning << QDate(2026, 12, 15) << "Wtorek, 15 Grudnia";
        QTest::newRow("wednesday keeps its accent") << morning << QDate(2026, 12, 9) << "Środa, 9 Grudnia";
        QTest::newRow("month in the genitive") << morning << QDate(2026, 3, 3) << "Wtorek, 3 Marca";
        // A day after today must not be caught by the yesterday or today wording, so it gets the
        // full date.
        QTest::newRow("future day is a date") << morning << QDate(2026, 12, 18) << "Piątek, 18 Grudnia";
        // Half past midnight in Warsaw is still 23:30 in UTC.
        const QDateTime pastMidnight = utc(2026, 12, 17, 23, 30);
        QTest::newRow("after midnight: today") << pastMidnight << QDate(2026, 12, 18) << "Dziś";
        QTest::newRow("after midnight: yesterday") << pastMidnight << QDate(2026, 12, 17) << "Wczoraj";
    }

    void dayTitle() {
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        QTEST(DoneListModel::dayTitle(day, now, warsaw), "title");
    }

    void capitalizeWords_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("date") << "poniedziałek, 3 marca"
                              << "Poniedziałek, 3 Marca";
        QTest::newRow("rest lowered") << "ŚRODA, 9 GRUDNIA"
                                      << "Środa, 9 Grudnia";
        // The digit counts as the start of the word, so the m after it stays small.
        QTest::newRow("digit starts a word") << "3marca"
                                             << "3marca";
        QTest::newRow("empty") << ""
                               << "";
    }

    void capitalizeWords() {
        QFETCH(QString, in);
        QTEST(DoneListModel::capitalizeWords(in), "out");
    }

    void detailText_data() {
        QTest::addColumn<double>("planned");
        QTest::addColumn<QString>("text");
        QTest::newRow("with a plan") << 1500.0 << "15:05 · plan 25:00";
        // 3725 s is 3600 + 120 + 5, so an hour part appears and the minutes are padded to two
        // digits.
        QTest::newRow("plan over an hour") << 3725.0 << "15:05 · plan 1:02:05";
        QTest::newRow("no plan") << 0.0 << "15:05";
        QTest::newRow("negative plan") << -60.0 << "15:05";
    }

    void detailText() {
        QFETCH(double, planned);
        // 14:05 UTC is 15:05 in Warsaw in winter.
        QTEST(DoneListModel::detailText(entry("x", 60, planned, utc(2026, 12, 17, 14, 5)), warsaw), "text");
    }

    // The label follows the Polish plural: 1 has its own form, 2 to 4 take another, and 0 and 5
    // onwards a third. Looking at the last digit alone is not enough, since 12 and 14 go with 5
    // while 22 goes with 2. For the streak just 1 differs.
    void summaryTiles_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("streak");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("empty") << 0 << 0.0 << 0
                               << QStringList{"0", "zwycięstw", "0:00", "w grze", "0", "dni z rzędu"};
        QTest::newRow("one") << 1 << 61.0 << 1
                             << QStringList{"1", "zwycięstwo", "1:01", "w grze", "1", "dzień z rzędu"};
        QTest::newRow("three") << 3 << 3600.0 << 2
                               << QStringList{"3", "zwycięstwa", "1:00:00", "w grze", "2", "dni z rzędu"};
        QTest::newRow("five") << 5 << 0.0 << 5
                              << QStringList{"5", "zwycięstw", "0:00", "w grze", "5", "dni z rzędu"};
        QTest::newRow("twelve") << 12 << 0.0 << 0
                                << QStringList{"12", "zwycięstw", "0:00", "w grze", "0", "dni z rzędu"};
        QTest::newRow("fourteen") << 14 << 0.0 << 0
                                  << QStringList{"14", "zwycięstw", "0:00", "w grze", "0", "dni z rzędu"};
        QTest::newRow("twenty-two") << 22 << 0.0 << 22
                                    << QStringList{"22", "zwycięstwa", "0:00", "w grze", "22", "dni z rzędu"};
    }

    void summaryTiles() {
        QFETCH(int, count);
        QFETCH(double, total);
        QFETCH(int, streak);
        WinsSummary s;
        s.count = count;
        s.total = total;
        s.streak = streak;
        s.today = 7; // never shown on the list
        const auto tiles = DoneListModel::summaryTiles(s);
        QStringList texts;
        for (const auto& t : tiles)
            texts << t.value << t.label;
        // This comes before the indexing below: QTEST leaves the method on a mismatch, and six
        // matching texts mean there are three tiles to index.
        QTEST(texts, "texts");
        QCOMPARE(tiles[0].symbol, QStringLiteral("trophy.fill"));
        QCOMPARE(tiles[1].symbol, QStringLiteral("clock.fill"));
        QCOMPARE(tiles[2].symbol, QStringLiteral("flame.fill"));
    }
};

QTEST_GUILESS_MAIN(TestDoneListModel)
#include "tst_donelistmodel.moc"
