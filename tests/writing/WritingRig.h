/*
 * Wires a writing model to a manual clock, a defaults file and a music player, with a session log
 * beside it, all files lying in one temporary folder. Tests move time through advance() and make
 * log entries with record().
 */
#pragma once

#include "../kit/MusicFixture.h"
#include "platform/Defaults.h"
#include "writing/WritingLog.h"
#include "writing/WritingModel.h"

#include <QTemporaryDir>
#include <memory>

// A writing model and log on a manual clock, a defaults file of their own and
// a player over stand-in tracks.
struct WritingRig {
    QTemporaryDir dir;
    MusicRig music;
    std::unique_ptr<Defaults> defaults{new Defaults(dir.filePath(QStringLiteral("d.ini")))};
    // Members are built in declaration order and destroyed in reverse, so dir, music and defaults
    // must stay above the model that receives their paths or pointers.
    std::unique_ptr<WritingModel> model{new WritingModel(&music.clock, defaults.get(), music.music.get())};
    std::unique_ptr<WritingLog> log{new WritingLog(dir.filePath(QStringLiteral("writing-sessions.json")))};

    explicit WritingRig(int tracks = 0)
        : music(tracks) {}

    ManualClock& clock() { return music.clock; }
    void advance(double seconds) { music.advance(seconds); }

    static WritingSession record(const QString& title, WritingPlace place = WritingPlace::app,
                                 qint64 words = 100, double pages = 0.5, double streak = 0) {
        WritingSession s;
        s.date = QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
        s.title = title;
        s.stream = title == QStringLiteral("Strumień świadomości");
        s.place = place;
        s.seconds = 600;
        // Only sessions written in the app carry counts: 100 words give 600 characters, other
        // places give 0.
        s.words = place == WritingPlace::app ? words : 0;
        s.chars = place == WritingPlace::app ? words * 6 : 0;
        s.pages = pages;
        s.streak = streak;
        return s;
    }
};
