/*
 * Plays music through WritingMusic with fake players and a clock moved by hand, so fades, track
 * ends and failures are checked at exact moments without sound or waiting. A Rig joins the music
 * object, the player factory and the clock; advance moves time on, and the tests then read the
 * volume, index and player count. QPointers to the fakes turn null when a player is deleted, which
 * is how release is proved. Failures reported later need processEvents as well, because they
 * arrive through the event loop.
 */
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "MusicFixture.h"
#include "TestSupport.h"
#include "kit/WritingMusic.h"
#include "platform/FakeAudioPlayer.h"

namespace {

bool near(double a, double b) {
    return qAbs(a - b) < 1e-4;
}

using Rig = MusicRig;

} // namespace

class TestMusicPlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // Qt Test pairs a function with the one of the same name ending in _data and runs it once for
    // each row.
    void startFadesIn_data();
    void startFadesIn();
    void startClampsPosition_data();
    void startClampsPosition();
    void startCutsCurrentTrack();
    void stopWithFade();
    void stopWithoutFade();
    void stopThenPlayAtOnce();
    void nextCrossFades();
    void nextWithOneTrackRestartsIt();
    void nextWhileStoppedDoesNothing();
    void muteFadesAndKeepsPlaying();
    void mutedTrackStartsSilent();
    void endOfTrackMovesOn();
    void loopingTracksNeverEnd_data();
    void loopingTracksNeverEnd();
    void failedStarts_data();
    void failedStarts();
    void failureWhileAdvancingStopsTheMusic();
    void lateFailureStopsTheMusic();
    void emptyListAndNoPlayer();
    void sharedCanBeReplaced();
};

// loops is -1 for endless and 0 for a single pass. A playlist of one track loops even with loopOne
// off, and fades in over 1.5 s like other playlists rather than 4 s.
void TestMusicPlayer::startFadesIn_data() {
    QTest::addColumn<int>("tracks");
    QTest::addColumn<bool>("loopOne");
    QTest::addColumn<double>("fade");
    QTest::addColumn<int>("loops");
    QTest::newRow("loop one") << 3 << true << 4.0 << -1;
    QTest::newRow("playlist") << 3 << false << 1.5 << 0;
    QTest::newRow("playlist of one loops") << 1 << false << 1.5 << -1;
}

void TestMusicPlayer::startFadesIn() {
    QFETCH(int, tracks);
    QFETCH(bool, loopOne);
    QFETCH(double, fade);
    QFETCH(int, loops);
    Rig rig(tracks);
    // Made before play, so that the one change to playing is counted.
    QSignalSpy playingSpy(rig.music.get(), &WritingMusic::playingChanged);

    QVERIFY(rig.music->play(0, loopOne));
    auto* p = rig.current();
    QVERIFY(p && p->isPlaying());
    QCOMPARE(p->loops(), loops);
    QCOMPARE(rig.music->loopOne(), loopOne);
    QVERIFY(rig.music->playing());
    QCOMPARE(playingSpy.count(), 1);
    QCOMPARE(p->volume(), 0.0f);

    // Halfway through the fade the volume is half of the full 0.8, whichever length the row gives.
    rig.advance(fade / 2);
    QVERIFY(near(p->volume(), 0.4));
    // The output follows in small steps, not only the figure.
    QVERIFY(qAbs(p->appliedVolume() - 0.4) < 0.02);
    // Stops 0.01 s before the end of the fade: with 4 s that is 3.99 / 4 * 0.8 = 0.798, still
    // under full. The next 0.05 s carries it past the end.
    rig.advance(fade / 2 - 0.01);
    QVERIFY(p->volume() < 0.8f);
    rig.advance(0.05);
    QCOMPARE(p->volume(), WritingMusic::volume);
    QCOMPARE(p->appliedVolume(), WritingMusic::volume);
    QVERIFY(!p->isFading());
}

// With five tracks the valid positions are 0 to 4, so -3 becomes 0 and 99 becomes 4.
void TestMusicPlayer::startClampsPosition_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -3 << 0;
    QTest::newRow("too large") << 99 << 4;
    QTest::newRow("inside") << 2 << 2;
}

