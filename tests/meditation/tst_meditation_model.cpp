/*
 * Drives a meditation model through its whole life on a hand-moved clock and checks phases,
 * timing, bells, music and stored settings after each step. Each test builds its own rig, changes
 * settings on the model, then moves time with advance() so that hours of meditation take no real
 * time. Control goes from begin() through the preparation to running, with pauses in between, and
 * ends in finish() or cancel(). The rig records rung bells and music players, so the tests read
 * effects there and state on the model.
 */
#include "MeditationRig.h"
#include "meditation/MeditationSettings.h"

#include <QSignalSpy>
#include <QtTest>

using Phase = MeditationModel::Phase;
using Kind = MeditationBell::Kind;

// Qt Test runs each private slot as a test of its own; a slot whose name ends in _data supplies
// the rows for the slot with the same stem. Since each test makes a fresh rig, no setting or clock
// position passes from one to the next.
class TestMeditationModel : public QObject {
    Q_OBJECT
private slots:
    // Before begin() the model already reports a full preparation of 8 s and no elapsed time, so a
    // screen can read these values in setup without a special case.
    void defaultsWhenNothingIsStored() {
        MeditationRig rig;
        const MeditationModel& m = *rig.model;
        QCOMPARE(m.phase(), Phase::setup);
        QCOMPARE(m.minutes(), 10);
        QCOMPARE(m.sound(), QStringLiteral("binatural-miks-binauralny.m4a"));
        QCOMPARE(m.breathId(), QStringLiteral("even"));
        QCOMPARE(m.intervalMinutes(), 0);
        QVERIFY(!m.hideClock());
        QCOMPARE(m.now(), rig.clock().now());
        QCOMPARE(m.prepLeft(), 8.0);
        QCOMPARE(m.elapsed(), 0.0);
    }

    // Every setting is written the moment it changes; a new model reads it back.
    void settingsAreWrittenAtOnce() {
        MeditationRig rig;
        // The spy counts one signal for each of the five setters below, and each of them gets a
        // value that differs from the default. The count is taken before makeModel(), because the
        // spy watches only the first model.
        QSignalSpy changed(rig.model.get(), &MeditationModel::changed);
        rig.model->setMinutes(12);
        QCOMPARE(rig.defaults->number(QStringLiteral("medMinutes")), 12.0);
        rig.model->setSound(QString());
        QCOMPARE(rig.defaults->text(QStringLiteral("medSound")), QString());
        rig.model->setBreathId(QStringLiteral("478"));
        QCOMPARE(rig.defaults->text(QStringLiteral("medBreath")), QStringLiteral("478"));
        rig.model->setIntervalMinutes(5);
        QCOMPARE(rig.defaults->number(QStringLiteral("medInterval")), 5.0);
        rig.model->setHideClock(true);
        QCOMPARE(rig.defaults->boolValue(QStringLiteral("medHideClock"), false), true);
        QCOMPARE(changed.count(), 5);
        // Replaces the model but keeps the rig's defaults store, so the values compared below can
        // only have come through storage.
        rig.makeModel();
        QCOMPARE(rig.model->minutes(), 12);
        QCOMPARE(rig.model->sound(), QString());
        // The stored id is 478, while the pattern it stands for is built by calm(). The word calm
        // is not itself a known id, as a row of derivedValues shows.
        QCOMPARE(rig.model->breath(), BreathPattern::calm());
        QCOMPARE(rig.model->intervalMinutes(), 5);
        QVERIFY(rig.model->hideClock());
    }

    // Values of another type fall back to the defaults.
    void storedValuesOfTheWrongType() {
        MeditationRig rig;
        // The text 15 must not be converted to the number 15: the model is expected to come up
        // with 10 minutes. The number stored for the sound and the boolean stored for the breath
        // are refused in the same way.
        rig.defaults->setValue(QStringLiteral("medMinutes"), QStringLiteral("15"));
        rig.defaults->setValue(QStringLiteral("medSound"), 3);
        rig.defaults->setValue(QStringLiteral("medBreath"), true);
        rig.makeModel();
        QCOMPARE(rig.model->minutes(), 10);
        QCOMPARE(rig.model->sound(), QStringLiteral("binatural-miks-binauralny.m4a"));
        QCOMPARE(rig.model->breathId(), QStringLiteral("even"));
        // 12.5 is a number but not a whole one. It is neither rounded nor cut to 12 or 13; the
        // default of 10 applies again.
        rig.defaults->setValue(QStringLiteral("medMinutes"), 12.5);
        rig.makeModel();
        QCOMPARE(rig.model->minutes(), 10);
    }

