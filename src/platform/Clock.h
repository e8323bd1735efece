#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>
#include <map>
#include <memory>

// Where "now" and every timer come from. The application uses the system
// clock; tests use ManualClock and move time by hand.
class Clock {
public:
    class Timer;

    virtual ~Clock() = default;

    // Wall time, in UTC.
    virtual QDateTime now() const = 0;
    // Seconds on a monotonic clock, for animation and elapsed time.
    virtual double uptime() const = 0;

    // Runs fn once after the delay, or every interval when repeating. The
    // returned timer cancels itself when destroyed.
    [[nodiscard]] virtual std::unique_ptr<Timer> schedule(double seconds, bool repeating,
                                                          std::function<void()> fn) = 0;
    [[nodiscard]] std::unique_ptr<Timer> after(double seconds, std::function<void()> fn) {
        return schedule(seconds, false, std::move(fn));
    }
    [[nodiscard]] std::unique_ptr<Timer> every(double seconds, std::function<void()> fn) {
        return schedule(seconds, true, std::move(fn));
    }

    // The process-wide clock: the system clock unless a test installed another.
    static Clock& current();
    static void setCurrent(Clock* clock); // nullptr restores the system clock
    static Clock& system();

    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void cancel() = 0;
        virtual bool isActive() const = 0;
    };
};

// A clock that only moves when told. Timers fire in time order inside
// advance(); a timer scheduled from a callback fires in the same advance when
// it falls due within it.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override;
    double uptime() const override { return m_uptime; }
    std::unique_ptr<Timer> schedule(double seconds, bool repeating, std::function<void()> fn) override;

    void advance(double seconds);
    void setNow(const QDateTime& when); // moves wall time only
    int pendingTimers() const;

private:
    struct Pending;
    class ManualTimer;
    friend class ManualTimer;

    QDateTime m_start;
    double m_wallOffset = 0;
    double m_uptime = 0;
    quint64 m_nextId = 1;
    std::multimap<std::pair<double, quint64>, std::shared_ptr<Pending>> m_queue;
};
