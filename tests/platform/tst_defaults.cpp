/*
 * Checks Defaults, a store of typed settings kept in one file: what it writes, what it reads back
 * and what it does when the file or disk is bad. A restart is played by opening a second Defaults
 * on the same path. setValue() changes the value in memory and writes the file at once; when that
 * write fails, sync() tries again later. encode() and decode() are also called directly, to pin
 * the exact bytes and to plant values in a file without going through setValue(). Each test works
 * in its own temporary folder, except the one for the standard instance.
 */
#include "DamagedSettings.h"
#include "FailingDisk.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "platform/Defaults.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace TestFiles;

class TestDefaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void typesSurviveARestart_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::newRow("bool true") << QVariant(true) << int(QMetaType::Bool);
        QTest::newRow("bool false") << QVariant(false) << int(QMetaType::Bool);
        QTest::newRow("int") << QVariant(42) << int(QMetaType::Int);
        QTest::newRow("double") << QVariant(1234.5) << int(QMetaType::Double);
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << int(QMetaType::QString);
        QTest::newRow("data") << QVariant(QByteArray("{\"a\":1}")) << int(QMetaType::QByteArray);
        QTest::newRow("polish text") << QVariant(QStringLiteral("Żółw")) << int(QMetaType::QString);
    }
    void typesSurviveARestart() {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.defaults"));
        {
            // Closed at the end of the block, so the next instance can know the value only from
            // the file.
            Defaults d(path);
            d.setValue(QStringLiteral("key"), value);
        }
        Defaults again(path);
        const QVariant read = again.value(QStringLiteral("key"));
        // Checked apart from the value, because QVariant may call numbers of different types
        // equal: an int 42 equals a double 42.0.
        QCOMPARE(read.typeId(), type);
        QCOMPARE(read, value);
    }

    // Getters do not convert between kinds: a text or a Boolean is no number, and a number is no
    // text. A value of the wrong kind reads like a missing one, so boolValue() falls back to the
    // default it is given.
    void typedReadsFollowTheStoredType() {
        QTemporaryDir dir;
        Defaults d(dir.filePath(QStringLiteral("d.defaults")));
        d.setValue(QStringLiteral("flag"), QStringLiteral("true"));
        d.setValue(QStringLiteral("on"), true);
        d.setValue(QStringLiteral("x"), 12.75);
        QCOMPARE(d.boolValue(QStringLiteral("flag"), false), false); // a text is no Boolean
        QCOMPARE(d.boolValue(QStringLiteral("on"), false), true);
        QCOMPARE(d.boolValue(QStringLiteral("missing"), true), true);
        QCOMPARE(d.number(QStringLiteral("x")).value(), 12.75);
        // The fraction is cut off, not rounded: 12.75 gives 12, where rounding would give 13.
        QCOMPARE(d.integer(QStringLiteral("x")).value(), 12);
        QVERIFY(!d.number(QStringLiteral("flag")));
        QVERIFY(!d.number(QStringLiteral("on")));
        QVERIFY(!d.text(QStringLiteral("x")));
        QVERIFY(!d.value(QStringLiteral("missing")).isValid());
    }

    void removeDeletesAcrossRestart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.defaults"));
        {
            Defaults d(path);
            d.setValue(QStringLiteral("a"), 1);
            d.setValue(QStringLiteral("b"), 2);
            // Created after the two setValue() calls, so it counts removals alone. Removing a key
            // that is not there emits nothing, which leaves the count at 1.
            QSignalSpy spy(&d, &Defaults::changed);
            d.remove(QStringLiteral("a"));
            d.remove(QStringLiteral("never-there"));
            QCOMPARE(spy.count(), 1);
        }
        Defaults again(path);
        QVERIFY(!again.contains(QStringLiteral("a")));
        QCOMPARE(again.value(QStringLiteral("b")).toInt(), 2);
    }

    void readsWhatTheEarlierVersionWrote() {
        // The earlier version let QDataStream write the whole map; so does encode().
        QVariantMap map;
        map.insert(QStringLiteral("on"), true);
        map.insert(QStringLiteral("n"), 7);
        map.insert(QStringLiteral("x"), -12.25);
        // Needs more than 32 bits, so it shows that a wide integer is not narrowed on the way.
        map.insert(QStringLiteral("big"), qint64(1) << 40);
        // Must come back as a float; the loop below compares type ids and would notice a double.
        map.insert(QStringLiteral("f"), 0.5f);
        map.insert(QStringLiteral("text"), QStringLiteral("Żółw 🐢"));
        map.insert(QStringLiteral("empty"), QString());
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        map.insert(QStringLiteral("data"), QByteArray("\0\1\2", 3));
        map.insert(QStringLiteral("names"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        map.insert(QStringLiteral("frame"), QRect(10, 20, 300, 400));
        map.insert(QStringLiteral("when"), QDateTime(QDate(2026, 12, 17), QTime(9, 41, 7), Qt::UTC));
        map.insert(QStringLiteral("nested"),
                   QVariantList{1, QVariantList{QStringLiteral("deep"), QVariantMap{{"k", false}}}});
        map.insert(QStringLiteral("nothing"), QVariant());
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // The stream version is part of the format. Left at its default it would follow the Qt
            // in use, and the bytes could differ from one Qt to the next.
            out.setVersion(QDataStream::Qt_6_4);
            // The marker goes out as a QByteArray, so its length stands in front of it.
            // QVariantMap is sorted by key, so the order of the entries does not depend on the
            // order of insertion and the bytes can be compared whole.
            out << QByteArray("ORVO-DEFAULTS-1") << map;
        }
        QCOMPARE(Defaults::encode(map), bytes);
        const auto decoded = Defaults::decode(bytes);
        QVERIFY(decoded);
        QCOMPARE(decoded->keys(), map.keys());
        for (auto it = map.begin(); it != map.end(); ++it) {
            QCOMPARE(decoded->value(it.key()).typeId(), it.value().typeId());
            QCOMPARE(decoded->value(it.key()), it.value());
        }
    }

    void damagedFilesAreKeptAsideWhole_data() {
        QTest::addColumn<QByteArray>("bytes");
        for (const auto& [name, bytes] : DamagedSettings::all())
            QTest::newRow(name) << bytes;
    }
    void damagedFilesAreKeptAsideWhole() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvo.defaults"));
        put(path, bytes);
        Defaults d(path);
        // A damaged file loads as an empty store with a status, and the object stays usable.
        QCOMPARE(d.loadStatus(), StoreFile::LoadStatus::Undecodable);
        QVERIFY(!d.contains(QStringLiteral("bookX")));
        QVERIFY(!d.contains(QStringLiteral("alwaysOnTop")));
        QCOMPARE(digest(readAll(path)), digest(bytes)); // nothing moves before a change

        // The first change sets the damaged file aside: its bytes must be found whole in
        // damagedCopy() before the old path can hold anything new.
        d.setValue(QStringLiteral("bookX"), 40.0);
        QVERIFY(!d.damagedCopy().isEmpty());
        QCOMPARE(digest(readAll(d.damagedCopy())), digest(bytes));
        const auto fresh = Defaults::decode(readAll(path));
        QVERIFY(fresh);
        // The new file holds just the changed key; nothing is salvaged from the damaged one.
        QCOMPARE(*fresh, (QVariantMap{{QStringLiteral("bookX"), 40.0}}));
        QCOMPARE(Defaults(path).number(QStringLiteral("bookX")), std::optional<double>(40.0));
    }

    // Tests both sides of the limit: one level below maxDepth decodes, and maxDepth itself is
    // refused.
    void aShallowNestingStillReads() {
        QVERIFY(Defaults::decode(DamagedSettings::nestingBomb(Defaults::maxDepth - 1)));
        QVERIFY(!Defaults::decode(DamagedSettings::nestingBomb(Defaults::maxDepth)));
    }

    void numbersThatAreNotFiniteReadAsTheDefault_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("NaN") << QVariant(std::nan(""));
        QTest::newRow("infinity") << QVariant(HUGE_VAL);
        QTest::newRow("minus infinity") << QVariant(-HUGE_VAL);
        QTest::newRow("float NaN") << QVariant(std::nanf(""));
    }
    void numbersThatAreNotFiniteReadAsTheDefault() {
        QFETCH(QVariant, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.defaults"));
        // Written through encode(), so the number is really in the file, whatever setValue() would
        // make of it.
        put(path, Defaults::encode({{QStringLiteral("challengeDailyBudget"), stored}}));
        Defaults d(path);
        // The key is there although number() and integer() give nothing, so contains() does not
        // promise a usable number. Callers need value_or() or a check of the optional.
        QVERIFY(d.contains(QStringLiteral("challengeDailyBudget")));
        QCOMPARE(d.number(QStringLiteral("challengeDailyBudget")).value_or(1.0), 1.0);
        // Converting NaN or an infinity to an integer is undefined in C++, so integer() has to
        // rule them out first.
        QVERIFY(!d.integer(QStringLiteral("challengeDailyBudget")));
    }

    void valuesTheFileCannotHoldAreRefused() {
        QTemporaryDir dir;
        Defaults d(dir.filePath(QStringLiteral("d.defaults")));
        QVariant deep = 1;
        // Wraps the 1 in maxDepth + 1 lists, which is past what decode() accepts; stored, it would
        // make the whole file unreadable.
        for (int i = 0; i < Defaults::maxDepth + 1; ++i)
            deep = QVariantList{deep};
        // Has to be announced before the call that warns, once for each message. QtTest also fails
        // the test if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be stored"));
        d.setValue(QStringLiteral("deep"), deep);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be stored"));
        // A pointer means nothing after a restart and has no form in the file.
        d.setValue(QStringLiteral("object"), QVariant::fromValue(static_cast<QObject*>(&d)));
        QVERIFY(!d.contains(QStringLiteral("deep")) && !d.contains(QStringLiteral("object")));
        // A refused value causes no write at all, so the file was never created.
        QVERIFY(!QFile::exists(d.filePath()));
    }

    void aFailedWriteKeepsTheChange() {
        // The record of failed writes is static and outlives a single Defaults, so it is cleared
        // before this test counts notices and pending files.
        StoreWrites::resetForTests();
        WriteNotices notices;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvo.defaults"));
        Defaults d(path);
        {
            // Writes fail for as long as this object lives; the end of the block gives the disk
            // back.
            FailingDisk disk;
            d.setValue(QStringLiteral("alwaysOnTop"), false);
            d.setValue(QStringLiteral("bookX"), 3.0);
            // The change holds in memory although it could not be written.
            QCOMPARE(d.optionalBool(QStringLiteral("alwaysOnTop")), std::optional<bool>(false));
            QVERIFY(!QFile::exists(path));
            d.sync();
            QVERIFY(!QFile::exists(path));
        }
        // Two changes and a sync() failed, but there is one notice for the file and not three.
        QCOMPARE(notices.told, QStringList{QStringLiteral("orvo.defaults: No space left on device")});
        // One sync() writes both changes, since the store kept them in memory, and takes the file
        // off the pending list.
        d.sync();
        QCOMPARE(Defaults(path).optionalBool(QStringLiteral("alwaysOnTop")), std::optional<bool>(false));
        QCOMPARE(Defaults(path).number(QStringLiteral("bookX")), std::optional<double>(3.0));
        QVERIFY(StoreWrites::pending().isEmpty());
    }

    // A read-only store still takes changes in memory. The damaged file keeps its bytes, and the
    // folder listing shows that no copy was set aside either.
    void readOnlyDefaultsNeverWrite() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvo.defaults"));
        put(path, "damaged");
        Defaults d(path, StoreFile::Access::ReadOnly);
        d.setValue(QStringLiteral("a"), 1);
        QCOMPARE(d.value(QStringLiteral("a")).toInt(), 1);
        QCOMPARE(readAll(path), QByteArray("damaged"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("orvo.defaults")});
    }

    void standardLivesInThePrivateConfigFolder() {
        const QString path = Defaults::standard().filePath();
        QVERIFY2(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")), qPrintable(path));
    }
};

// Runs without a GUI application, so no display is needed; QRect, the one geometry type stored
// here, belongs to QtCore.
QTEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