    // The rows cover the edges of each setting. Lengths below one minute count as one, so 0 and -5
    // both give 60 s, while 90 gives 90 * 60 = 5400 s. A sound with no matching track reads as
    // Cisza, an id with no matching pattern as Swobodny, and a track without a band shows its
    // title.
    void derivedValues_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("breathId");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("soundName");
        QTest::addColumn<QString>("breath");
        QTest::newRow("0 minutes, silence") << 0 << ""
                                            << "478" << 60.0 << "Cisza"
                                            << "Uspokajający 4·7·8";
        QTest::newRow("negative") << -5 << "t1.m4a"
                                  << "box" << 60.0 << "Band 1"
                                  << "Kwadrat 4·4·4·4";
        QTest::newRow("unknown sound and id") << 90 << "gone.m4a"
                                              << "calm" << 5400.0 << "Cisza"
                                              << "Swobodny";
        QTest::newRow("track without band") << 10 << "plain.m4a"
                                            << "free" << 600.0 << "Plain"
                                            << "Swobodny";
    }
    void derivedValues() {
        QFETCH(int, minutes);
        QFETCH(QString, sound);
        QFETCH(QString, breathId);
        QFETCH(double, total);
        QFETCH(QString, soundName);
        QFETCH(QString, breath);
        MeditationRig rig(2);
        // The file and the playlist entry must both be in place before reload(), which makes the
        // model's track lookup see plain.m4a. The last playlist line has only two fields, which is
        // the case without a band.
        rig.music.folder.touch(QStringLiteral("plain.m4a"));
        rig.music.folder.writePlaylist(
            "t1.m4a|T1|Band 1|About 1\nt2.m4a|T2|Band 2|About 2\nplain.m4a|Plain\n");
        rig.music.music->reload();
        rig.model->setMinutes(minutes);
        rig.model->setSound(sound);
        rig.model->setBreathId(breathId);
        QCOMPARE(rig.model->total(), total);
        QCOMPARE(rig.model->soundName(), soundName);
        QCOMPARE(rig.model->breath().name, breath);
        // A track is present exactly when the name is not Cisza, so the stored name gone.m4a must
        // give no track at all rather than an empty one.
        QCOMPARE(bool(rig.model->track()), soundName != QStringLiteral("Cisza"));
        rig.startRunning();
        // Ending at once is enough here: the finished session must carry the same total, sound
        // name and breath name that the model derived before the start.
        rig.model->finish();
        QCOMPARE(rig.model->session().planned, total);
        QCOMPARE(rig.model->session().sound, soundName);
        QCOMPARE(rig.model->session().breath, breath);
    }

    // Interval bells after each full interval of meditated time, never in the
    // last five seconds; the end bell at the planned time.
    void intervalBells_data() {
        // With 10 minutes and a bell every 5, the candidates are 300 s and 600 s; the second falls
        // on the end and is dropped, which leaves 300. With an interval of 10 the only candidate
        // is the end itself, so the list is empty. An interval of 0 turns the bells off.
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<double>>("bells");
        QTest::newRow("10 every 5") << 10 << 5 << QList<double>{300};
        QTest::newRow("10 every 10") << 10 << 10 << QList<double>{};
        QTest::newRow("2 every 1: the one at 2:00 skipped") << 2 << 1 << QList<double>{60};
        QTest::newRow("none") << 3 << 0 << QList<double>{};
    }
    void intervalBells() {
        QFETCH(int, minutes);
        QFETCH(int, interval);
        QFETCH(QList<double>, bells);
        MeditationRig rig;
        rig.model->setMinutes(minutes);
        rig.model->setIntervalMinutes(interval);
        int finished = 0;
        rig.model->onFinish = [&] { ++finished; };
        rig.startRunning();
        QCOMPARE(rig.bell.count(Kind::start), 1);
        // One second more than the plan lets the tick that ends the session arrive, and would also
        // show a stray bell rung after the end.
        rig.advance(minutes * 60 + 1);
        QList<double> rung;
        for (const auto& r : rig.bell.rings)
            if (r.kind == Kind::interval)
                rung << r.elapsed;
        // The sizes are compared first because the loop below indexes both lists with the same
        // counter.
        QCOMPARE(rung.size(), bells.size());
        for (int i = 0; i < bells.size(); ++i)
            QVERIFY2(rung[i] >= bells[i] && rung[i] < bells[i] + 0.25, qPrintable(QString::number(rung[i])));
        QCOMPARE(rig.bell.count(Kind::end), 1);
        // The end bell has to be the last ring of all, so no interval bell may follow it.
        QCOMPARE(rig.bell.rings.back().kind, Kind::end);
        QCOMPARE(finished, 1);
        QCOMPARE(rig.model->phase(), Phase::done);
        QVERIFY(!rig.model->ticking());
        // The recorded time is the time at the tick that noticed the end, so it may pass the plan
        // by less than a quarter second but may not fall short of it.
        QVERIFY(rig.model->session().seconds >= minutes * 60.0);
        QVERIFY(rig.model->session().seconds < minutes * 60.0 + 0.25);
    }

    // The preparation: 8 s of ripple that ends at the breathing's first size,
    // then the start bell and the meditation; prepLeft counts down on ticks.
    void preparation() {
        MeditationRig rig(1);
        rig.model->setSound(QStringLiteral("t1.m4a"));
        rig.model->begin();
        QCOMPARE(rig.model->phase(), Phase::prep);
        QCOMPARE(rig.model->prepLeft(), 8.0);
        QVERIFY(rig.music.music->playing());
        QVERIFY(rig.music.music->loopOne());
        QVERIFY(rig.model->ticking());
        const QDateTime start = rig.clock().now();
        QCOMPARE(rig.model->auraScale(start), 0.55);
        // Samples the aura every 50 ms through the 8 s, 161 moments in all, and keeps the largest
        // distance from 0.55. The lower bound proves that the ripple moves, the upper one that it
        // stays small.
        double swing = 0;
        for (int ms = 0; ms <= 8000; ms += 50)
            swing = std::max(swing, qAbs(rig.model->auraScale(start.addMSecs(ms)) - 0.55));
        QVERIFY(swing > 0.02 && swing <= 0.06);
        QVERIFY(qAbs(rig.model->auraScale(start.addMSecs(8000)) - 0.55) < 1e-12);
        // 8 - 3.05 leaves 4.95 s, and the margin of 0.15 allows for a value that was last
        // refreshed on a tick slightly earlier.
        rig.advance(3.05);
        QVERIFY(qAbs(rig.model->prepLeft() - 5) < 0.15);
        QCOMPARE(rig.bell.rings.size(), size_t(0));
        // 3.05 + 5.2 = 8.25 s, just past the preparation, so the change to running and the start
        // bell have both happened.
        rig.advance(5.2);
        QCOMPARE(rig.model->phase(), Phase::running);
        QCOMPARE(rig.bell.count(Kind::start), 1);
        QVERIFY(rig.model->startedAt());
        // The first breathing frame is where the preparation left the aura.
        QVERIFY(qAbs(rig.model->auraScale(*rig.model->startedAt()) - 0.55) < 1e-12);
        // Between ticks each frame gets its own moment.
        const QDateTime t = *rig.model->startedAt();
        // The rig's clock has not reached this moment yet. The overloads that take a time must
        // work from that argument and not from the last tick, or the aura would move in steps.
        QCOMPARE(rig.model->elapsed(t.addMSecs(2000)), 2.0);
        // 0.775 is the midpoint between 0.55 and 1.0; the tolerance is there only for
        // floating-point rounding.
        QVERIFY(qAbs(rig.model->auraScale(t.addMSecs(2000)) - 0.775) < 1e-9);
    }

    // A 30 s pause at 2:00: the interval bell at 5:00 meditated (5:30 on the
    // wall), the end at 10:30; the music is muted, not stopped.
    void pause() {
        MeditationRig rig(1);
        rig.model->setSound(QStringLiteral("t1.m4a"));
        rig.model->setIntervalMinutes(5);
        rig.startRunning();
        const QDateTime started = *rig.model->startedAt();
        rig.advance(120);
        rig.model->togglePause();
        QCOMPARE(rig.model->phase(), Phase::paused);
        QVERIFY(rig.music.music->muted());
        QVERIFY(rig.music.music->playing());
        // Both values are compared for exact equality after 30 s, so they must be frozen during a
        // pause and not merely close. Ticking itself goes on.
        const double elapsed = rig.model->elapsed();
        const double remaining = rig.model->remaining();
        rig.advance(30);
        QCOMPARE(rig.model->elapsed(), elapsed);
        QCOMPARE(rig.model->remaining(), remaining);
        QVERIFY(rig.model->ticking());
        rig.model->togglePause();
        QCOMPARE(rig.model->phase(), Phase::running);
        QVERIFY(!rig.music.music->muted());
        // 120 + 181 gives about 301 s of meditation, just past the 300 s mark. Had the pause been
        // counted, the bell would have come 30 s too early.
        rig.advance(181);
        QCOMPARE(rig.bell.count(Kind::interval), 1);
        rig.advance(300);
        QCOMPARE(rig.model->phase(), Phase::done);
        // Wall time is the 600 s plan plus the 30 s pause, hence 630, while the session below
        // records only the 600 s meditated.
        const double wall = started.msecsTo(*rig.model->endedAt()) / 1000.0;
        QVERIFY2(wall >= 630 && wall < 630.3, qPrintable(QString::number(wall)));
        QVERIFY(rig.model->session().seconds >= 600 && rig.model->session().seconds < 600.3);
        QVERIFY(!rig.music.music->playing());
        // faded out
    }

    void finishWhilePausedLeavesThePauseOut() {
        MeditationRig rig;
        rig.startRunning();
        rig.advance(50);
        rig.model->togglePause();
        // The pause is much longer than the meditation, so counting it would give about 450 s
        // instead of 50. The session date is the moment of finishing, not of the start.
        rig.advance(400);
        rig.model->finish();
        QVERIFY(qAbs(rig.model->session().seconds - 50) < 0.25);
        QCOMPARE(rig.model->phase(), Phase::done);
        QCOMPARE(rig.model->session().date, rig.clock().now());
    }

    void finishDuringThePreparation() {
        MeditationRig rig;
        int finished = 0;
        // The phase must already be done when the callback runs, since a listener may read the
        // model from inside it. A failed comparison leaves only the lambda, before the counter
        // goes up, so the count checked below fails as well.
        rig.model->onFinish = [&] {
            QCOMPARE(rig.model->phase(), Phase::done);
            ++finished;
        };
        rig.model->begin();
        rig.advance(3);
        rig.model->finish();
        QCOMPARE(finished, 1);
        // Finishing early skips the start bell but still rings the end bell, and the session
        // records zero seconds because preparation is not meditated time.
        QCOMPARE(rig.bell.count(Kind::start), 0);
        QCOMPARE(rig.bell.count(Kind::end), 1);
        QCOMPARE(rig.model->session().seconds, 0.0);
        // Nothing more happens: no second bell, no second report.
        rig.model->finish();
        // Ten seconds would outlast the rest of the preparation, so a countdown left running would
        // show up here as a start bell.
        rig.advance(10);
        QCOMPARE(finished, 1);
        QCOMPARE(rig.bell.rings.size(), size_t(1));
    }

    void cancelAndBeginAgain() {
        MeditationRig rig(1);
        rig.model->setSound(QStringLiteral("t1.m4a"));
        int finished = 0;
        rig.model->onFinish = [&] { ++finished; };
        rig.startRunning();
        rig.advance(90);
        rig.model->cancel();
        QCOMPARE(rig.model->phase(), Phase::setup);
        QVERIFY(!rig.model->ticking());
        QVERIFY(!rig.music.music->playing());
        // The music counts as stopped at once, although one player is still held as retiring.
        QCOMPARE(rig.music.music->retiringCount(), 1);
        // Cancelling reports nothing and rings no end bell, even after more time passes. This is
        // what sets it apart from finish().
        rig.advance(30);
        QCOMPARE(finished, 0);
        QCOMPARE(rig.bell.count(Kind::end), 0);
        // setup: finish and pause do nothing.
        rig.model->finish();
        rig.model->togglePause();
        QCOMPARE(rig.model->phase(), Phase::setup);
        QCOMPARE(finished, 0);
        rig.model->begin();
        QCOMPARE(rig.model->elapsed(), 0.0);
        QVERIFY(!rig.model->startedAt());
        QCOMPARE(rig.model->prepLeft(), 8.0);
        // 8.2 + 1 - 8 leaves about 1.2 s of meditation. Anything kept from the cancelled 90 s
        // would break the limit of 1.3.
        rig.advance(8.2);
        rig.advance(1);
        QVERIFY(rig.model->elapsed() < 1.3);
    }

    void silenceStartsNoMusic() {
        // Two tracks are available, so the silence comes from the choice and not from an empty
        // library. No player is even created.
        MeditationRig rig(2);
        rig.model->setSound(QString());
        rig.model->begin();
        QVERIFY(!rig.music.music->playing());
        QCOMPARE(rig.music.factory.players.size(), 0);
    }

    void progressAndRemaining() {
        MeditationRig rig;
        rig.model->setMinutes(0);
        rig.model->begin();
        // The remaining time is the full minimum of 60 s during the preparation, which does not
        // use it up.
        QCOMPARE(rig.model->remaining(), 60.0);
        rig.advance(8.2);
        rig.advance(15);
        // About 15 of 60 s have passed, a quarter. The margins take in the 0.2 s by which the
        // first step overshoots the 8 s preparation.
        QVERIFY(qAbs(rig.model->progress() - 0.25) < 0.01);
        QVERIFY(qAbs(rig.model->remaining() - 45) < 0.3);
    }
};

// The model needs no widgets, so a core application without a GUI is enough. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMeditationModel)
#include "tst_meditation_model.moc"
