// The floor for a window's cost: a bare frameless, translucent window
// repainted 60 times a second, with nothing drawn; 182 × 238 (the
// companion's panel) unless a width and a height are given, and every
// 16 ms unless an interval in milliseconds follows them.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

class Floor : public QWidget {
public:
    Floor(QSize size, int interval) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(size);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(interval);
        connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter p(this); }

private:
    QTimer m_timer;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QSize size = argc >= 3 ? QSize(std::atoi(argv[1]), std::atoi(argv[2])) : QSize(182, 238);
    const int interval = argc >= 4 ? std::atoi(argv[3]) : 1000 / 60;
    Floor floor(size.isValid() ? size : QSize(182, 238), interval > 0 ? interval : 1000 / 60);
    floor.move(40, 40);
    floor.show();
    return app.exec();
}