void TestMusicPlayer::startClampsPosition() {
    QFETCH(int, from);
    QFETCH(int, index);
    Rig rig(5);
    QVERIFY(rig.music->play(from, false));
    QCOMPARE(rig.music->index(), index);
    QCOMPARE(rig.current()->file(), rig.music->tracks()[index].url.toLocalFile());
    QCOMPARE(rig.music->current()->name, QStringLiteral("T%1").arg(index + 1));
}

void TestMusicPlayer::startCutsCurrentTrack() {
    Rig rig(3);
    rig.music->play(0, false);
    rig.advance(3);
    // A QPointer rather than a plain pointer, as the player is deleted during the test and the
    // check must see that.
    QPointer<FakeAudioPlayer> first = rig.current();
    rig.music->play(2, true);
    // Stopped at once and released: no fade-out of the old track.
    QVERIFY(first.isNull());
    QCOMPARE(rig.music->retiringCount(), 0);
    QCOMPARE(rig.music->index(), 2);
    QCOMPARE(rig.current()->volume(), 0.0f);
}

void TestMusicPlayer::stopWithFade() {
    Rig rig(2);
    rig.music->play(1, false);
    // Longer than the 1.5 s fade-in, so the fade-out starts from the full 0.8 and the figures
    // below hold.
    rig.advance(2);
    QPointer<FakeAudioPlayer> p = rig.current();

    rig.music->stop();
    QVERIFY(!rig.music->playing());
    // The player moves to the retiring ones at once, so time and duration read 0 although it can
    // still be heard fading.
    QVERIFY(!rig.music->player());
    QCOMPARE(rig.music->index(), 1);
    QCOMPARE(rig.music->retiringCount(), 1);
    QCOMPARE(rig.music->currentTime(), 0.0);
    QCOMPARE(rig.music->duration(), 0.0);

    // The fade-out lasts 1 s: 0.4 after 0.5 s and 0 after 1 s. The player is stopped a little
    // later, so it is still there at 1.09 s and gone at 1.11 s.
    rig.advance(0.5);
    QVERIFY(near(p->volume(), 0.4));
    rig.advance(0.5);
    QCOMPARE(p->volume(), 0.0f);
    QVERIFY(!p->wasStopped());
    rig.advance(0.09);
    QVERIFY(p && !p->wasStopped());
    rig.advance(0.02);
    // Stopped 1.1 s after the stop and then let go.
    QVERIFY(p.isNull());
    QCOMPARE(rig.music->retiringCount(), 0);
}

void TestMusicPlayer::stopWithoutFade() {
    Rig rig(2);
    rig.music->play(0, false);
    QPointer<FakeAudioPlayer> p = rig.current();
    // false skips the fade, so the player is deleted within the call and never joins the retiring
    // ones.
    rig.music->stop(false);
    QVERIFY(p.isNull());
    QVERIFY(!rig.music->playing());
    QCOMPARE(rig.music->retiringCount(), 0);
    // Without a player a stop only clears the flag.
    rig.music->stop();
    QVERIFY(!rig.music->playing());
}

void TestMusicPlayer::stopThenPlayAtOnce() {
    Rig rig(2);
    // The first track lasts 10 s, so after 9.7 s just 0.3 s is left, less than the 1 s fade-out.
    rig.factory.durations.insert(QStringLiteral("t1.m4a"), 10);
    rig.music->play(0, false);
    rig.advance(9.7); // ends while it fades out
    QPointer<FakeAudioPlayer> old = rig.current();
    rig.music->stop();
    QVERIFY(rig.music->play(1, false));
    QPointer<FakeAudioPlayer> fresh = rig.current();
    rig.advance(0.5);
    QVERIFY(old && !old->isPlaying()); // it reached its end …
    rig.advance(1.0);
    // … which nobody heard of: the new track plays on, no third player.
    QVERIFY(old.isNull());
    QCOMPARE(rig.current(), fresh.data());
    QCOMPARE(rig.music->index(), 1);
    // The factory's list still counts players already deleted, so 2 means that no third one was
    // made in the whole test.
    QCOMPARE(rig.factory.players.size(), 2);
    QCOMPARE(fresh->volume(), WritingMusic::volume);
}

