#include "TestSupport.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>
#include <QtTest>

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
            Defaults d(path);
            d.setValue(QStringLiteral("key"), value);
        }
        Defaults again(path);
        const QVariant read = again.value(QStringLiteral("key"));
        QCOMPARE(read.typeId(), type);
        QCOMPARE(read, value);
    }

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
            QSignalSpy spy(&d, &Defaults::changed);
            d.remove(QStringLiteral("a"));
            d.remove(QStringLiteral("never-there"));
            QCOMPARE(spy.count(), 1);
        }
        Defaults again(path);
        QVERIFY(!again.contains(QStringLiteral("a")));
        QCOMPARE(again.value(QStringLiteral("b")).toInt(), 2);
    }

    void standardLivesInThePrivateConfigFolder() {
        const QString path = Defaults::standard().filePath();
        QVERIFY2(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")), qPrintable(path));
    }
};

QTEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
