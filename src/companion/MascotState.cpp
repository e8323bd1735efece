/*
 * Holds the figure's state and stores a new value before emitting its own signal and then
 * `changed`, so a directly connected listener already reads the new value, while setting an equal
 * value emits nothing.
 */
#include "companion/MascotState.h"

#include "platform/Clock.h"

MascotState::MascotState(QObject* parent)
    : QObject(parent)
    , m_start(Clock::current().now()) {}

void MascotState::setWalking(bool on) {
    if (m_walking == on)
        return;
    m_walking = on;
    emit walkingChanged();
    emit changed();
}

void MascotState::setReduceMotion(bool on) {
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    emit reduceMotionChanged();
    emit changed();
}

void MascotState::setAct(const SceneAct& act) {
    if (m_act == act)
        return;
    m_act = act;
    emit actChanged();
    emit changed();
}

void MascotState::setFrozenAt(std::optional<double> seconds) {
    // An empty value equals only another empty one, so freezing at 0 seconds still counts as a
    // change.
    if (m_frozenAt == seconds)
        return;
    m_frozenAt = seconds;
    emit frozenAtChanged();
    emit changed();
}

void MascotState::setGhost(bool on) {
    if (m_ghost == on)
        return;
    m_ghost = on;
    emit ghostChanged();
    emit changed();
}

void MascotState::setShowsAura(bool on) {
    if (m_showsAura == on)
        return;
    m_showsAura = on;
    emit showsAuraChanged();
    emit changed();
}

// Negative when the moment lies before the start.
double MascotState::elapsed(const QDateTime& when) const {
    return m_start.msecsTo(when) / 1000.0;
}
