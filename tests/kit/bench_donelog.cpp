#include "ManyWins.h"
#include "kit/DoneLog.h"
#include "platform/StoreFile.h"

#include <cstdio>

#include <QTemporaryDir>
#include <QtTest>

// Loading a large wins log, and one change with its full rewrite.
class BenchDoneLog : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void initTestCase() {
        m_path = m_dir.filePath(QStringLiteral("done-tasks.json"));
        DoneLog log(m_path);
        const QVector<DoneEntry> many = manyWins(10000, true);
        Json::writeFileAtomically(m_path, DoneLog::encodeBytes(many).value());
    }

    void load10000() {
        QBENCHMARK {
            DoneLog log(m_path);
            QCOMPARE(log.entries().size(), 10000);
        }
    }

    // The four figures of the log, as the menu and the wins list show them.
    void summaryAt10000() {
        DoneLog log(m_path);
        QBENCHMARK {
            const WinsSummary summary(log);
            QVERIFY(summary.count == 10000);
        }
    }

    void encodeAt10000() {
        DoneLog log(m_path);
        QBENCHMARK {
            QVERIFY(DoneLog::encodeBytes(log.entries()).has_value());
        }
    }

    void atomicWriteOf10000() {
        DoneLog log(m_path);
        const QByteArray bytes = DoneLog::encodeBytes(log.entries()).value();
        const QString out = m_dir.filePath(QStringLiteral("copy.json"));
        QBENCHMARK {
            QVERIFY(Json::writeFileAtomically(out, bytes));
        }
    }

    // One add with its rewrite, after the load has readied the texts as the
    // program does a second after its start; the same with the write left
    // out (the log's own part) and with the write but without its fsync.
    void addAt10000_data() {
        QTest::addColumn<int>("write");
        QTest::newRow("durable") << 0;
        QTest::newRow("own part") << 1;
        QTest::newRow("no fsync") << 2;
    }

    void addAt10000() {
        QFETCH(int, write);
        if (write == 1)
            StoreWrites::setFileWriter([](const QString&, const QByteArray&) { return std::nullopt; });
        else if (write == 2)
            StoreWrites::setFileWriter(unsyncedWrite);
        DoneLog log(m_path);
        log.readyTexts();
        DoneEntry e;
        e.task = QStringLiteral("Nowe");
        e.finished = QDateTime::currentDateTimeUtc();
        QBENCHMARK {
            log.add(e);
        }
        StoreWrites::setFileWriter({});
    }

private:
    // The durable write's steps but the fsync: a copy beside the file, renamed over it.
    static std::optional<QString> unsyncedWrite(const QString& path, const QByteArray& bytes) {
        const QString temp = path + QStringLiteral(".unsync");
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return file.errorString();
        file.close();
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
            return QStringLiteral("rename");
        return std::nullopt;
    }
};

QTEST_GUILESS_MAIN(BenchDoneLog)
#include "bench_donelog.moc"
