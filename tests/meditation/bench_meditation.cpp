/*
 * Times the painting of the breathing screen and the work of a log holding 10,000 sessions.
 * initTestCase() writes one file that the log benchmarks share, and those that add sessions save
 * them back into it. Qt Test runs the slots in the order they are declared, so load10000(), which
 * expects exactly 10,000 records, has to stay ahead of the ones that add.
 */
#include "MeditationRig.h"
#include "companion/Aura.h"
#include "meditation/MeditationSessionView.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// One breathing frame at the running screen's size, and a log of 10,000
// meditations: loading, one addition with its rewrite, the total and the streak.
class BenchMeditation : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void initTestCase() {
        m_path = m_dir.filePath(QStringLiteral("meditation.json"));
        QVector<MeditationSession> many;
        // One a day, most recent today: a long streak to walk.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 10000; ++i) {
            MeditationSession s;
            // The step is 86400 / 3 = 28800 s, so three sessions fall on a day and 10,000 of them
            // reach back about 3333 days; i = 9999 lands on now. The later check for a streak
            // above 3000 rests on this.
            s.date = now.addSecs(qint64(i - 9999) * 86400 / 3);
            s.seconds = 600 + i % 37 + 0.25;
            s.planned = 600;
            s.sound = i % 2 ? QStringLiteral("Cisza") : QStringLiteral("Alfa · 10 Hz");
            s.breath = QStringLiteral("Równy 4·4");
            if (i % 3 == 0)
                s.mood = QStringLiteral("Lżej");
            if (i % 5 == 0)
                s.note = QStringLiteral("spokój i morze");
            many << s;
        }
        QVERIFY(Json::writeFileAtomically(m_path, MeditationLog::encodeBytes(many).value()));
    }

    void drawAura470() {
        QImage image(470, 470, QImage::Format_ARGB32_Premultiplied);
        // Grows by 0.016 in each pass, so successive passes draw different moments rather than one
        // repeated image.
        double t = 0;
        QBENCHMARK {
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            drawAura(p, QPointF(235, 235), 141, t += 0.016, 1);
        }
    }

    // The whole block as the running screen paints it: aura, phase and seconds.
    void breathingFrame() {
        MeditationRig rig;
        rig.startRunning();
        // Borrows the rig's model, so the rig is declared first and outlives the block.
        BreathingBlock block(rig.model.get(), false);
        block.resize(block.sizeHint());
        QImage image(block.size(), QImage::Format_ARGB32_Premultiplied);
        // Moves on by 16 ms a frame while the rig's clock stands still, so the painting is timed
        // without the model's ticks.
        QDateTime at = rig.clock().now();
        QBENCHMARK {
            image.fill(Qt::transparent);
            QPainter p(&image);
            at = at.addMSecs(16);
            block.paintFrame(p, at);
        }
    }

    void load10000() {
        QBENCHMARK {
            MeditationLog log(m_path);
            QCOMPARE(log.sessions().size(), 10000);
        }
    }

    void addAt10000() {
        MeditationLog log(m_path);
        MeditationSession s;
        s.date = QDateTime::currentDateTimeUtc();
        s.sound = QStringLiteral("Cisza");
        s.breath = QStringLiteral("Swobodny");
        // Each pass needs an id of its own, since the same s is added over and over.
        QBENCHMARK {
            s.id = QUuid::createUuid();
            log.add(s);
        }
    }

    // After a change nothing is cached: this less addAt10000 is the cold cost.
    void addThenTotalAndStreakAt10000() {
        MeditationLog log(m_path);
        MeditationSession s;
        s.date = QDateTime::currentDateTimeUtc();
        int total = 0, streak = 0;
        QBENCHMARK {
            s.id = QUuid::createUuid();
            log.add(s);
            total = log.totalMinutes();
            streak = log.streakDays();
        }
        QVERIFY(total > 0);
        QVERIFY(streak > 3000);
    }

    void totalAndStreakOnly() {
        MeditationLog log(m_path);
        int streak = 0;
        QBENCHMARK {
            streak += log.totalMinutes() + log.streakDays();
        }
        QVERIFY(streak > 0);
    }
};

QTEST_MAIN(BenchMeditation)
#include "bench_meditation.moc"
