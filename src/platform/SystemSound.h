#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QAudioOutput;
class QAudioSink;
class QBuffer;
class QMediaPlayer;

// The desktop's short sounds by name ("Glass" at the end of a planned time).
// The real player takes the freedesktop sound theme's file where one exists,
// else a sound synthesised in memory; tests count what was asked for.
class SystemSound {
public:
    virtual ~SystemSound() = default;
    // Plays the named sound once; nothing when it cannot be had.
    virtual void play(const QString& name) = 0;

    // The process-wide player, created on first use.
    static SystemSound& system();

    // The theme's file for a name, searched in the XDG data folders; empty
    // when the theme has none.
    static QString themeFile(const QString& name, const QStringList& dataDirs);
    // The sound made when no file exists: mono 16-bit PCM at format().
    static QByteArray synthesize(const QString& name);
    static QAudioFormat format();
};

// Sounds through Qt Multimedia; players are made on first use.
class DesktopSystemSound : public QObject, public SystemSound {
    Q_OBJECT
public:
    explicit DesktopSystemSound(QObject* parent = nullptr);
    ~DesktopSystemSound() override;
    void play(const QString& name) override;
    // Whether the last sound came from memory, for the session test.
    bool playingFromMemory() const;

private:
    void playFile(const QString& file);
    void playMemory(const QByteArray& pcm);

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QBuffer> m_buffer;
    QByteArray m_pcm;
};

// Counts the sounds asked for, by name.
class FakeSystemSound : public SystemSound {
public:
    void play(const QString& name) override { played << name; }
    int count(const QString& name) const { return int(played.count(name)); }
    QStringList played;
};
