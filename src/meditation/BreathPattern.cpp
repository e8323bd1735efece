/*
 * Holds the four breathing patterns and turns a time into a point of the breathing cycle. Each
 * pattern is built on its first use and from then on shared by reference. state() folds the time
 * into one cycle, walks the phases to the current one and eases the aura's scale from the previous
 * phase's end to its own.
 */
#include "meditation/BreathPattern.h"

#include <QHashFunctions>
#include <cmath>
#include <numbers>

namespace {

BreathPattern make(const char* id, const QString& name, const QString& hint,
                   QVector<BreathPattern::Phase> phases) {
    return BreathPattern{QString::fromLatin1(id), name, hint, std::move(phases)};
}

const QString inhale = QStringLiteral("Wdech");
const QString hold = QStringLiteral("Zatrzymaj");
const QString exhale = QStringLiteral("Wydech");

} // namespace

const BreathPattern& BreathPattern::free() {
    static const BreathPattern p =
        make("free", QStringLiteral("Swobodny"), QStringLiteral("Oddychaj naturalnie"), {});
    return p;
}

const BreathPattern& BreathPattern::even() {
    static const BreathPattern p =
        make("even", QStringLiteral("Równy 4·4"), QStringLiteral("Wdech 4 s, wydech 4 s"),
             {{inhale, 4, 1.0}, {exhale, 4, 0.55}});
    return p;
}

const BreathPattern& BreathPattern::calm() {
    static const BreathPattern p =
        make("478", QStringLiteral("Uspokajający 4·7·8"), QStringLiteral("Wdech 4, zatrzymaj 7, wydech 8"),
             {{inhale, 4, 1.0}, {hold, 7, 1.0}, {exhale, 8, 0.55}});
    return p;
}

const BreathPattern& BreathPattern::box() {
    static const BreathPattern p =
        make("box", QStringLiteral("Kwadrat 4·4·4·4"),
             QStringLiteral("Wdech, zatrzymaj, wydech, zatrzymaj — po 4 s"),
             {{inhale, 4, 1.0}, {hold, 4, 1.0}, {exhale, 4, 0.55}, {hold, 4, 0.55}});
    return p;
}

const std::array<const BreathPattern*, 4>& BreathPattern::all() {
    static const std::array<const BreathPattern*, 4> patterns{&free(), &even(), &calm(), &box()};
    return patterns;
}

const BreathPattern& BreathPattern::byId(const QString& id) {
    for (const BreathPattern* p : all())
        if (p->id == id)
            return *p;
    return free();
}

double BreathPattern::cycle() const {
    double total = 0;
    for (const Phase& p : phases)
        total += p.seconds;
    return total;
}

BreathPattern::State BreathPattern::state(double t) const {
    // Without phases the cycle is 0 and fmod would give NaN, so this case returns first, with a
    // slow sway between 0.73 and 0.83.
    if (phases.isEmpty())
        return {QString(), 0, 0.78 + 0.05 * std::sin(0.9 * t)};
    double x = std::fmod(t, cycle());
    // The cycle wraps: the first phase starts where the last one ended.
    double previous = phases.constLast().scale;
    for (const Phase& p : phases) {
        if (x < p.seconds) {
            const double k = x / p.seconds;
            // The half cosine starts and ends with zero slope, so the aura doesn't jerk where
            // phases meet; a hold has equal ends and stands still.
            const double eased = 0.5 - 0.5 * std::cos(k * std::numbers::pi);
            return {p.label, p.seconds - x, previous + (p.scale - previous) * eased};
        }
        x -= p.seconds;
        previous = p.scale;
    }
    // Only rounding at the very end of a cycle gets here.
    const Phase& first = phases.constFirst();
    return {first.label, first.seconds, first.scale};
}

// Mixes the fields that the defaulted equality compares, so equal phases hash alike.
size_t qHash(const BreathPattern::Phase& phase, size_t seed) {
    return qHashMulti(seed, phase.label, phase.seconds, phase.scale);
}

size_t qHash(const BreathPattern& pattern, size_t seed) {
    return qHashMulti(seed, pattern.id, pattern.name, pattern.hint, pattern.phases);
}