void TestMusicPlayer::nextCrossFades() {
    Rig rig(3);
    rig.music->play(2, false);
    // Lets the 1.5 s fade-in finish, so that the old track fades out from 0.8.
    rig.advance(2);
    QPointer<FakeAudioPlayer> old = rig.current();
    QSignalSpy indexSpy(rig.music.get(), &WritingMusic::indexChanged);

    rig.music->next();
    auto* fresh = rig.current();
    QVERIFY(fresh != old);
    QCOMPARE(rig.music->index(), 0); // wraps after the last
    QCOMPARE(indexSpy.count(), 1);
    QVERIFY(rig.music->playing());
    QVERIFY(fresh->isPlaying());
    QCOMPARE(fresh->loops(), 0);

    // The two fades differ in length: the old track drops from 0.8 to 0 in 0.5 s, giving 0.4 here,
    // while the new one rises to 0.8 in 0.8 s, giving 0.25.
    rig.advance(0.25);
    QVERIFY(near(old->volume(), 0.4));
    QVERIFY(near(fresh->volume(), 0.25));
    rig.advance(0.25);
    QCOMPARE(old->volume(), 0.0f);
    QVERIFY(old && !old->wasStopped());
    // Brings the time since next to 0.56 s, just past the stop of the old player; the new one is
    // then at 0.56 and reaches 0.8 with the 0.3 s that follow.
    rig.advance(0.06);
    QVERIFY(old.isNull()); // stopped after 0.55 s
    QVERIFY(near(fresh->volume(), 0.56));
    rig.advance(0.3);
    QCOMPARE(fresh->volume(), WritingMusic::volume);

    // The mode stays: after a next in loop-one mode the new track loops.
    rig.music->play(0, true);
    rig.music->next();
    QCOMPARE(rig.music->index(), 1);
    QCOMPARE(rig.current()->loops(), -1);
}

void TestMusicPlayer::nextWithOneTrackRestartsIt() {
    Rig rig(1);
    rig.music->play(0, false);
    // Moves well into the track, so that a position of 0 after next proves a restart.
    rig.advance(30);
    QPointer<FakeAudioPlayer> old = rig.current();
    rig.music->next();
    QVERIFY(rig.current() != old);
    QCOMPARE(rig.music->index(), 0);
    QCOMPARE(rig.current()->currentTime(), 0.0);
    QCOMPARE(rig.current()->loops(), -1);
    // The cross-fade lets the old player go after 0.55 s.
    rig.advance(0.6);
    QVERIFY(old.isNull());
}

void TestMusicPlayer::nextWhileStoppedDoesNothing() {
    Rig rig(3);
    rig.music->next();
    QVERIFY(!rig.music->playing());
    QCOMPARE(rig.factory.players.size(), 0);
    rig.music->play(0, false);
    // This stop fades, so a retiring player still exists when next is called; it must not count as
    // playing music.
    rig.music->stop();
    rig.music->next();
    QCOMPARE(rig.factory.players.size(), 1);
    QCOMPARE(rig.music->index(), 0);
}

void TestMusicPlayer::muteFadesAndKeepsPlaying() {
    Rig rig(2);
    rig.music->play(0, false);
    rig.advance(2);
    auto* p = rig.current();
    QSignalSpy mutedSpy(rig.music.get(), &WritingMusic::mutedChanged);

    rig.music->setMuted(true);
    QCOMPARE(mutedSpy.count(), 1);
    // Muting fades over 0.4 s, so half of it leaves 0.4.
    rig.advance(0.2);
    QVERIFY(near(p->volume(), 0.4));
    rig.advance(0.2);
    QCOMPARE(p->volume(), 0.0f);
    QVERIFY(rig.music->playing());
    QVERIFY(p->isPlaying());

    rig.music->setMuted(false);
    // Back up over the same 0.4 s: a quarter of the way to 0.8 is 0.2.
    rig.advance(0.1);
    QVERIFY(near(p->volume(), 0.2));
    rig.advance(0.3);
    QCOMPARE(p->volume(), WritingMusic::volume);

    // Setting the same value fades again towards its target.
    rig.music->setMuted(false);
    // The spy saw true and then false; repeating false emits nothing, though it does start a fade.
    QCOMPARE(mutedSpy.count(), 2);
    QVERIFY(p->isFading());
}

