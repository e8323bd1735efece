/*
 * Times the attempt history at a large size: loading its file, recording into it, the two queries
 * over it, the setup step's answer to a key, and the painting of the running gauge. initTestCase()
 * generates one file; the benchmarks that only read open it in place, while those that record work
 * on a copy, so the order in which they run does not change what is measured. Preparation stands
 * outside QBENCHMARK and is not timed.
 */
#include "FocusFixture.h"
#include "focus/FocusRunningStep.h"
#include "focus/FocusScreens.h"
#include "focus/FocusSetupSteps.h"
#include "focus/WaterRing.h"
#include "platform/StoreFile.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// The attempt store at 10 000 attempts over 500 tasks, the setup's refresh
// per keystroke on it, and one frame of the running gauge.
class BenchEfforts : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

    // Multiples of 5 are taken first, so 35 is a zone and not steps. As 500 is itself a multiple
    // of 5, a task whose number divides by 5 gets zone attempts only, and the other tasks get
    // none.
    static TimerKind kindOf(int i) {
        return i % 5 == 0 ? TimerKind::zone : i % 7 == 0 ? TimerKind::steps : TimerKind::race;
    }

private slots:
    void initTestCase() {
        m_path = m_dir.filePath(QStringLiteral("efforts.json"));
        EffortStore::Segments segments;
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
        // Twenty attempts for each of the 500 tasks.
        for (int i = 0; i < 10000; ++i) {
            const QString name = QStringLiteral("Zadanie numer %1").arg(i % 500);
            TaskSegment& s = segments[EffortStore::key(name)];
            s.name = name;
            const TimerKind kind = kindOf(i);
            // One attempt every 3700 seconds covers about 428 days, from January 2025 into March
            // 2026: the day asked for in zoneToday() lies inside, the recordings of December 2026
            // after the end.
            s.efforts.append({start.addSecs(i * 3700), 60.0 + (i * 37) % 1800 + 0.25, rawValue(kind),
                              kind == TimerKind::steps ? std::optional<qint64>(i % 9) : std::nullopt});
        }
        QVERIFY(Json::writeFileAtomically(m_path, EffortStore::encode(segments).value()));
    }

    void load() {
        QBENCHMARK {
            EffortStore store(m_path);
            QCOMPARE(store.segments().size(), 500);
        }
    }

    void recordWithItsRewrite() {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("efforts.json"));
        QVERIFY(QFile::copy(m_path, copy));
        EffortStore store(copy);
        QDateTime at(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
        int n = 0;
        // The store grows by one attempt a round, and the tasks take turns; the date moves on so
        // that no two new attempts share one.
        QBENCHMARK {
            store.record(QStringLiteral("Zadanie numer %1").arg(n++ % 500), 90, at, TimerKind::race);
            at = at.addSecs(1);
        }
    }

    // The same without the disk: what the store itself spends on a change.
    void recordWithoutTheDisk() {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("efforts.json"));
        QVERIFY(QFile::copy(m_path, copy));
        EffortStore store(copy);
        // An empty optional means that no error occurred, so the store takes each write as done.
        StoreWrites::setFileWriter(
            [](const QString&, const QByteArray&) { return std::optional<QString>(); });
        // The writer is shared by the whole process. Left in place, it would keep the later
        // benchmarks from reaching the disk.
        auto restore = qScopeGuard([] { StoreWrites::setFileWriter({}); });
        QDateTime at(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
        int n = 0;
        QBENCHMARK {
            store.record(QStringLiteral("Zadanie numer %1").arg(n++ % 500), 90, at, TimerKind::race);
            at = at.addSecs(1);
        }
    }

    // The atomic write of the whole file alone (written, synced, renamed).
    void atomicWriteAlone() {
        QTemporaryDir dir;
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Read ahead of the loop, so that only the writing is timed.
        const QByteArray bytes = f.readAll();
        const QString out = dir.filePath(QStringLiteral("copy.json"));
        QBENCHMARK {
            QVERIFY(!StoreWrites::writeAtomically(out, bytes));
        }
    }

    void recent() {
        EffortStore store(m_path);
        QBENCHMARK {
            QCOMPARE(store.recent().size(), 500);
        }
    }

    void zoneToday() {
        EffortStore store(m_path);
        const QDateTime day(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
        // Summed and checked at the end: a day without zone attempts would time an empty answer.
        double sum = 0;
        QBENCHMARK {
            sum += store.zoneToday(day, QTimeZone::utc());
        }
        QVERIFY(sum > 0);
    }

    void setupRefreshPerKeystroke() {
        FocusFixture f;
        // The fixture lends its settings and clock only; the model below runs over the large
        // store.
        QFile::remove(f.efforts.url());
        EffortStore store(m_path);
        FocusTimerModel model(f.challenges, store, {}, f.clock);
        model.reset(false, QStringLiteral("Zadanie numer 1"), 25, TimerKind::race);
        FocusSetupStep setup(&model, &store);
        setup.resize(484, 620);
        setup.show();
        QLineEdit* field = setup.taskField();
        field->setFocus();
        // The cursor goes to the end with nothing selected, so the key adds to the name instead of
        // replacing it.
        field->end(false);
        bool add = true;
        // The name alternates between "Zadanie numer 12" and "Zadanie numer 1". Both are stored
        // tasks, so every key leads to a task with a history.
        QBENCHMARK {
            if (add)
                QTest::keyClick(field, Qt::Key_2);
            else
                QTest::keyClick(field, Qt::Key_Backspace);
            add = !add;
        }
        QVERIFY(setup.banner()->isVisible());
    }

    void gaugeFrame() {
        FocusFixture f;
        f.efforts.record(QStringLiteral("Raport"), 90, f.now().addSecs(-600), TimerKind::race);
        FocusTimerModel& model = *f.model;
        model.reset(false, QStringLiteral("Raport"), std::nullopt, TimerKind::race);
        model.start();
        f.clock.advance(60); // two thirds of the way to the record
        QImage image(250, 250, QImage::Format_ARGB32_Premultiplied);
        int frame = 0;
        // The moment painted moves on by 33 ms a frame while the clock stands still, so the frames
        // differ as they do in a running gauge.
        QBENCHMARK {
            image.fill(Qt::transparent);
            QPainter p(&image);
            const QDateTime at = f.now().addMSecs(33 * frame++);
            GaugeGroup::paint(p, QRectF(0, 0, 250, 250), TimerKind::race, 250,
                              FocusScreens::frame(model, at));
        }
    }

    // The ring alone, without the texts over it.
    void ringFrame() {
        QImage image(250, 250, QImage::Format_ARGB32_Premultiplied);
        double t = 0;
        QBENCHMARK {
            image.fill(Qt::transparent);
            QPainter p(&image);
            WaterRing::paint(p, QSizeF(250, 250), 0.62, t += 0.033);
        }
    }
};

QTEST_MAIN(BenchEfforts)
#include "bench_efforts.moc"
