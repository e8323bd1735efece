#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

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
