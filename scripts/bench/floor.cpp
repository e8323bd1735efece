// The floor for a window's cost: a bare frameless, translucent window
// repainted 60 times a second, with nothing drawn; 182 × 238 (the
// companion's panel) unless a width and a height are given.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

class Floor : public QWidget {
public:
    explicit Floor(QSize size) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(size);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1000 / 60);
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
    const QSize size = argc == 3 ? QSize(std::atoi(argv[1]), std::atoi(argv[2])) : QSize(182, 238);
    Floor floor(size.isValid() ? size : QSize(182, 238));
    floor.move(40, 40);
    floor.show();
    return app.exec();
}
