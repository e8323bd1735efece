/*
 * Plays the built resources in real time, with no ManualClock to move things on. Each test starts
 * a track, waits until its duration is known, seeks close to the end and lets the track run out,
 * then checks whether the player went to the next track or began the same one again.
 */
#include <QTest>

#include "TestSupport.h"

#include "kit/WritingMusic.h"
#include "platform/Paths.h"
#include <QApplication>

// The shipped tracks through Qt Multimedia and the session's sound server.
class TestMusicSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { Paths::setResourcesOverride(QString()); }
    void endOfTrackMovesToTheNext();
    void loopOneTrackStartsAgain();
};

void TestMusicSession::initTestCase() {
    TestSupport::requirePrivateHome();
    // A failure here makes Qt Test skip the test functions, so a run without the server stops with
    // this message instead of timeouts.
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "needs the headless session's sound server");
    Paths::setResourcesOverride(QStringLiteral(ORVO_BINARY_DIR "/bin/resources"));
}

void TestMusicSession::endOfTrackMovesToTheNext() {
    WritingMusic music(AudioPlayerFactory::media(), nullptr, WritingMusic::folder());
    QCOMPARE(music.tracks().size(), 2);
    QVERIFY(music.play(0, false));
    QTRY_VERIFY(music.duration() > 0);
    QVERIFY(qAbs(music.duration() - 150) < 0.5);
    QVERIFY(music.playing());

    // Leaves about 0.6 s to play, so the end is reached naturally without waiting out 150 s.
    music.seekForTest(music.duration() - 0.6);
    QTRY_VERIFY(music.currentTime() > music.duration() - 2);
    QTRY_COMPARE_WITH_TIMEOUT(music.index(), 1, 8000);
    QVERIFY(music.playing());
    QCOMPARE(music.current()->file(), QStringLiteral("binatural-miks-binauralny2.m4a"));
    // The duration is waited for again, since the new track has to load first.
    QTRY_VERIFY(music.duration() > 0);
    QVERIFY(qAbs(music.duration() - 168) < 0.5);
    QTRY_VERIFY(music.currentTime() > 0);
    QVERIFY(music.currentTime() < 3);
    QTRY_COMPARE(music.player()->volume(), WritingMusic::volume);

    music.next();
    QCOMPARE(music.index(), 0);
    QCOMPARE(music.retiringCount(), 1);
    QTRY_VERIFY(music.player()->isPlaying());
    QTRY_COMPARE(music.retiringCount(), 0); // stopped after its fade
    music.stop(false);
    QVERIFY(!music.playing());
    QCOMPARE(music.player(), nullptr);
}

void TestMusicSession::loopOneTrackStartsAgain() {
    WritingMusic music(AudioPlayerFactory::media(), nullptr, WritingMusic::folder());
    QVERIFY(music.play(1, true));
    QTRY_VERIFY(music.duration() > 100);
    music.seekForTest(music.duration() - 0.6);
    QTRY_VERIFY(music.currentTime() > music.duration() - 2);
    // The position was just within 2 s of the end, so a value below 3 means that playback began
    // again.
    QTRY_VERIFY_WITH_TIMEOUT(music.currentTime() > 0 && music.currentTime() < 3, 8000);
    QCOMPARE(music.index(), 1);
    QVERIFY(music.playing());
    QVERIFY(music.player()->isPlaying());
    music.stop();
    QTRY_COMPARE(music.retiringCount(), 0);
}

ORVO_SOUND_TEST_MAIN(TestMusicSession, QApplication)
#include "tst_music_session.moc"
