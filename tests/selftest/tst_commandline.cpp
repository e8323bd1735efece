/*
 * Checks how the program's arguments select what it does. CommandLine keeps the arguments, choose
 * walks a fixed table of switches and returns the mode with the position of its switch, and
 * argumentAfter turns that position into the path. The order of the table decides between several
 * switches, not their order on the line. A separate pair of switches selects no mode here but
 * names the stored settings to be removed before a scripted run.
 */
#include "platform/Defaults.h"
#include "selftest/CommandLine.h"

#include <QTemporaryDir>
#include <QtTest>

// Lets the mode be stored in and fetched from the test table.
Q_DECLARE_METATYPE(CommandMode)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void choosesFirstRowThatApplies_data();
    void choosesFirstRowThatApplies();
    void everySwitchRunsItsOwnMode();
    void pathIsTheArgumentAfterTheFirstOccurrence();
    void testKeysOfBothSwitches_data();
    void testKeysOfBothSwitches();
    void resetRemovesKeysInOrderAndKeepsOthers();
    void stripTimes();
};

void TestCommandLine::choosesFirstRowThatApplies_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<CommandMode>("mode");
    QTest::addColumn<int>("index");

    using M = CommandMode;
    // Start is the answer when no row of the table applies, and −1 stands for no position.
    QTest::newRow("no arguments") << QStringList{} << M::Start << -1;
    QTest::newRow("unknown arguments") << QStringList{"--verbose", "x.png", "-render-icon"} << M::Start << -1;
    QTest::newRow("case matters") << QStringList{"--Render-Icon", "x.png", "--SELFTEST"} << M::Start << -1;
    QTest::newRow("whole argument only")
        << QStringList{"--render-icon=x.png", "--selftest2"} << M::Start << -1;
    // The index counts the program path as 0, and it is the place of the switch, not of its path.
    QTest::newRow("icon") << QStringList{"--render-icon", "icon.png"} << M::RenderIcon << 1;
    // A switch that needs a path does not apply when nothing follows it, and the search goes on to
    // later rows of the table.
    QTest::newRow("icon last is skipped") << QStringList{"--render-icon"} << M::Start << -1;
    QTest::newRow("strip last, selftest earlier")
        << QStringList{"--selftest", "--render-strip"} << M::EngineSelfTest << -1;
    QTest::newRow("render switch first whatever the order")
        << QStringList{"--selftest", "--render-icon", "a.png"} << M::RenderIcon << 2;
    QTest::newRow("strip then icon: icon wins")
        << QStringList{"--render-strip", "s.png", "--render-icon", "i.png"} << M::RenderIcon << 3;
    QTest::newRow("icon takes a switch as its path")
        << QStringList{"--render-icon", "--selftest"} << M::RenderIcon << 1;
    QTest::newRow("icon takes the strip switch as its path")
        << QStringList{"--render-icon", "--render-strip"} << M::RenderIcon << 1;
    // The first occurrence, at 1, has a path after it; the one at the end is not looked at.
    QTest::newRow("last of a repeated switch does not count")
        << QStringList{"--render-icon", "a.png", "--render-icon"} << M::RenderIcon << 1;
    // The scene switch comes before the music one in the table. Its first occurrence is at 2, and
    // the second occurrence serves as its path.
    QTest::newRow("only the first occurrence counts")
        << QStringList{"--music-selftest", "--render-scene", "--render-scene"} << M::RenderScene << 2;
    // The icon row is tried first, but its switch is the last argument and has no path. The strip
    // row then applies, with the icon switch as its path.
    QTest::newRow("icon only as the strip's path")
        << QStringList{"--render-strip", "--render-icon"} << M::RenderStrip << 1;
    // A mode without a path reports −1 even though its switch is on the line.
    QTest::newRow("music before writing")
        << QStringList{"--render-writing", "w.png", "--music-selftest"} << M::MusicSelfTest << -1;
    QTest::newRow("shelf before sync")
        << QStringList{"--sync-selftest", "--reading-shelf-selftest"} << M::ReadingShelfSelfTest << -1;
    QTest::newRow("reading before shelf")
        << QStringList{"--reading-shelf-selftest", "--render-reading", "r.png"} << M::RenderReading << 2;
    QTest::newRow("companions before reading")
        << QStringList{"--render-reading", "r.png", "--render-companions", "c.png"} << M::RenderCompanions
        << 3;
    QTest::newRow("bubble before companions")
        << QStringList{"--render-companions", "c.png", "--bubble-selftest", "b.png"} << M::BubbleSelfTest
        << 3;
    QTest::newRow("engine self-test last of the modes")
        << QStringList{"--selftest", "--gui-selftest", "/tmp/out"} << M::EngineSelfTest << -1;
    // These switches are absent from the mode table, so the application starts as usual.
    QTest::newRow("scripted tests start the application")
        << QStringList{"--opening-selftest", "/tmp/a", "--gui-selftest"} << M::Start << -1;
    QTest::newRow("launch switches start the application")
        << QStringList{"--drag-selftest", "--mic-probe", "--expand-selftest", "/tmp/e"} << M::Start << -1;
    QTest::newRow("an empty path still counts") << QStringList{"--render-icon", ""} << M::RenderIcon << 1;
}

void TestCommandLine::choosesFirstRowThatApplies() {
    QFETCH(QStringList, args);
    QFETCH(CommandMode, mode);
    QFETCH(int, index);
    // The fetched list is a copy, so the program path can be added without touching the table.
    args.prepend(QStringLiteral("/usr/bin/orvo"));
    const CommandLine line(args);
    const CommandLine::Choice choice = line.choose();
    QCOMPARE(choice.mode, mode);
    QCOMPARE(choice.index, index);
}

