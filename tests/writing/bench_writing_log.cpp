/*
 * Times a writing log of 10,000 records as a whole and stage by stage. Once, before the
 * benchmarks, one generated log is written to a temporary folder; each slot then builds its log or
 * its bytes from that file. Qt Test runs the slots in the order they are declared, so the slot
 * that expects exactly 10,000 sessions stands before those that add to a log on the same path.
 */
#include "platform/StoreFile.h"
#include "writing/WritingLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A writing log of 10,000 records: loading it, and one change with its rewrite.
class BenchWritingLog : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void initTestCase() {
        m_path = m_dir.filePath(QStringLiteral("writing-sessions.json"));
        QVector<WritingSession> many;
        // A fixed start keeps the dates the same from run to run. Sessions begin 3700 s apart and
        // last at most 1499 s, so none overlap.
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < 10000; ++i) {
            WritingSession s;
            s.date = start.addSecs(i * 3700);
            // Only even i reach the second title, so i % 40 gives 20 project names, from "Projekt
            // 0" to "Projekt 38".
            s.title =
                i % 2 ? QStringLiteral("Strumień świadomości") : QStringLiteral("Projekt %1").arg(i % 40);
            s.stream = i % 2;
            s.place = i % 7 ? WritingPlace::app : WritingPlace::paper;
            s.seconds = 1200 + i % 300;
            s.words = 600 + i % 200;
            s.chars = 3600 + i % 900;
            s.pages = s.chars / 3000.0;
            s.streak = 120 + i % 60;
            if (i % 3 == 0)
                s.file = QStringLiteral("/home/user/Documents/ORVO/Projekt/2024-01-01 08.%1.md").arg(i % 60);
            if (i % 5 == 0)
                s.note = QStringLiteral("Kawa i muzyka bez słów");
            many << s;
        }
        QVERIFY(Json::writeFileAtomically(m_path, WritingLog::encodeBytes(many).value()));
    }

    void load10000() {
        QBENCHMARK {
            WritingLog log(m_path);
            QCOMPARE(log.sessions().size(), 10000);
        }
    }

    // The parts of loading and writing.
    void parseOnly() {
        QFile f(m_path);
        f.open(QIODevice::ReadOnly);
        // Read before the benchmark begins, so the disk is not part of the time.
        const QByteArray bytes = f.readAll();
        QBENCHMARK {
            QVERIFY(Json::parse(bytes));
        }
    }
    void decodeOnly() {
        QFile f(m_path);
        f.open(QIODevice::ReadOnly);
        const auto value = Json::parse(f.readAll());
        QBENCHMARK {
            QVERIFY(decodeWritingSessions(*value));
        }
    }
    void encodeAll() {
        WritingLog log(m_path);
        QBENCHMARK {
            QVERIFY(WritingLog::encodeBytes(log.sessions()));
        }
    }
    void writeFile() {
        WritingLog log(m_path);
        const QByteArray bytes = *WritingLog::encodeBytes(log.sessions());
        QBENCHMARK {
            QVERIFY(Json::writeFileAtomically(m_dir.filePath(QStringLiteral("x.json")), bytes));
        }
    }

    void addAt10000_data() {
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("ready");
        QTest::newRow("with the file write") << true << true;
        // The log's own share: the file write is left out.
        QTest::newRow("without the write") << false << true;
        // The first change of a run before the texts are readied.
        QTest::newRow("texts not yet readied") << false << false;
    }
    void addAt10000() {
        QFETCH(bool, written);
        QFETCH(bool, ready);
        WritingLog log(m_path);
        if (ready) // as a second after the program's start
            QTest::qWait(1100);
        // This writer takes the bytes and touches no file, which leaves the log's own work to be
        // timed.
        if (!written)
            StoreWrites::setFileWriter(
                [](const QString&, const QByteArray&) { return std::optional<QString>(); });
        WritingSession s;
        s.date = QDateTime::currentDateTimeUtc();
        s.title = QStringLiteral("Nowy");
        // A new id in each pass, so that no pass adds a record the log already holds.
        QBENCHMARK {
            s.id = QUuid::createUuid();
            log.add(s);
        }
        // The writer is set for the whole process; left in place, it would also serve the rows and
        // slots that follow.
        StoreWrites::setFileWriter({});
    }

    void updateAt10000() {
        WritingLog log(m_path);
        QTest::qWait(1100);
        WritingSession s = log.sessions().at(5000);
        int n = 0;
        // The growing number makes each note differ from the last, so each update carries a real
        // change.
        QBENCHMARK {
            s.note = QStringLiteral("notatka %1").arg(++n);
            log.update(s);
        }
    }
};

QTEST_GUILESS_MAIN(BenchWritingLog)
#include "bench_writing_log.moc"
