/*
 * Checks the screen shown after a meditation, where the user saves or burns the result, adds a
 * mood, a note or a voice note, and moves on. A fixture runs a real model to its end on a fake
 * clock, builds the view over it and counts what the view calls back. The tests click the real
 * buttons and then compare those counts, the view's choice and the voice files on disk. The
 * central rule is that an open decision is settled once: after a save or a burn no later button
 * may save again.
 */
#include "../kit/VoiceFakes.h"
#include "MeditationRig.h"
#include "NamedButtons.h"
#include "TestSupport.h"
#include "WaveRender.h"
#include "kit/GuardedNav.h"
#include "kit/SaveOrBurn.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/VoiceNote.h"
#include "kit/WaveStyle.h"
#include "meditation/MeditationResultView.h"

#include <QAbstractButton>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

using NamedButtons::named;

// Hidden buttons with the same name are skipped, and null comes back when none is shown. Tests use
// that null to prove that a control is gone. Visibility is judged relative to root, so root itself
// need not be on screen.
QAbstractButton* voiceButton(QWidget* root, const char* name) {
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (b->isVisibleTo(root))
            return b;
    return nullptr;
}

// The arguments of one call to the save callback. A missing mood or voice note is an empty
// optional, whereas a missing note is just an empty string.
struct Saved {
    std::optional<QString> mood;
    QString note;
    std::optional<QString> voice;
};

} // namespace

// A finished meditation and its result screen; the save only notes what it got.
struct Result {
    // The rig comes before the view so that it is destroyed after it: the view holds plain
    // pointers to the rig's model and log.
    MeditationRig rig;
    VoiceFakes voices;
    QList<Saved> saves;
    int again = 0, finished = 0, backs = 0, closes = 0, reflects = 0;
    std::unique_ptr<MeditationResultView> view;

    // The session has to be finished before the view is built. 125 s of meditation give the 2:05
    // that the first test reads. The callbacks capture this, so a Result must stay where it was
    // created.
    explicit Result(bool withReflect = true) {
        rig.startRunning();
        rig.advance(125);
        rig.model->finish();
        view = std::make_unique<MeditationResultView>(
            rig.model.get(), rig.log.get(),
            [this](const std::optional<QString>& mood, const QString& note,
                   const std::optional<QString>& voice) {
                saves << Saved{mood, note, voice};
            },
            [this] { ++again; }, [this] { ++finished; }, [this] { ++backs; }, [this] { ++closes; },
            withReflect ? std::function<void()>([this] { ++reflects; }) : nullptr, false);
        view->resize(540, 720);
        view->show();
    }
    void save() { named(view->decision(), "save")->click(); }
    // Burning takes two clicks: the first only asks, the second confirms.
    void burn() {
        named(view->decision(), "burn")->click();
        named(view->decision(), "confirmBurn")->click();
    }
    void chooseMood(int i) { view->moodChips().at(i)->click(); }
    // A failed comparison returns from this helper only; the calling test goes on to its next
    // line.
    void record() {
        voiceButton(view->voiceControls(), "record")->click();
        QCOMPARE(voices.recording, 1);
    }
    // Enabled at full opacity; else disabled at half.
    bool bottomRowActive() const {
        // The row is found through the parent of one of its buttons. A row without an opacity
        // effect counts as fully opaque.
        QWidget* row = view->againButton()->parentWidget();
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
        const bool full = !effect || effect->opacity() == 1;
        return row->isEnabled() && full;
    }
    // Not the plain opposite of bottomRowActive(): a row that is disabled but still at full
    // opacity fails both checks, so a half-finished change of state is noticed.
    bool bottomRowDimmed() const {
        QWidget* row = view->againButton()->parentWidget();
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
        return !row->isEnabled() && effect && effect->opacity() == 0.5;
    }
};

