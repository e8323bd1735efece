#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <memory>

class VoiceRecorder;
class VoicePlayer;

// The recorder and player of one voice note. Records keep only the file's
// name; the file lives in folder().
class VoiceNote : public QObject {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(double seconds READ seconds NOTIFY secondsChanged)
    Q_PROPERTY(QString file READ file NOTIFY fileChanged)

public:
    enum class Phase { Idle, Recording, Recorded, Playing, Denied };
    Q_ENUM(Phase)

    static constexpr double maxSeconds = 120;
    static constexpr double tickSeconds = 0.2;

    // Application Support "Orvolane/voice-notes".
    static QString folder();
    // A name that stays inside folder(): no separators, not "." or "..".
    static bool isPlainFileName(const QString& name);

    // A stored name gives a recorded note when its file exists in folder();
    // anything else gives an empty note.
    explicit VoiceNote(const QString& existing = QString(), QObject* parent = nullptr);
    ~VoiceNote() override;

    Phase phase() const { return m_phase; }
    // While recording the length so far; once playback starts the note's length.
    double seconds() const { return m_seconds; }
    // The file name inside folder(); empty when there is no note.
    QString file() const { return m_file; }
    bool hasFile() const { return !m_file.isEmpty(); }

    void toggleRecord();
    void togglePlay();
    // Stops playback (and a running recording), removes the file and empties the note.
    void deleteNote();

signals:
    void phaseChanged();
    void secondsChanged();
    void fileChanged();

private:
    void startRecording(std::unique_ptr<VoiceRecorder> recorder);
    void stopRecording();
    void tick();
    void playbackFinished();
    QString freshName() const;
    void setPhase(Phase phase);
    void setSeconds(double seconds);
    void setFile(const QString& file);

    Phase m_phase = Phase::Idle;
    double m_seconds = 0;
    QString m_file;
    std::unique_ptr<VoiceRecorder> m_recorder;
    std::unique_ptr<VoicePlayer> m_player;
    std::unique_ptr<Clock::Timer> m_tick;
    double m_recordStart = 0;
};