void TestMusicPlayer::mutedTrackStartsSilent() {
    Rig rig(3);
    rig.music->setMuted(true); // without a player only the flag changes
    QVERIFY(rig.music->muted());
    rig.music->play(0, false);
    rig.advance(2);
    QCOMPARE(rig.current()->volume(), 0.0f);

    rig.music->next();
    rig.advance(1);
    QCOMPARE(rig.current()->volume(), 0.0f);

    // Jumps close to the end so that the track runs out within 1.5 s; the automatic move to index
    // 2 must respect the mute as next did.
    rig.current()->setCurrentTime(179);
    rig.advance(1.5);
    QCOMPARE(rig.music->index(), 2);
    QCOMPARE(rig.current()->volume(), 0.0f);

    // Muting survives stops and starts.
    rig.music->stop(false);
    rig.music->play(0, true);
    // Longer than the 4 s fade-in of loop-one mode, so a start that ignored the mute would be at
    // full volume by now.
    rig.advance(5);
    QCOMPARE(rig.current()->volume(), 0.0f);
    rig.music->setMuted(false);
    rig.advance(0.4);
    QCOMPARE(rig.current()->volume(), WritingMusic::volume);
}

void TestMusicPlayer::endOfTrackMovesOn() {
    Rig rig(3);
    rig.factory.defaultDuration = 60;
    rig.music->play(2, false);
    QPointer<FakeAudioPlayer> last = rig.current();
    // Tracks last 60 s here: at 59.9 s the last one still plays, and 0.2 s more takes it past its
    // end.
    rig.advance(59.9);
    QCOMPARE(rig.music->index(), 2);
    rig.advance(0.2);

    // After the last comes the first, faded in over 0.05 s.
    QCOMPARE(rig.music->index(), 0);
    QVERIFY(rig.music->playing());
    // A track that ended by itself is released at once, without the fade-out that next gives.
    QVERIFY(last.isNull());
    auto* first = rig.current();
    QCOMPARE(first->file(), rig.music->tracks()[0].url.toLocalFile());
    QVERIFY(first->volume() < WritingMusic::volume);
    rig.advance(0.05);
    QCOMPARE(first->volume(), WritingMusic::volume);

    // The shortened end of the following track moves on as well.
    rig.music->seekForTest(59);
    QVERIFY(near(rig.music->currentTime(), 59));
    QCOMPARE(rig.music->duration(), 60.0);
    // From 59 s this reaches 60.01 s, just past the end, so the next track has hardly begun.
    rig.advance(1.01);
    QCOMPARE(rig.music->index(), 1);
    QVERIFY(rig.music->currentTime() < 0.1);
}

void TestMusicPlayer::loopingTracksNeverEnd_data() {
    QTest::addColumn<int>("tracks");
    QTest::addColumn<bool>("loopOne");
    QTest::newRow("loop one") << 3 << true;
    QTest::newRow("one-track playlist") << 1 << false;
}

void TestMusicPlayer::loopingTracksNeverEnd() {
    QFETCH(int, tracks);
    QFETCH(bool, loopOne);
    Rig rig(tracks);
    rig.factory.defaultDuration = 20;
    rig.music->play(0, loopOne);
    auto* p = rig.current();
    // With a 20 s track, 65 s make three full passes and 5 s of the fourth, all on the same
    // player.
    rig.advance(65);
    QCOMPARE(rig.current(), p);
    QCOMPARE(rig.factory.players.size(), 1);
    QVERIFY(near(p->currentTime(), 5));
    QVERIFY(rig.music->playing());
}

// The two rows fail at different steps: either the factory gives no player for the file, or it
// gives one that will not start.
void TestMusicPlayer::failedStarts_data() {
    QTest::addColumn<bool>("cannotOpen");
    QTest::newRow("cannot open") << true;
    QTest::newRow("cannot start") << false;
}

void TestMusicPlayer::failedStarts() {
    QFETCH(bool, cannotOpen);
    Rig rig(3);
    (cannotOpen ? rig.factory.cannotOpen : rig.factory.cannotStart).insert(QStringLiteral("t2.m4a"));
    QVERIFY(rig.music->play(0, false));
    // The failed start has already cut the track that was playing, so the music ends up stopped
    // with no player, yet the index still names the old track.
    QVERIFY(!rig.music->play(1, false));
    QVERIFY(!rig.music->playing());
    QVERIFY(!rig.music->player());
    QCOMPARE(rig.music->index(), 0); // unchanged by a failed start

    // Skipping into the broken track stops the music; the one after is not tried.
    QVERIFY(rig.music->play(0, false));
    // Taken just before next, so the earlier starts and their failures do not enter the count.
    const int made = rig.factory.players.size();
    rig.music->next();
    QVERIFY(!rig.music->playing());
    QVERIFY(!rig.music->player());
    // A file that cannot be opened adds no player, while one that cannot start adds the one made
    // for it. A further player would mean that the third track was tried.
    QCOMPARE(rig.factory.players.size(), made + (cannotOpen ? 0 : 1));
    QCOMPARE(rig.music->retiringCount(), 1); // the first still fades out
}