class TestMeditationResultView : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, which create and delete files in the voice note folder.
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void beforeADecision() {
        Result r;
        QCOMPARE(r.view->timeLabel()->text(), QStringLiteral("2:05"));
        QVERIFY(r.bottomRowDimmed());
        QVERIFY(r.view->decideLine()->isVisibleTo(r.view.get()));
        QCOMPARE(r.view->reflectButton()->toolTip(),
                 QStringLiteral("Medytacja zostanie zapisana, a potem otworzy się pisanie"));
        // Both buttons sit in a disabled row, and Qt ignores click() on a disabled button, so
        // neither callback may run.
        r.view->againButton()->click();
        r.view->finishButton()->click();
        QCOMPARE(r.again + r.finished, 0);
        QVERIFY(r.saves.isEmpty());
    }

    void saveTrimsTheNote() {
        Result r;
        r.chooseMood(1);
        // The blanks around the word must be gone by the time the callback gets the note.
        r.view->noteField()->setText(QStringLiteral("  spokój  "));
        r.save();
        QCOMPARE(r.saves.size(), 1);
        QCOMPARE(r.saves[0].mood, std::optional<QString>(QStringLiteral("Lżej")));
        QCOMPARE(r.saves[0].note, QStringLiteral("spokój"));
        QVERIFY(!r.saves[0].voice);
        QCOMPARE(r.view->choice(), ResultChoice::saved);
        QVERIFY(r.view->decision()->findChild<QWidget*>(QStringLiteral("saved"))->isVisibleTo(r.view.get()));
        QVERIFY(r.bottomRowActive());
        QVERIFY(!r.view->decideLine()->isVisibleTo(r.view.get()));
        r.view->againButton()->click();
        r.view->finishButton()->click();
        QCOMPARE(r.again, 1);
        QCOMPARE(r.finished, 1);
        // The tooltip changes with the decision: before it, the text announces a save first; now
        // there is nothing left to save.
        QCOMPARE(r.view->reflectButton()->toolTip(), QStringLiteral("Otwórz pisanie przemyśleń"));
    }

    void moodChipsToggle() {
        Result r;
        r.chooseMood(3);
        QCOMPARE(r.view->mood(), std::optional<QString>(QStringLiteral("Bez zmian")));
        // A second click on the chosen chip clears the mood instead of choosing it again, so the
        // save below passes no mood.
        r.chooseMood(3);
        QVERIFY(!r.view->mood());
        // Blanks alone are trimmed to nothing. QString treats a null and an empty string as equal,
        // so the comparison accepts either.
        r.view->noteField()->setText(QStringLiteral("   "));
        r.save();
        QVERIFY(!r.saves[0].mood);
        QCOMPARE(r.saves[0].note, QString());
    }

    // Close and the reflection button save an open decision once; never again.
    void closeAndReflectSaveOnce() {
        Result r;
        PillButton* close = r.view->nav()->closeButton();
        // With the decision open, closing first asks and saves nothing. Confirming saves and
        // closes. The next close finds the decision made and goes through without a question.
        close->click();
        QVERIFY(r.view->nav()->pending());
        QVERIFY(r.saves.isEmpty());
        named(r.view->nav(), "confirm")->click();
        QCOMPARE(r.saves.size(), 1);
        QCOMPARE(r.closes, 1);
        r.view->nav()->closeButton()->click();
        QVERIFY(!r.view->nav()->pending());
        QCOMPARE(r.closes, 2);
        r.view->reflectButton()->click();
        QCOMPARE(r.reflects, 1);
        QCOMPARE(r.saves.size(), 1);

        // A fresh result, because the first one is already decided. Here the reflection button
        // meets an open decision: it saves without asking, and a second click only opens the
        // writing again.
        Result first;
        first.view->reflectButton()->click();
        QCOMPARE(first.saves.size(), 1);
        QCOMPARE(first.reflects, 1);
        QCOMPARE(first.view->choice(), ResultChoice::saved);
        first.view->reflectButton()->click();
        QCOMPARE(first.saves.size(), 1);
        QCOMPARE(first.reflects, 2);
    }

    // Burning keeps nothing: not the voice note recorded here either.
    void burnDeletesTheOwnVoiceNote() {
        Result r;
        r.record();
        // The name is taken before burning, since the check afterwards needs it to look for a file
        // that should no longer exist.
        const QString file = r.view->voiceNote()->file();
        QVERIFY(!file.isEmpty());
        QVERIFY(QFileInfo::exists(QDir(VoiceNote::folder()).filePath(file)));
        // Burning happens while the recording is still running, so the view must stop it as well
        // as delete its file.
        r.burn();
        QCOMPARE(r.view->choice(), ResultChoice::burned);
        QVERIFY(!r.view->moodBlock()->isVisibleTo(r.view.get()));
        QVERIFY(r.view->decision()->findChild<QWidget*>(QStringLiteral("burned"))->isVisibleTo(r.view.get()));
        QCOMPARE(r.voices.recording, 0);
        QVERIFY(!QFileInfo::exists(QDir(VoiceNote::folder()).filePath(file)));
        QVERIFY(r.saves.isEmpty());
        // A burned result may still lead to the reflection, but that button must not turn the
        // burned session into a saved one.
        r.view->reflectButton()->click();
        QCOMPARE(r.reflects, 1);
        QVERIFY(r.saves.isEmpty());
    }

    void backWhileUndecidedDeletesTheOwnVoiceNote() {
        Result r;
        r.record();
        const QString path = QDir(VoiceNote::folder()).filePath(r.view->voiceNote()->file());
        // Unlike close, back asks nothing here and does not save: the callback runs on the first
        // click and the unfinished recording is discarded.
        r.view->nav()->backButton()->click();
        QCOMPARE(r.backs, 1);
        QCOMPARE(r.voices.recording, 0);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(r.saves.isEmpty());
    }

    // Once saved, the record names the voice note: the row only plays it.
    void afterASaveTheVoiceNoteOnlyPlays() {
        Result r;
        r.record();
        r.save(); // stops the recording first
        QCOMPARE(r.voices.recording, 0);
        QVERIFY(r.saves[0].voice);
        const QString path = QDir(VoiceNote::folder()).filePath(*r.saves[0].voice);
        QVERIFY(QFileInfo::exists(path));
        // Lets pending events run before the row's buttons are examined.
        QCoreApplication::processEvents();
        QWidget* row = r.view->voiceControls();
        QVERIFY(voiceButton(row, "play"));
        QVERIFY(!voiceButton(row, "record"));
        QVERIFY(!voiceButton(row, "delete"));
        // The same click that deletes the file of an undecided result must leave it alone now,
        // because a saved record refers to it.
        r.view->nav()->backButton()->click();
        QVERIFY(QFileInfo::exists(path));
    }

    void facts_data() {
        // The plan column shows both time formats: 0 minutes become the minimum of 1:00, and from
        // an hour on the hours appear, as in 1:30:00. An unknown pattern falls back to Swobodny.
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("breathId");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("breath");
        QTest::newRow("0 minutes") << 0 << "478"
                                   << "1:00"
                                   << "Uspokajający 4·7·8";
        QTest::newRow("90 minutes") << 90 << "box"
                                    << "1:30:00"
                                    << "Kwadrat 4·4·4·4";
        QTest::newRow("unknown pattern") << 10 << "nope"
                                         << "10:00"
                                         << "Swobodny";
    }
    void facts() {
        QFETCH(int, minutes);
        QFETCH(QString, breathId);
        QFETCH(QString, plan);
        QFETCH(QString, breath);
        Result r;
        // The settings change after the view was built, so the tiles must follow the model. The
        // sound stays at its default file, which the rig's library does not offer, hence Cisza.
        r.rig.model->setMinutes(minutes);
        r.rig.model->setBreathId(breathId);
        QCOMPARE(r.view->tileValues(),
                 (QStringList{plan, QStringLiteral("Cisza"), breath, QStringLiteral("0 dni")}));
    }

    // The streak follows the log: 0 dni before the save, 1 dzień after it.
    void streakFollowsTheLog() {
        Result r;
        QCOMPARE(r.view->tileValues().at(3), QStringLiteral("0 dni"));
        // The session goes straight into the log because the fixture's save callback only notes
        // its arguments. The view must pick up the log's change by itself.
        r.rig.log->add(r.rig.model->session());
        QCOMPARE(r.view->tileValues().at(3), QStringLiteral("1 dzień"));
    }

    void withoutReflectNoButton() {
        // Without a reflection callback the view creates no button, and the accessor returns null.
        Result r(false);
        QVERIFY(!r.view->reflectButton());
    }

    void picture() {
        Result r;
        r.rig.music.music->reload();
        r.chooseMood(1);
        r.view->noteField()->setText(QStringLiteral("spokój"));
        // Rendered at one size before and after the save; the test only demands that the two
        // pictures differ. Both are also written out as files.
        const QImage open = WaveRender::onWave(r.view.get(), QSize(540, 720));
        WaveRender::save(open, QStringLiteral("meditation-result.png"));
        r.save();
        const QImage saved = WaveRender::onWave(r.view.get(), QSize(540, 720));
        WaveRender::save(saved, QStringLiteral("meditation-result-saved.png"));
        QVERIFY(open != saved);
    }
};

// Widgets need a full application object, which this macro creates.
QTEST_MAIN(TestMeditationResultView)
#include "tst_meditation_result_view.moc"
