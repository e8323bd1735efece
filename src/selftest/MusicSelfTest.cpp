/*
 * Checks the shared session music player on a live event loop and turns the findings into an exit
 * code. It starts the first track, jumps close to its end, lets the player move on unaided, then
 * asks for the next track. Progress goes to stdout line by line, and the verdict rests on the
 * indexes and position read along the way.
 */
#include "selftest/MusicSelfTest.h"

#include "kit/WritingMusic.h"
#include "selftest/DetailText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString& text) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString nameOf(const WritingMusic& music) {
    const auto track = music.current();
    return track ? track->name : QStringLiteral("-");
}

} // namespace

int musicSelfTest() {
    WritingMusic& music = WritingMusic::shared();
    QStringList names;
    for (const MusicTrack& track : music.tracks())
        names << QStringLiteral("%1 [%2]").arg(track.name, track.file());
    say(QStringLiteral("music: playlista ") + DetailText::list(names));
    if (music.tracks().isEmpty() || !music.play(0, false)) {
        say(QStringLiteral("music: brak utworów w ") + WritingMusic::folder());
        return 1;
    }
    // The player learns the track's length once the file is open.
    QElapsedTimer opening;
    opening.start();
    while (music.duration() <= 0 && opening.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    say(QStringLiteral("music: gra %1. %2, %3 s")
            .arg(music.index() + 1)
            .arg(nameOf(music))
            .arg(qint64(music.duration())));

    // Leaves 0.6 s to play, so the 2 s loop below covers the end and about 1.4 s of the following
    // track.
    music.seekForTest(music.duration() - 0.6);
    // The player's own end-of-track handling runs meanwhile.
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();

    const int n = int(music.tracks().size());
    const int afterEnd = music.index();
    const double at = music.currentTime();
    say(QStringLiteral("music: po końcu gra %1. %2 od %3 s, gra=%4")
            .arg(afterEnd + 1)
            .arg(nameOf(music), QString::asprintf("%.1f", at), DetailText::boolText(music.playing())));
    music.next();
    const int afterNext = music.index();
    say(QStringLiteral("music: ⏭ → %1. %2").arg(afterNext + 1).arg(nameOf(music)));

    // The modulo wraps the expected index on short lists: two tracks give 1 and then 0, one track
    // gives 0 twice. The position must show a fresh start, hence under 3 s.
    const bool ok = music.playing() && at > 0 && at < 3 && afterEnd == 1 % n && afterNext == 2 % n;
    music.stop(false);
    return ok ? 0 : 1;
}
