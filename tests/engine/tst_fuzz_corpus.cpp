#include "../fuzz/FuzzChecks.h"
#include "TestSupport.h"

#include <QDir>
#include <QtTest>

// Every file of the fuzzers' corpora, seeds and past findings alike, through
// the fuzzers' own checks: a finding kept there stays mended.
class TestFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void everyCorpusFileHolds_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        for (const QString target : {"json-store", "settings", "engine-reply"}) {
            const QDir dir(TestSupport::fixture(QStringLiteral("fuzz/") + target));
            const QStringList files = dir.entryList(QDir::Files);
            QVERIFY2(!files.isEmpty(), qPrintable(target));
            for (const QString& name : files)
                QTest::newRow(qPrintable(target + QLatin1Char('/') + name)) << target << dir.filePath(name);
        }
    }
    void everyCorpusFileHolds() {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (target == QLatin1String("json-store"))
            QVERIFY(FuzzChecks::jsonStore(bytes));
        else if (target == QLatin1String("settings"))
            QVERIFY(FuzzChecks::settings(bytes));
        else
            QVERIFY(FuzzChecks::engineReply(bytes));
    }

    // The seeds are worth their place: each reaches the decoder's end.
    void theSeedsDecode() {
        for (const QString name : {"typical.defaults", "rich.defaults", "empty.defaults"}) {
            QFile f(TestSupport::fixture(QStringLiteral("fuzz/settings/") + name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(Defaults::decode(f.readAll()), qPrintable(name));
        }
        QFile good(TestSupport::fixture(QStringLiteral("fuzz/json-store/good.json")));
        QVERIFY(good.open(QIODevice::ReadOnly));
        QVERIFY(DoneLog::decode(Json::parse(good.readAll()).value()));
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzz_corpus.moc"
