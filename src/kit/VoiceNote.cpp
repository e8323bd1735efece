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

VoiceNote::~VoiceNote() = default;

void VoiceNote::toggleRecord() {
    if (m_phase == Phase::Recording) {
        stopRecording();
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
    StoreWrites::makePrivateFolder(folder());
    const QString name = freshName();
    const QString path = pathOf(name);
    if (!recorder->start(path)) {
        // The name was free a moment ago, so whatever is there now is a
        // leftover of the failed start.
        if (taken(path))
            QFile::remove(path);
        setPhase(Phase::Denied);
        return;
    }
    if (hasFile() && m_file != name)
        QFile::remove(pathOf(m_file));
    m_recorder = std::move(recorder);
    setFile(name);
    setSeconds(0);
    setPhase(Phase::Recording);
    Clock& clock = Clock::current();
    m_recordStart = clock.uptime();
    m_tick = clock.every(tickSeconds, [this] { tick(); });
}

void VoiceNote::tick() {
    if (!m_recorder || m_phase != Phase::Recording)
        return;
    const double elapsed = Clock::current().uptime() - m_recordStart;
    setSeconds(elapsed);
    // The ticks add up in steps of 0.2, which may land a hair short of 120.
    if (elapsed >= maxSeconds - 1e-6)
        stopRecording();
}

void VoiceNote::stopRecording() {
    m_tick.reset();
    if (m_recorder) {
        m_recorder->stop();
        m_recorder.reset();
        // A recorder that failed on the way leaves an empty file: no note.
        const QFileInfo written(pathOf(m_file));
        if (hasFile() && (!written.isFile() || written.size() == 0)) {
            QFile::remove(written.filePath());
            setFile(QString());
        }
    }
    setPhase(hasFile() ? Phase::Recorded : Phase::Idle);
}

void VoiceNote::togglePlay() {
    if (m_phase == Phase::Playing) {
        if (m_player)
            m_player->stop();
        setPhase(Phase::Recorded);
        return;
    }
    if (!hasFile() || m_phase == Phase::Recording)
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
    m_tick.reset();
    if (m_recorder) {
        m_recorder->stop();
        m_recorder.reset();
    }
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
