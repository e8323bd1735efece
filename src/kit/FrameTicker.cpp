#include "kit/FrameTicker.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

FrameTicker::FrameTicker(QWidget* widget, double minimumInterval)
    : QObject(widget)
    , m_widget(widget) {
    // Rounded up: a timer may never fire faster than the stated rate.
    m_timer.setInterval(static_cast<int>(std::ceil(minimumInterval * 1000.0)));
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, m_widget, qOverload<>(&QWidget::update));
    m_widget->installEventFilter(this);
    update();
}

void FrameTicker::setPaused(bool paused) {
    m_paused = paused;
    update();
}

bool FrameTicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::Show)
        update();
    else if (watched == m_widget && event->type() == QEvent::Hide)
        m_timer.stop();
    return QObject::eventFilter(watched, event);
}

void FrameTicker::update() {
    const bool run = !m_paused && m_widget->isVisible();
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}
