// The floor for the companion's cost: a bare frameless, translucent
// 182 × 238 window repainted 60 times a second, with nothing drawn.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

class Floor : public QWidget {
public:
    Floor() {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(182, 238);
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
    Floor floor;
    floor.move(40, 40);
    floor.show();
    return app.exec();
}
