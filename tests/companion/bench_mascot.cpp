#include "companion/MascotCanvas.h"
#include "companion/MascotDrawing.h"
#include "companion/MascotLiveView.h"
#include "companion/MascotState.h"
#include "platform/Clock.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of the process is counted, to show what a frame asks for.
static std::atomic<long> g_allocations{0};

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

// One frame of the companion window: the pose for a time and the figure
// drawn into the 182 x 238 panel, as its canvas does 60 times a second.
class BenchMascot : public QObject {
    Q_OBJECT

private slots:
    void frame_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("walking");
        QTest::addColumn<double>("scale");

        QTest::newRow("idle") << 1.3 << false << 1.0;
        QTest::newRow("toss, bag in the air") << 5.14 << false << 1.0;
        QTest::newRow("side flip") << 18.2 << false << 1.0;
        QTest::newRow("walking") << 0.7 << true << 1.0;
        QTest::newRow("idle at 2x") << 1.3 << false << 2.0;
    }

    void frame() {
        QFETCH(double, t);
        QFETCH(bool, walking);
        QFETCH(double, scale);

        QImage img(QSize(182, 238) * scale, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(scale);
        double time = t;
        QBENCHMARK {
            img.fill(Qt::transparent);
            QPainter p(&img);
            MascotCanvas::paint(p, QSizeF(182, 238), time, walking, true, true, SceneAct::none());
            time += 1e-6; // a new pose each round
        }
    }

    // One frame of the companion's live view as the application runs it:
    // the tick that works out the pose and the area to repaint, then Qt's
    // repaint of that area into the window's backing store.
    void liveFrame_data() {
        QTest::addColumn<bool>("walking");
        QTest::newRow("idle") << false;
        QTest::newRow("walking") << true;
    }

    void liveFrame() {
        QFETCH(bool, walking);
        ManualClock clock;
        Clock::setCurrent(&clock);
        {
            MascotState state;
            state.setStart(clock.now());
            state.setWalking(walking);
            MascotLiveView view(state);
            view.resize(182, 238);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            const auto frame = [&] {
                clock.advance(1.0 / 60);
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            };
            for (int i = 0; i < 60; ++i)
                frame();
            const long before = g_allocations;
            for (int i = 0; i < 600; ++i)
                frame();
            static QSet<QString> told;
            if (!told.contains(QTest::currentDataTag())) {
                told.insert(QTest::currentDataTag());
                qInfo("%.1f heap allocations a frame", double(g_allocations - before) / 600);
            }
            QBENCHMARK {
                frame();
            }
        }
        Clock::setCurrent(nullptr);
    }

    void poseOnly() {
        double t = 0;
        double sink = 0;
        QBENCHMARK {
            for (int i = 0; i < 1000; ++i) {
                sink += MascotPose::at(t, false).hop;
                t += 0.022;
            }
        }
        QVERIFY(sink >= 0);
    }
};

QTEST_MAIN(BenchMascot)
#include "bench_mascot.moc"
