/*
 * Measures the records screen, the records' store and the corner clock's drawing with QBENCHMARK.
 * Load supplies made-up records and wins entries, and RunningClock a started timer with its
 * laid-out view. This setup stays outside the measured blocks, so it adds nothing to the times.
 * The drawing goes into a QImage, which keeps the desktop out of the result.
 */
#include "SoloFixture.h"
#include "kit/DoneLog.h"
#include "kit/TextTime.h"
#include "platform/ReduceMotion.h"
#include "solo/RecordsView.h"
#include "solo/SoloClockView.h"
#include "solo/SoloRecords.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimeZone>

namespace {

// 200 tasks with 50 wins entries each, among other entries' names.
struct Load {
    SoloHistory::Records records;
    QVector<DoneEntry> entries;
    Load(int tasks, int entriesCount) {
        for (int t = 0; t < tasks; ++t) {
            SoloRecord r;
            r.name = QStringLiteral("Zadanie numer %1").arg(t);
            r.best = 600 + t;
            r.last = 700 + t;
            r.count = 50;
            if (t % 4 == 0)
                r.rule = QStringLiteral("Kawa i muzyka bez słów");
            records.insert(EffortKey::key(r.name), r);
        }
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), QTimeZone::utc());
        entries.reserve(entriesCount);
        for (int i = 0; i < entriesCount; ++i) {
            DoneEntry e;
            // The names run over 100 more numbers than there are tasks. With 200 tasks and 10000
            // entries, numbers 0 to 99 come up 34 times and the rest 33 times, and those from 200
            // to 299 match no record.
            e.task = QStringLiteral("Zadanie numer %1").arg(i % (tasks + 100));
            // The product is an int: the last of 10000 entries lies 36,996,300 seconds after the
            // start, well within range.
            e.finished = start.addSecs(i * 3700);
            e.worked = 600 + i % 97;
            e.planned = 1800;
            entries.append(e);
        }
    }
};

// The corner clock of a running task, laid out as on the desktop.
struct RunningClock {
    // Declared before the view, so the view is destroyed first, while the model and the motion
    // setting it points to still exist.
    SoloFixture f;
    ReduceMotionSetting motion;
    std::unique_ptr<SoloClockView> view;
    RunningClock() {
        f.model->setTask(QStringLiteral("Raport tygodniowy"));
        f.model->start();
        view =
            std::make_unique<SoloClockView>(f.model.get(), SoloClockView::Drag{}, nullptr, nullptr, &motion);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
    }
};

} // namespace

// The records screen's rows and drawing, the records' store, and one frame
// of the corner clock.
class BenchSoloRecords : public QObject {
    Q_OBJECT

private slots:
    void rows() {
        Load load(200, 10000);
        QVector<SoloRecords::Row> rows;
        QBENCHMARK {
            rows = SoloRecords::rows(load.records, load.entries);
        }
        // Entries whose names have no record add no row.
        QCOMPARE(rows.size(), 200);
    }

    void screenBuiltAndPainted() {
        QTemporaryDir folder;
        Defaults defaults(folder.filePath(QStringLiteral("d")));
        SoloHistory history(defaults, QStringLiteral("soloHistory"));
        Load load(200, 10000);
        for (const SoloRecord& r : std::as_const(load.records))
            history.restore(r.name, r);
        DoneLog log(folder.filePath(QStringLiteral("done.json")));
        for (const DoneEntry& e : std::as_const(load.entries))
            log.add(e);
        QImage image(QSize(540, 720), QImage::Format_ARGB32_Premultiplied);
        // Building, sizing and painting the view are all measured, and so is its destruction at
        // the end of each round.
        QBENCHMARK {
            RecordsView view(&history, &log, {}, {}, {}, {}, true);
            view.resize(540, 720);
            image.fill(Qt::transparent);
            view.render(&image);
        }
    }

    void historyLoad() {
        SoloFixture f;
        Load load(1000, 0);
        f.defaults->setValue(QStringLiteral("soloHistory"), SoloHistory::encode(load.records));
        QBENCHMARK {
            SoloHistory history(*f.defaults, QStringLiteral("soloHistory"));
            QCOMPARE(history.records().size(), 1000);
        }
    }

    void historyAddAndSave() {
        SoloFixture f;
        Load load(1000, 0);
        f.defaults->setValue(QStringLiteral("soloHistory"), SoloHistory::encode(load.records));
        SoloHistory history(*f.defaults, QStringLiteral("soloHistory"));
        // Below the 607 seconds task 7 starts with as its best, and one second more in each round,
        // so no two rounds add the same time.
        double seconds = 500;
        QBENCHMARK {
            history.add(QStringLiteral("Zadanie numer 7"), seconds);
            seconds += 1;
        }
    }

    // The part of a save that is the records' own: the compact JSON text.
    void historyEncode() {
        Load load(1000, 0);
        QByteArray bytes;
        QBENCHMARK {
            bytes = SoloHistory::encode(load.records);
        }
        QVERIFY(!bytes.isEmpty());
    }

    void clockFrame() {
        RunningClock running;
        SoloFixture& f = running.f;
        SoloClockView& view = *running.view;
        QImage image(SoloClockView::panelSize, QImage::Format_ARGB32_Premultiplied);
        // The clock moves a thirtieth of a second before each drawing, so every round paints
        // another moment of the wave.
        QBENCHMARK {
            f.clock.advance(1.0 / 30);
            image.fill(Qt::transparent);
            view.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }

    // The content over the wave: the countdown, the controls and the agent button.
    void clockContentAlone() {
        // Rendering the direct children one by one leaves out the view's own painting. Each brings
        // its nested children through DrawChildren, and hidden ones are passed over as they would
        // be on screen.
        RunningClock running;
        SoloClockView& view = *running.view;
        QImage image(SoloClockView::panelSize, QImage::Format_ARGB32_Premultiplied);
        QBENCHMARK {
            image.fill(Qt::transparent);
            for (QWidget* child : view.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (child->isVisible())
                    child->render(&image, child->pos(), QRegion(), QWidget::DrawChildren);
        }
    }

    void clockWaveAlone() {
        QImage image(SoloClockView::panelSize, QImage::Format_ARGB32_Premultiplied);
        // paintWave() takes the time as a value, so neither a model nor a view is needed.
        double t = 3.2;
        QBENCHMARK {
            image.fill(Qt::transparent);
            QPainter p(&image);
            SoloClockView::paintWave(p, QSizeF(SoloClockView::panelSize), t);
            t += 1.0 / 30;
        }
    }
};

QTEST_MAIN(BenchSoloRecords)
#include "bench_solo_records.moc"
