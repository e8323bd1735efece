#pragma once

#include <functional>

// A value that belongs to someone else: a control reads and writes it through
// these two functions and never keeps its own copy.
template <typename T> struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding to a variable that outlives the control.
    static Binding to(T& variable) {
        return {[&variable] { return variable; }, [&variable](T v) { variable = v; }};
    }
};
