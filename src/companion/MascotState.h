#pragma once

#include "companion/MascotPose.h"

#include <QDateTime>
#include <QObject>
#include <optional>

// The companion figure's observable state, one per companion window, shared by
// the window, the views that draw the figure and the companion's scene.
// Every setter reports a real change through its signal and `changed`.
class MascotState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool walking READ walking WRITE setWalking NOTIFY walkingChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool ghost READ ghost WRITE setGhost NOTIFY ghostChanged)
    Q_PROPERTY(bool showsAura READ showsAura WRITE setShowsAura NOTIFY showsAuraChanged)
public:
    explicit MascotState(QObject* parent = nullptr);

    bool walking() const { return m_walking; }
    void setWalking(bool on);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    SceneAct act() const { return m_act; }
    void setAct(const SceneAct& act);

    // When set, the figure stands still at this time of its animation.
    std::optional<double> frozenAt() const { return m_frozenAt; }
    void setFrozenAt(std::optional<double> seconds);

    bool ghost() const { return m_ghost; }
    void setGhost(bool on);

    bool showsAura() const { return m_showsAura; }
    void setShowsAura(bool on);

    // The time base of the figure's animation; not reported.
    QDateTime start() const { return m_start; }
    void setStart(const QDateTime& when) { m_start = when; }
    // Seconds of animation at a moment: when − start.
    double elapsed(const QDateTime& when) const;

signals:
    void walkingChanged();
    void reduceMotionChanged();
    void actChanged();
    void frozenAtChanged();
    void ghostChanged();
    void showsAuraChanged();
    void changed();

private:
    bool m_walking = false;
    bool m_reduceMotion = false;
    SceneAct m_act = SceneAct::none();
    std::optional<double> m_frozenAt;
    bool m_ghost = false;
    bool m_showsAura = false;
    QDateTime m_start;
};
