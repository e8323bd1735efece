#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Repaints an animated widget at most once per interval while it is shown and
// not paused; hiding the widget stops the timer.
class FrameTicker : public QObject {
    Q_OBJECT
public:
    FrameTicker(QWidget* widget, double minimumInterval);

    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    bool isRunning() const { return m_timer.isActive(); }
    int intervalMs() const { return m_timer.interval(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QWidget* m_widget;
    QTimer m_timer;
    bool m_paused = false;
};