void TestCommandLine::everySwitchRunsItsOwnMode() {
    const QList<CommandSwitch>& table = CommandLine::modeSwitches();
    // A new switch must be added here and at its place in the order below, since that place is its
    // priority.
    QCOMPARE(table.size(), 16);
    const QStringList order = {
        "--render-icon",        "--render-strip",           "--render-scene",    "--render-opening",
        "--render-whatsup",     "--render-setup",           "--bubble-selftest", "--render-companions",
        "--render-reading",     "--reading-shelf-selftest", "--sync-selftest",   "--render-meditation",
        "--render-inspiration", "--music-selftest",         "--render-writing",  "--selftest"};
    const QStringList standalone = {"--reading-shelf-selftest", "--sync-selftest", "--music-selftest",
                                    "--selftest"};
    for (int i = 0; i < table.size(); ++i) {
        const QString name = QString::fromLatin1(table[i].name);
        QCOMPARE(name, order[i]);
        QCOMPARE(table[i].needsPath, !standalone.contains(name));
        QCOMPARE(QString::fromLatin1(CommandLine::switchName(table[i].mode)), name);
        QStringList args{"orvo", name};
        // Without a following argument the switch would be skipped and the mode would come out as
        // Start.
        if (table[i].needsPath)
            args << "out.png";
        QCOMPARE(CommandLine(args).choose().mode, table[i].mode);
    }
}

void TestCommandLine::pathIsTheArgumentAfterTheFirstOccurrence() {
    // The first occurrence wins and takes whatever follows it, even another switch; second.png is
    // never used.
    const CommandLine line({"orvo", "--render-icon", "--selftest", "--render-icon", "second.png"});
    const auto choice = line.choose();
    QCOMPARE(choice.index, 1);
    QCOMPARE(line.argumentAfter(choice.index), QStringLiteral("--selftest"));
    // Position 4 is the last argument, so nothing follows. For −1 the answer is empty too, and not
    // the program path at 0.
    QCOMPARE(line.argumentAfter(4), QString());
    QCOMPARE(line.argumentAfter(-1), QString());
    // The program path is no switch.
    QCOMPARE(CommandLine({"--selftest"}).choose().mode, CommandMode::Start);
}

void TestCommandLine::testKeysOfBothSwitches_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("keys");
    // Expected lists are compared with their order, and the keys of the opening switch come first
    // even when the other switch leads on the line.
    const QStringList opening = {"challengeProfile", "devaOnboarded", "challengeUseLLM"};
    const QStringList gui = {"ghostMode", "bookX", "bookY", "devaPollLog", "alwaysOnTop"};
    QTest::newRow("none") << QStringList{"--drag-selftest"} << QStringList{};
    QTest::newRow("opening without folder") << QStringList{"--opening-selftest"} << opening;
    QTest::newRow("opening with folder") << QStringList{"--opening-selftest", "/tmp/out"} << opening;
    QTest::newRow("gui without folder") << QStringList{"--gui-selftest"} << gui;
    QTest::newRow("both, gui first on the line")
        << QStringList{"--gui-selftest", "/tmp/g", "--opening-selftest"} << opening + gui;
    // A repeated switch adds its keys once.
    QTest::newRow("repeated") << QStringList{"--gui-selftest", "--gui-selftest"} << gui;
}

void TestCommandLine::testKeysOfBothSwitches() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, keys);
    args.prepend(QStringLiteral("orvo"));
    QCOMPARE(CommandLine(args).keysToReset(), keys);
}

void TestCommandLine::resetRemovesKeysInOrderAndKeepsOthers() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Defaults defaults(dir.filePath(QStringLiteral("test.defaults")));
    const QStringList all = CommandLine::openingSelfTestKeys() + CommandLine::guiSelfTestKeys();
    for (const QString& key : all)
        defaults.setValue(key, true);
    // Seven of the eight keys are left, to show that removing an absent key sends no change
    // signal.
    defaults.remove(QStringLiteral("bookY")); // an absent key is simply not there afterwards
    defaults.setValue(QStringLiteral("soloMusic"), true);
    defaults.setValue(QStringLiteral("medMinutes"), 10);

    QStringList removed;
    // Connected after the values are set, so that the list holds removals alone.
    connect(&defaults, &Defaults::changed, this, [&](const QString& key) { removed << key; });
    CommandLine({"orvo", "--gui-selftest", "--opening-selftest", "/tmp/x"}).resetTestKeys(defaults);

    QStringList expected = all;
    expected.removeOne(QStringLiteral("bookY"));
    QCOMPARE(removed, expected);
    for (const QString& key : all)
        QVERIFY2(!defaults.contains(key), qPrintable(key));
    // A second object reads the same file while the first is still alive, which shows that the
    // removals have already been written to disk.
    Defaults reread(defaults.filePath());
    for (const QString& key : all)
        QVERIFY2(!reread.contains(key), qPrintable(key));
    // Settings outside the two key lists must come through with their values.
    QCOMPARE(reread.boolValue(QStringLiteral("soloMusic"), false), true);
    QCOMPARE(reread.integer(QStringLiteral("medMinutes")), std::optional<qint64>(10));
}

void TestCommandLine::stripTimes() {
    const QList<double>& times = CommandLine::stripTimes();
    QCOMPARE(times.size(), 31);
    QCOMPARE(times.first(), 3.9);
    // Besides the ends, two inner positions are pinned, so that a time inserted or dropped in the
    // middle shows even if the total stays 31.
    QCOMPARE(times.last(), 19.2);
    QCOMPARE(times.at(13), 12.2);
    QCOMPARE(times.at(19), 16.9);
    QVERIFY(std::is_sorted(times.begin(), times.end()));
}

// A core application without a GUI is enough: the tests work on arguments and a settings file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
