#pragma once

#include <QString>
#include <QVector>
#include <array>

// One of the four fixed breathing cycles that pace the meditation's aura.
// A pure value: given a time it tells the phase, the seconds left in it and
// the aura's scale.
struct BreathPattern {
    struct Phase {
        QString label;
        double seconds = 0;
        // The aura's scale at the end of the phase (1 = full size).
        double scale = 1;
        bool operator==(const Phase&) const = default;
    };

    struct State {
        QString label;
        double left = 0;
        double scale = 1;
        bool operator==(const State&) const = default;
    };

    QString id;
    QString name;
    QString hint;
    QVector<Phase> phases;

    bool operator==(const BreathPattern&) const = default;

    static const BreathPattern& free();
    static const BreathPattern& even();
    static const BreathPattern& calm();
    static const BreathPattern& box();
    // free, even, calm, box: also the order the screens show them in.
    static const std::array<const BreathPattern*, 4>& all();
    // The first pattern of all() with that id; the free pattern when none has it.
    static const BreathPattern& byId(const QString& id);

    // Seconds of one cycle; 0 without phases.
    double cycle() const;
    // The state at t seconds since breathing began.
    State state(double t) const;
};

size_t qHash(const BreathPattern::Phase& phase, size_t seed = 0);
size_t qHash(const BreathPattern& pattern, size_t seed = 0);
