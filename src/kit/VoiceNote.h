#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <memory>

class VoiceRecorder;
class VoicePlayer;

// The recorder and player of one voice note. Records keep only the file's
// name; the file lives in folder(). The recorder starts and finishes its file
// in the background: the phase becomes recording once sound is really being
// written, and a note stopped or deleted while it starts ends as a complete
// file or none.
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
    // A recording is being started or finished by the recorder.
    bool busy() const { return m_recorder != nullptr || m_finishing != nullptr; }

    void toggleRecord();
    void togglePlay();
    // Stops playback (and a running recording), removes the file and empties the note.
    void deleteNote();

signals:
    void phaseChanged();
    void secondsChanged();
    void fileChanged();

private:
    // What becomes of a recording whose start is still on its way.
    enum class AfterStart { Record, Stop, Discard };

    void startRecording(std::unique_ptr<VoiceRecorder> recorder);
    void started(const QString& name, bool ok);
    void stopRecording();
    void finishRecording(const QString& name, bool discard);
    void finished(const QString& name, bool complete, bool discard);
    void releaseLater(std::unique_ptr<VoiceRecorder> recorder);
    void tick();
    void playbackFinished();
    QString freshName() const;
    void setPhase(Phase phase);
    void setSeconds(double seconds);
    void setFile(const QString& file);

    Phase m_phase = Phase::Idle;
    double m_seconds = 0;
    QString m_file;
    // From the start until the stop; m_recording once the start has answered.
    std::unique_ptr<VoiceRecorder> m_recorder;
    bool m_recording = false;
    AfterStart m_afterStart = AfterStart::Record;
    // A stopped recorder writing the end of its file.
    std::unique_ptr<VoiceRecorder> m_finishing;
    std::unique_ptr<VoicePlayer> m_player;
    std::unique_ptr<Clock::Timer> m_tick;
};
