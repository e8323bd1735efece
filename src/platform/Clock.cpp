/*
 * Hands out timers from two kinds of clock: a live one on Qt's timers and a manual one that keeps
 * a queue sorted by due time. In the manual clock the caller's handle and the queue share one
 * Pending record, so cancelling only clears a flag, and advance() drops the dead entry when it
 * comes to it. Callers reach the clock in force through current().
 */
#include "platform/Clock.h"

#include "platform/FramePulse.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class SystemTimer : public Clock::Timer {
public:
    SystemTimer(double seconds, bool repeating, std::function<void()> fn)
        : m_fn(std::move(fn)) {
        m_timer.setSingleShot(!repeating);
        m_timer.setTimerType(Qt::PreciseTimer);
        // Rounds to the nearest millisecond: 0.0166 s gives 16.6 + 0.5, cut to 17. A negative
        // delay becomes 0.
        m_timer.setInterval(std::max(0, static_cast<int>(seconds * 1000.0 + 0.5)));
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Copy first: the callback may destroy this timer.
            auto fn = m_fn;
            if (fn)
                fn();
        });
        m_timer.start();
    }
    void cancel() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fn;
};

class SystemClock : public Clock {
public:
    SystemClock() { m_elapsed.start(); }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    double uptime() const override { return m_elapsed.nsecsElapsed() / 1e9; }
    std::unique_ptr<Timer> schedule(double seconds, bool repeating, std::function<void()> fn) override {
        // Animation frames share one pulse.
        if (const int pulses = repeating ? FramePulse::pulsesFor(seconds) : 0)
            return FramePulse::join(pulses, std::move(fn));
        return std::make_unique<SystemTimer>(seconds, repeating, std::move(fn));
    }

private:
    QElapsedTimer m_elapsed;
};

Clock* g_current = nullptr;

} // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

Clock& Clock::current() {
    return g_current ? *g_current : system();
}

void Clock::setCurrent(Clock* clock) {
    g_current = clock;
}

struct ManualClock::Pending {
    double interval = 0;
    bool repeating = false;
    bool active = true;
    std::function<void()> fn;
};

class ManualClock::ManualTimer : public Clock::Timer {
public:
    explicit ManualTimer(std::shared_ptr<Pending> p)
        : m_pending(std::move(p)) {}
    ~ManualTimer() override { cancel(); }
    void cancel() override { m_pending->active = false; }
    bool isActive() const override { return m_pending->active; }

private:
    std::shared_ptr<Pending> m_pending;
};

ManualClock::ManualClock(QDateTime start)
    : m_start(std::move(start)) {}

ManualClock::~ManualClock() = default;

QDateTime ManualClock::now() const {
    // The cast cuts toward zero, so half a millisecond is added away from zero first: 1.2346 s
    // becomes 1235 ms.
    return m_start.addMSecs(static_cast<qint64>(m_wallOffset * 1000.0 + (m_wallOffset >= 0 ? 0.5 : -0.5)));
}

std::unique_ptr<Clock::Timer> ManualClock::schedule(double seconds, bool repeating,
                                                    std::function<void()> fn) {
    auto p = std::make_shared<Pending>();
    p->interval = std::max(0.0, seconds);
    p->repeating = repeating;
    p->fn = std::move(fn);
    // The id breaks ties: timers due at the same moment fire in the order they were queued.
    m_queue.emplace(std::make_pair(m_uptime + p->interval, m_nextId++), p);
    return std::make_unique<ManualTimer>(p);
}

void ManualClock::advance(double seconds) {
    const double target = m_uptime + std::max(0.0, seconds);
    while (!m_queue.empty()) {
        auto it = m_queue.begin();
        // Sums of intervals drift: 0.1 added three times is a little over 0.3. The slack lets that
        // third tick fire within advance(0.3).
        if (it->first.first > target + 1e-9)
            break;
        auto p = it->second;
        const double due = it->first.first;
        m_queue.erase(it);
        if (!p->active)
            continue;
        // Both clocks move to the due time before the callback runs, so it reads its own moment
        // and not the target.
        m_wallOffset += due - m_uptime;
        m_uptime = std::max(m_uptime, due);
        if (p->repeating) {
            // A zero interval would never let time move on.
            const double step = p->interval > 0 ? p->interval : 1e-3;
            // Counted from the due time, so a 1 s timer fires at 1, 2 and 3 within advance(3).
            // Queued before the callback, which can still cancel it through the shared flag.
            m_queue.emplace(std::make_pair(due + step, m_nextId++), p);
        } else {
            p->active = false;
        }
        auto fn = p->fn;
        if (fn)
            fn();
    }
    m_wallOffset += target - m_uptime;
    m_uptime = target;
}

void ManualClock::setNow(const QDateTime& when) {
    // Uptime and the queue's keys stay as they are, so pending timers keep their remaining delay.
    m_start = when;
    m_wallOffset = 0;
}

int ManualClock::pendingTimers() const {
    int n = 0;
    // Cancelled entries stay queued until advance() reaches them, so the queue's size would count
    // too many.
    for (const auto& [key, p] : m_queue)
        n += p->active ? 1 : 0;
    return n;
}
