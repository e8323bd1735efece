#pragma once

#include "platform/Clock.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

// A scripted test runs on the main thread as a coroutine: each wait is a
// single-shot timer of the clock that resumes the script, so the event loop
// runs the application between steps, with no nested loop and no blocking
// sleep. A Script owns its frame; destroying it ends the script wherever it
// waits (its timers cancel themselves).
template <typename T = void> class [[nodiscard]] Script;

namespace ScriptDetail {

struct PromiseBase {
    std::coroutine_handle<> continuation;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
        bool await_ready() noexcept { return false; }
        template <typename P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            if (auto next = h.promise().continuation)
                return next;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void unhandled_exception() { std::terminate(); }
};

template <typename T> struct Promise : PromiseBase {
    std::optional<T> value;
    Script<T> get_return_object();
    void return_value(T v) { value = std::move(v); }
};

template <> struct Promise<void> : PromiseBase {
    Script<void> get_return_object();
    void return_void() {}
};

} // namespace ScriptDetail

template <typename T> class [[nodiscard]] Script {
public:
    using promise_type = ScriptDetail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Script(Handle h)
        : m_handle(h) {}
    Script(Script&& other) noexcept
        : m_handle(std::exchange(other.m_handle, {})) {}
    Script& operator=(Script&& other) noexcept {
        if (this != &other) {
            if (m_handle)
                m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    ~Script() {
        if (m_handle)
            m_handle.destroy();
    }

    // Runs a script that nothing awaits up to its first wait.
    void start() {
        if (m_handle && !m_started) {
            m_started = true;
            m_handle.resume();
        }
    }
    bool done() const { return m_handle && m_handle.done(); }
    // What a finished script returned.
    template <typename U = T> const U& result() const { return *m_handle.promise().value; }

    // Awaiting a script runs it and goes on with its result.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
        m_started = true;
        m_handle.promise().continuation = caller;
        return m_handle;
    }
    T await_resume() {
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_handle.promise().value);
    }

private:
    Handle m_handle;
    bool m_started = false;
};

namespace ScriptDetail {
template <typename T> Script<T> Promise<T>::get_return_object() {
    return Script<T>(Script<T>::Handle::from_promise(*this));
}
inline Script<void> Promise<void>::get_return_object() {
    return Script<void>(Script<void>::Handle::from_promise(*this));
}
} // namespace ScriptDetail

// co_await wait(clock, seconds): resumes from a single-shot timer.
class Wait {
public:
    Wait(Clock& clock, double seconds)
        : m_clock(clock)
        , m_seconds(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        m_timer = m_clock.after(m_seconds, [h] { h.resume(); });
    }
    void await_resume() noexcept {}

private:
    Clock& m_clock;
    double m_seconds;
    std::unique_ptr<Clock::Timer> m_timer;
};

inline Wait wait(Clock& clock, double seconds) {
    return Wait(clock, seconds);
}
