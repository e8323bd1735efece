#include "kit/VoiceNote.h"

#include "platform/Paths.h"
#include "platform/StoreFile.h"
#include "platform/VoicePlayer.h"
#include "platform/VoiceRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString pathOf(const QString& name) {
    return Paths::join(VoiceNote::folder(), name);
}

bool taken(const QString& path) {
    const QFileInfo info(path);
    // A dangling link counts: the recorder would write through it.
    return info.exists() || info.isSymLink();
}

} // namespace

QString VoiceNote::folder() {
    return Paths::join(Paths::appSupport(), QStringLiteral("voice-notes"));
}

bool VoiceNote::isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

VoiceNote::VoiceNote(const QString& existing, QObject* parent)
    : QObject(parent) {
    if (isPlainFileName(existing) && QFileInfo(pathOf(existing)).isFile()) {
        m_file = existing;
        m_phase = Phase::Recorded;
    }
}

// A recorder still running finishes its file on its own.
VoiceNote::~VoiceNote() = default;

void VoiceNote::toggleRecord() {
    if (m_phase == Phase::Recording) {
        stopRecording();
        return;
    }
    if (m_recorder) {
        // Pressed again before the recorder has started: stop as soon as it has.
        m_afterStart = AfterStart::Stop;
        return;
    }
    auto recorder = VoiceRecorder::create();
    if (!recorder || !recorder->microphoneAvailable()) {
        setPhase(Phase::Denied);
        return;
    }
    startRecording(std::move(recorder));
}

QString VoiceNote::freshName() const {
    // Whole seconds give equal names to notes started within one second;
    // a suffix keeps each new file apart from every file already there.
    const QString stem = QStringLiteral("notatka-%1").arg(Clock::current().now().toSecsSinceEpoch());
    QString name = stem + QStringLiteral(".m4a");
    for (int n = 2; taken(pathOf(name)); ++n)
        name = QStringLiteral("%1-%2.m4a").arg(stem).arg(n);
    return name;
}

void VoiceNote::startRecording(std::unique_ptr<VoiceRecorder> recorder) {
    if (m_player)
        m_player->stop();
    if (m_phase == Phase::Playing)
        setPhase(Phase::Recorded);
    StoreWrites::makePrivateFolder(folder());
    const QString name = freshName();
    {
        // The name is held from now on, so that another note starting in the
        // same second cannot take it while the recorder starts.
        // Private from its first byte: the recorder writes into this file.
        QFile reserve(pathOf(name));
        reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    m_recorder = std::move(recorder);
    m_recording = false;
    m_afterStart = AfterStart::Record;
    m_recorder->start(pathOf(name), [this, name](bool ok) { started(name, ok); });
}

void VoiceNote::started(const QString& name, bool ok) {
    if (!ok) {
        // The name was free when the start began, so whatever is there now is
        // a leftover of the failed start; the previous note stays.
        if (taken(pathOf(name)))
            QFile::remove(pathOf(name));
        releaseLater(std::move(m_recorder));
        if (m_afterStart != AfterStart::Discard)
            setPhase(Phase::Denied);
        return;
    }
    m_recording = true;
    if (m_afterStart == AfterStart::Discard) {
        // Deleted while it started: finish the file, then remove it.
        finishRecording(name, true);
        return;
    }
    if (hasFile() && m_file != name)
        QFile::remove(pathOf(m_file));
    setFile(name);
    setSeconds(0);
    setPhase(Phase::Recording);
    m_tick = Clock::current().every(tickSeconds, [this] { tick(); });
    if (m_afterStart == AfterStart::Stop)
        stopRecording();
}

void VoiceNote::tick() {
    if (!m_recording || m_phase != Phase::Recording)
        return;
    // The recorder's own clock: what really reached the file.
    const double recorded = m_recorder->currentTime();
    setSeconds(recorded);
    // The ticks come every 0.2 s, which may land a hair short of 120.
    if (recorded >= maxSeconds - 1e-6)
        stopRecording();
}

void VoiceNote::stopRecording() {
    if (m_recording)
        finishRecording(m_file, false);
    setPhase(hasFile() ? Phase::Recorded : Phase::Idle);
}

void VoiceNote::finishRecording(const QString& name, bool discard) {
    m_tick.reset();
    m_recording = false;
    // The stop answers once the file's index is written; the recorder lives until then.
    m_finishing = std::move(m_recorder);
    VoiceRecorder* finishing = m_finishing.get();
    m_finishing->stop([this, name, discard, finishing](bool complete) {
        if (m_finishing.get() == finishing)
            releaseLater(std::move(m_finishing));
        finished(name, complete, discard);
    });
}

void VoiceNote::finished(const QString& name, bool complete, bool discard) {
    const QFileInfo written(pathOf(name));
    if (!discard && complete && written.isFile() && written.size() > 0)
        return;
    // Deleted, or broken on the way (an empty file, or one without its index): no note.
    QFile::remove(written.filePath());
    if (m_file == name) {
        setFile(QString());
        if (m_phase == Phase::Recorded)
            setPhase(Phase::Idle);
    }
}

void VoiceNote::releaseLater(std::unique_ptr<VoiceRecorder> recorder) {
    // Never inside the recorder's own call: it goes once that has returned.
    std::shared_ptr<VoiceRecorder> done(std::move(recorder));
    QMetaObject::invokeMethod(
        this, [done] {}, Qt::QueuedConnection);
}

void VoiceNote::togglePlay() {
    if (m_phase == Phase::Playing) {
        if (m_player)
            m_player->stop();
        setPhase(Phase::Recorded);
        return;
    }
    // Nothing plays while a new file is started or the last one finished.
    if (!hasFile() || m_phase == Phase::Recording || busy())
        return;
    if (!m_player) {
        m_player = VoicePlayer::create();
        m_player->onFinished = [this] {
            QMetaObject::invokeMethod(this, &VoiceNote::playbackFinished, Qt::QueuedConnection);
        };
        m_player->onDuration = [this](double length) {
            if (m_phase == Phase::Playing)
                setSeconds(length);
        };
    }
    if (!m_player->play(pathOf(m_file)))
        return;
    if (m_player->duration() > 0)
        setSeconds(m_player->duration());
    setPhase(Phase::Playing);
}

void VoiceNote::playbackFinished() {
    if (m_phase == Phase::Playing)
        setPhase(Phase::Recorded);
}

void VoiceNote::deleteNote() {
    if (m_player)
        m_player->stop();
    if (m_recording)
        finishRecording(m_file, true);
    else if (m_recorder)
        m_afterStart = AfterStart::Discard;
    m_tick.reset();
    if (hasFile())
        QFile::remove(pathOf(m_file));
    setFile(QString());
    setPhase(Phase::Idle);
}

void VoiceNote::setPhase(Phase phase) {
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void VoiceNote::setSeconds(double seconds) {
    if (m_seconds == seconds)
        return;
    m_seconds = seconds;
    emit secondsChanged();
}

void VoiceNote::setFile(const QString& file) {
    if (m_file == file)
        return;
    m_file = file;
    emit fileChanged();
}
