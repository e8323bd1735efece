#pragma once

#include <QObject>
#include <memory>

class QProcess;

// The desktop's wish for less motion. Read from the GNOME interface setting
// "enable-animations" where gsettings can read it; elsewhere motion is allowed.
// Tests use a ReduceMotionSetting of their own and flip it by hand.
class ReduceMotionSetting : public QObject {
    Q_OBJECT
public:
    explicit ReduceMotionSetting(QObject* parent = nullptr);
    ~ReduceMotionSetting() override;

    // The desktop's setting, watched for the life of the process.
    static ReduceMotionSetting& system();

    bool desktopReducesMotion() const { return m_reduce; }
    void setDesktopReducesMotion(bool reduce);

    // ORVO_FORCE_REDUCE_MOTION counts by its presence alone, an empty value too.
    static bool forced();
    // Forced, else the desktop's setting.
    bool reduceMotion() const { return forced() || m_reduce; }

signals:
    void changed();

private:
    struct SystemTag {};
    explicit ReduceMotionSetting(SystemTag);
    void watchDesktop();

    bool m_reduce = false;
    std::unique_ptr<QProcess> m_monitor;
};
