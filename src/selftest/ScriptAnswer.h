#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// co_await answer<T>(start): start is handed the reply callback and begins a
// call that answers through it, usually later from the event loop; the script
// goes on with the first answer. A script that goes first leaves a late
// answer unheard.
template <typename T> class Answer {
public:
    using Reply = std::function<void(const T&)>;

    explicit Answer(std::function<void(Reply)> start)
        : m_start(std::move(start))
        , m_state(std::make_shared<State>()) {}

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) {
        m_state->handle = h;
        m_start([weak = std::weak_ptr<State>(m_state)](const T& value) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state || state->value)
                return;
            state->value = value;
            if (state->waiting) {
                state->waiting = false;
                state->handle.resume();
            }
        });
        // An answer given inside the call needs no suspension.
        if (m_state->value)
            return false;
        m_state->waiting = true;
        return true;
    }
    T await_resume() { return *m_state->value; }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> handle;
        bool waiting = false;
    };
    std::function<void(Reply)> m_start;
    std::shared_ptr<State> m_state;
};

template <typename T> Answer<T> answer(std::function<void(typename Answer<T>::Reply)> start) {
    return Answer<T>(std::move(start));
}