void TestMusicPlayer::failureWhileAdvancingStopsTheMusic() {
    Rig rig(3);
    rig.factory.defaultDuration = 30;
    rig.factory.cannotStart.insert(QStringLiteral("t2.m4a"));
    rig.music->play(0, false);
    QPointer<FakeAudioPlayer> finished = rig.current();
    // Passes the 30 s end of the first track, and the automatic move to the second then fails.
    rig.advance(31);
    QVERIFY(!rig.music->playing());
    // The ended player is kept until the next start or stop lets it go.
    QCOMPARE(rig.music->player(), finished.data());
    QCOMPARE(rig.music->index(), 0);
    rig.advance(60);
    // The two are the first track's player and the one that would not start: another minute brings
    // no new attempt.
    QCOMPARE(rig.factory.players.size(), 2);
    rig.music->stop();
    QVERIFY(!rig.music->player());
}

void TestMusicPlayer::lateFailureStopsTheMusic() {
    Rig rig(2);
    rig.music->play(0, false);
    rig.music->next();
    // The list is in order of creation, so 0 is the first track's player, which next has just sent
    // to fade out.
    QPointer<FakeAudioPlayer> retiring = rig.factory.players[0];
    QPointer<FakeAudioPlayer> p = rig.current();
    retiring->breakDown(); // a retiring player's trouble changes nothing
    // Breakdowns are reported through the event loop; without this turn the check below would pass
    // before the report came in.
    QCoreApplication::processEvents();
    QVERIFY(rig.music->playing());
    p->breakDown();
    QVERIFY(rig.music->playing()); // reported on a later turn
    QCoreApplication::processEvents();
    QVERIFY(!rig.music->playing());
    QVERIFY(p.isNull());
    // Breaking down does not skip on: the index stays on the track that failed.
    QCOMPARE(rig.music->index(), 1);
}

void TestMusicPlayer::emptyListAndNoPlayer() {
    // Built by hand instead of with a Rig to get a folder without a playlist. The music uses the
    // factory and the clock, so it is declared last and thus destroyed first.
    MusicFolder folder;
    ManualClock clock;
    FakeAudioFactory factory;
    WritingMusic music(factory, &clock, folder.path()); // no playlist at all
    QVERIFY(music.tracks().isEmpty());
    QVERIFY(!music.current().has_value());
    QVERIFY(!music.play(0, false));
    QVERIFY(!music.playing());
    QCOMPARE(music.currentTime(), 0.0);
    QCOMPARE(music.duration(), 0.0);
    music.seekForTest(12); // nothing to move
    music.next();
    QCOMPARE(factory.players.size(), 0);

    Rig rig(2);
    rig.music->play(1, false);
    rig.music->stop(false);
    // The index stays on the last track, so current still names it.
    QCOMPARE(rig.music->current()->name, QStringLiteral("T2"));
}

void TestMusicPlayer::sharedCanBeReplaced() {
    Rig rig(2);
    WritingMusic::setShared(rig.music.get());
    QCOMPARE(&WritingMusic::shared(), rig.music.get());
    // The rig still owns its music object and deletes it at the end of the test, so shared must be
    // pointed away from it before then.
    WritingMusic::setShared(nullptr);
    QVERIFY(&WritingMusic::shared() != rig.music.get());
    // Two calls give the same object, so the default one is not made anew for each call.
    QCOMPARE(&WritingMusic::shared(), &WritingMusic::shared());
    QVERIFY(WritingMusic::folder().endsWith(QStringLiteral("/resources/music")));
}

// Gives the tests a QCoreApplication without a GUI, which is enough for the processEvents calls.
QTEST_GUILESS_MAIN(TestMusicPlayer)
#include "tst_music_player.moc"
