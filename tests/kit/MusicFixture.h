#pragma once

#include "kit/WritingMusic.h"
#include "platform/Clock.h"
#include "platform/FakeAudioPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A music folder in a temporary folder: empty stand-in audio files and a playlist.
struct MusicFolder {
    QTemporaryDir dir;

    QString path() const { return dir.path(); }

    void touch(const QString& name) const {
        const QString full = dir.filePath(name);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        f.open(QIODevice::WriteOnly);
    }

    void writePlaylist(const QByteArray& text) const {
        QFile f(dir.filePath(QStringLiteral("playlist.txt")));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }

    // Tracks t1.m4a … tN.m4a named T1 … TN.
    void makeTracks(int count) const {
        QByteArray text;
        for (int i = 1; i <= count; ++i) {
            touch(QStringLiteral("t%1.m4a").arg(i));
            text += QStringLiteral("t%1.m4a|T%1|Band %1|About %1\n").arg(i).toUtf8();
        }
        writePlaylist(text);
    }
};

// A player over a folder of N stand-in tracks, on a manual clock.
struct MusicRig {
    MusicFolder folder;
    ManualClock clock;
    FakeAudioFactory factory;
    std::unique_ptr<WritingMusic> music;

    explicit MusicRig(int tracks) {
        folder.makeTracks(tracks);
        music = std::make_unique<WritingMusic>(factory, &clock, folder.path());
    }
    FakeAudioPlayer* current() const { return static_cast<FakeAudioPlayer*>(music->player()); }
    // Moves time on, then lets queued end-of-track reports run.
    void advance(double seconds) {
        clock.advance(seconds);
        QCoreApplication::processEvents();
    }
};
