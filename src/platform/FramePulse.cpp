#include "platform/FramePulse.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Member {
    int pulses = 1;
    bool active = true;
    std::function<void()> fn;
};

class Pulse {
public:
    Pulse() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
    }

    void add(const std::shared_ptr<Member>& m) {
        m_members.push_back(m);
        restart();
    }

    void remove(const Member* m) {
        m_members.erase(std::remove_if(m_members.begin(), m_members.end(),
                                       [m](const std::shared_ptr<Member>& x) { return x.get() == m; }),
                        m_members.end());
        restart();
    }

    int size() const { return int(m_members.size()); }

private:
    // The pulse runs only as often as its most frequent member needs.
    void restart() {
        const bool everyFrame = std::any_of(m_members.begin(), m_members.end(),
                                            [](const std::shared_ptr<Member>& m) { return m->pulses == 1; });
        const int step = m_members.empty() ? 0 : everyFrame ? 1 : 2;
        if (step == m_step)
            return;
        m_step = step;
        // Timers of two pulses fire on even counts, which a pulse of two keeps.
        m_count -= m_count % 2;
        if (step == 0) {
            m_timer.stop();
            return;
        }
        m_timer.start(FramePulse::periodMs * step);
    }

    void fire() {
        m_count += m_step;
        // A copy: a call may cancel members or join new ones, which wait for
        // the next pulse. Kept between pulses, so a pulse allocates nothing;
        // Qt never fires a timer again inside its own call.
        m_now.assign(m_members.begin(), m_members.end());
        for (const auto& m : m_now) {
            if (!m->active || m_count % m->pulses != 0)
                continue;
            auto fn = m->fn; // the call may destroy its own timer
            fn();
        }
        m_now.clear(); // cancelled members go now
    }

    QTimer m_timer;
    std::vector<std::shared_ptr<Member>> m_members;
    std::vector<std::shared_ptr<Member>> m_now; // the members of the pulse under way
    int m_step = 0;
    quint64 m_count = 0;
};

Pulse& pulse() {
    // Never destroyed: timers may outlive the application's statics.
    static Pulse* p = new Pulse;
    return *p;
}

class PulseTimer : public Clock::Timer {
public:
    explicit PulseTimer(std::shared_ptr<Member> m)
        : m_member(std::move(m)) {}
    ~PulseTimer() override { cancel(); }
    void cancel() override {
        if (!m_member->active)
            return;
        m_member->active = false;
        pulse().remove(m_member.get());
    }
    bool isActive() const override { return m_member->active; }

private:
    std::shared_ptr<Member> m_member;
};

} // namespace

namespace FramePulse {

int pulsesFor(double seconds) {
    const double ms = seconds * 1000.0;
    for (int n : {1, 2})
        // Never faster than asked, and at most a millisecond slower.
        if (std::isfinite(ms) && n * periodMs >= ms && n * periodMs - ms <= 1.0)
            return n;
    return 0;
}

std::unique_ptr<Clock::Timer> join(int pulses, std::function<void()> fn) {
    auto m = std::make_shared<Member>();
    m->pulses = std::clamp(pulses, 1, 2);
    m->fn = std::move(fn);
    pulse().add(m);
    return std::make_unique<PulseTimer>(m);
}

int members() {
    return pulse().size();
}

} // namespace FramePulse
