/*
 * Measures how long a motivation library takes to load a large knowledge file, next to the bare
 * JSON parse of the same bytes. The file is generated once into a temporary folder before the
 * benchmarks run, and both read it through the shared path. The difference between the two results
 * is roughly what the library adds on top of parsing.
 */
#include "MotivationFixture.h"

#include <QtTest>

// Loading a large knowledge file, against parsing it alone.
class BenchMotivation : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    // QtTest runs this once, ahead of the benchmarks. The ids have to agree across the three
    // tables: the 500 concepts name ten evidence entries each, which uses E0 to E4999 once, and
    // entry i points to source i % 300.
    void initTestCase() {
        QJsonArray concepts;
        for (int i = 0; i < 500; ++i) {
            QJsonArray evidence;
            for (int e = 0; e < 10; ++e)
                evidence.append(QStringLiteral("E%1").arg((i * 10 + e) % 5000));
            concepts.append(QJsonObject{
                {"id", QStringLiteral("concept-%1").arg(i)},
                {"name", QStringLiteral("Pojęcie numer %1").arg(i)},
                {"definition",
                 QStringLiteral("Definicja pojęcia %1, parafrazowana własnymi słowami na potrzeby "
                                "bazy wiedzy o stanie deva i jego warunkach.")
                     .arg(i)},
                {"status", i % 3 ? "GROUNDED" : "PARTIAL"},
                {"evidence_ids", evidence},
                {"practice",
                 QJsonObject{{"meaning", QStringLiteral("Znaczenie w pracy zespołu, wariant %1.").arg(i)},
                             {"environment", QStringLiteral("Jak urządzić otoczenie, wariant %1.").arg(i)},
                             {"experiment", QStringLiteral("Eksperyment na jutro, wariant %1.").arg(i)}}}});
        }
        QJsonObject sources;
        for (int i = 0; i < 300; ++i)
            sources.insert(QStringLiteral("S%1").arg(i),
                           QJsonObject{{"author", QStringLiteral("Autorka %1").arg(i)},
                                       {"year", QString::number(1960 + i % 60)},
                                       {"title", QStringLiteral("Tytuł pracy badawczej numer %1").arg(i)}});
        QJsonObject evidence;
        for (int i = 0; i < 5000; ++i)
            evidence.insert(
                QStringLiteral("E%1").arg(i),
                QJsonObject{{"source_id", QStringLiteral("S%1").arg(i % 300)},
                            {"quote", QStringLiteral("Omówienie dowodu %1 w kilku zdaniach.").arg(i)},
                            {"page", i % 400}});
        const QByteArray bytes = QJsonDocument(QJsonObject{{"version", "bench"},
                                                           {"concepts", concepts},
                                                           {"sources", sources},
                                                           {"evidence", evidence}})
                                     .toJson(QJsonDocument::Indented);
        m_path = m_dir.filePath(QStringLiteral("knowledge.json"));
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        qInfo("knowledge file: %.2f MB", bytes.size() / 1e6);
    }

    // The file is read outside the measured block, so disk time stays out of the baseline.
    void parseOnly() {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QBENCHMARK {
            QVERIFY(QJsonDocument::fromJson(bytes).isObject());
        }
    }

    // Each round builds a new library, and from the second round on the time also includes
    // destroying the previous one. loadOffline leaves the engine marked as gone, so the flag is
    // cleared before the next round; otherwise locate would return the missing-engine error
    // instead of a client.
    void load() {
        MotivationFixture fixture(m_path);
        QBENCHMARK {
            MotivationLibrary& lib = fixture.loadOffline();
            QCOMPARE(lib.concepts().size(), 500);
            QCOMPARE(lib.evidence().size(), 5000);
            fixture.engineGone = false;
        }
    }
};

QTEST_MAIN(BenchMotivation)
#include "bench_motivation.moc"
