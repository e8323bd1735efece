/*
 * Drives the playing capsule (MusicControls) and the track chooser (MusicPicker) with real clicks
 * against a player on fake audio. The capsule follows the player's state: it appears on play, goes
 * on stop and shows the current title. The picker works on the caller's variables through
 * bindings, so a click is checked both in the variable and in the widgets. Time passes only when a
 * test advances the rig, which makes the fades exact.
 */
#include "kit/MusicControls.h"
#include "kit/SetupControls.h"
#include "kit/WritingMusic.h"
#include "platform/FakeAudioPlayer.h"

#include "KitTest.h"
#include "MusicFixture.h"
#include "TestSupport.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

using Rig = MusicRig;

// The chip shown as selected has the cream fill.
int creamChip(const MusicPicker& picker) {
    // Returns the index of the single cream chip, -1 if there is none and -2 if there are several,
    // so a comparison with an expected index also proves that no second chip looks selected.
    int found = -1;
    for (int i = 0; i < picker.chips().size(); ++i)
        if (picker.chips()[i]->look().fill == Color::devaCream()) {
            if (found >= 0)
                return -2;
            found = i;
        }
    return found;
}

} // namespace

class TestMusicControls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    void controlsFollowPlaying();
    void singleTrack();
    void playlistChipsFollowTheSwitch();
    void storedChoiceAndChipPress();
    void muteTwiceFadesOutAndBack();
    void noTracks();
    void render();
};

void TestMusicControls::controlsFollowPlaying() {
    // Declared before the widgets so that the music outlives them; they hold a plain pointer to
    // it.
    Rig rig(2);
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* controls = new MusicControls(rig.music.get());
    layout->addWidget(controls);
    screen.show();
    // Hidden although its parent is on screen, because nothing plays yet.
    QVERIFY(!controls->isVisible());
    QVERIFY(rig.music->play(1, false));
    QVERIFY(controls->isVisible());
    QCOMPARE(controls->title(), QStringLiteral("T2"));
    QVERIFY(controls->nextButton()->isVisible());
    QCOMPARE(controls->nextButton()->toolTip(), QStringLiteral("Następny utwór"));
    // Track 1 is the last of two, so next wraps round to index 0.
    KitTest::click(controls->nextButton());
    QCOMPARE(rig.music->index(), 0);
    QCOMPARE(controls->title(), QStringLiteral("T1"));
    rig.music->stop();
    QVERIFY(!controls->isVisible());

    // a parentless capsule of a silent player never shows up as a window
    MusicControls lone(rig.music.get());
    QVERIFY(!lone.isVisible());
}

void TestMusicControls::singleTrack() {
    Rig rig(1);
    MusicControls controls(rig.music.get());
    rig.music->play(0, true);
    controls.show();
    QVERIFY(controls.isVisible());
    // With one track there is nothing to move on to, so the capsule shows without its next button.
    QVERIFY(!controls.nextButton()->isVisible());

    bool on = true;
    QString track;
    MusicPicker picker(Binding<bool>::to(on), Binding<QString>::to(track), QStringLiteral("czytania"),
                       rig.music.get());
    // One track still gets the switch but no chips, as there is no starting track to choose.
    QVERIFY(picker.toggle());
    QCOMPARE(picker.toggle()->title(), QStringLiteral("Z muzyką"));
    // The last word is the text passed to the picker, so the same widget serves reading and
    // writing.
    QCOMPARE(picker.toggle()->subtitle(), QStringLiteral("Utwór gra w pętli do końca czytania"));
    QVERIFY(picker.chips().isEmpty());
    QVERIFY(!picker.chipsShown());
}

void TestMusicControls::playlistChipsFollowTheSwitch() {
    Rig rig(2);
    bool on = false;
    QString track;
    MusicPicker picker(Binding<bool>::to(on), Binding<QString>::to(track), QStringLiteral("pisania"),
                       rig.music.get());
    picker.show();
    QCOMPARE(picker.toggle()->subtitle(), QStringLiteral("Playlista: utwory po kolei, w trakcie ⏭ następny"));
    QVERIFY(!picker.chipsShown());
    // The click goes through the binding, so the local variable changes and the chips follow it.
    KitTest::click(picker.toggle());
    QVERIFY(on);
    QVERIFY(picker.chipsShown());
    QCOMPARE(picker.chips().size(), 2);
    // The number on a chip counts from 1: index 1 reads "2. T2".
    QCOMPARE(picker.chips()[1]->text(), QStringLiteral("2. T2"));
    KitTest::click(picker.toggle());
    QVERIFY(!on);
    QVERIFY(!picker.chipsShown());
}

void TestMusicControls::storedChoiceAndChipPress() {
    Rig rig(3);
    bool on = true;
    // A stored file that is no longer in the playlist falls back to the first track instead of
    // leaving no chip selected.
    QString track = QStringLiteral("gone.m4a");
    MusicPicker picker(Binding<bool>::to(on), Binding<QString>::to(track), QStringLiteral("pisania"),
                       rig.music.get());
    picker.show();
    QCOMPARE(picker.selectedIndex(), 0);
    QCOMPARE(creamChip(picker), 0);
    QCOMPARE(picker.chips()[0]->symbol(), QStringLiteral("play.circle.fill"));
    QCOMPARE(picker.chips()[0]->toolTip(), QStringLiteral("Start od tego utworu"));
    QCOMPARE(picker.chips()[2]->symbol(), QStringLiteral("circle"));
    QCOMPARE(picker.chips()[2]->toolTip(), QStringLiteral("Zacznij od tego utworu"));

    KitTest::click(picker.chips()[2]);
    // The choice is stored as a file name, not as an index.
    QCOMPARE(track, QStringLiteral("t3.m4a"));
    QCOMPARE(picker.selectedIndex(), 2);
    QCOMPARE(creamChip(picker), 2);
    QCOMPARE(picker.chips()[2]->symbol(), QStringLiteral("play.circle.fill"));
    QVERIFY(rig.factory.players.isEmpty()); // choosing plays nothing
    QVERIFY(!rig.music->playing());
}

void TestMusicControls::muteTwiceFadesOutAndBack() {
    Rig rig(2);
    MusicControls controls(rig.music.get());
    rig.music->play(0, false);
    rig.advance(2);
    controls.show();
    // The cast is unchecked and holds because the rig's players come from its fake factory. The
    // pointer is kept over both clicks, so the volumes below belong to the same player.
    auto* player = static_cast<FakeAudioPlayer*>(rig.music->player());
    QCOMPARE(controls.muteButton()->toolTip(), QStringLiteral("Wycisz muzykę"));
    QCOMPARE(controls.muteButton()->symbol(), QStringLiteral("speaker.wave.2.fill"));

    KitTest::click(controls.muteButton());
    QVERIFY(rig.music->muted());
    QCOMPARE(controls.muteButton()->toolTip(), QStringLiteral("Włącz muzykę"));
    QCOMPARE(controls.muteButton()->symbol(), QStringLiteral("speaker.slash.fill"));
    // 0.4 s is enough for the fade to end, so the volume can be compared with exactly 0 here and
    // with the full volume after the second click.
    rig.advance(0.4);
    QCOMPARE(player->volume(), 0.0f);
    // Muting silences the track without stopping it, so the title stays.
    QCOMPARE(controls.title(), QStringLiteral("T1"));

    KitTest::click(controls.muteButton());
    QVERIFY(!rig.music->muted());
    rig.advance(0.4);
    QCOMPARE(player->volume(), WritingMusic::volume);
    QCOMPARE(controls.title(), QStringLiteral("T1"));
    QVERIFY(controls.isVisible());
}

void TestMusicControls::noTracks() {
    Rig rig(0);
    bool on = true;
    QString track;
    MusicPicker picker(Binding<bool>::to(on), Binding<QString>::to(track), QStringLiteral("pisania"),
                       rig.music.get());
    // Without tracks the picker builds no switch at all, so toggle() is null and callers must
    // check it; a line of text takes its place.
    QVERIFY(!picker.toggle());
    QVERIFY(picker.chips().isEmpty());
    auto* line = KitTest::find<QLabel>(&picker, "noMusic");
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("Brak wbudowanej muzyki w tej wersji"));
    QVERIFY(on); // a stored switch stays as it was
}

void TestMusicControls::render() {
    // Both rigs come before the sheet, which owns the widgets through its layout and so deletes
    // them while the music still exists.
    Rig three(3);
    Rig none(0);
    bool on = true;
    bool off = false;
    QString track = QStringLiteral("t2.m4a");
    QString empty;
    QWidget sheet;
    auto* column = new QVBoxLayout(&sheet);
    column->setSpacing(14);
    auto* controls = new MusicControls(three.music.get());
    column->addWidget(controls, 0, Qt::AlignLeft);
    column->addWidget(new MusicPicker(Binding<bool>::to(on), Binding<QString>::to(track),
                                      QStringLiteral("pisania"), three.music.get()));
    // The same music with the switch off and no stored track, to be seen beside the picker that is
    // on.
    column->addWidget(new MusicPicker(Binding<bool>::to(off), Binding<QString>::to(empty),
                                      QStringLiteral("pisania"), three.music.get()));
    column->addWidget(new MusicPicker(Binding<bool>::to(on), Binding<QString>::to(empty),
                                      QStringLiteral("czytania"), none.music.get()));
    // Playing starts before the sheet is measured, since the capsule is hidden until then and a
    // hidden widget takes no room in the layout.
    three.music->play(1, false);
    sheet.resize(440, sheet.sizeHint().height());
    sheet.show();
    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    KitTest::keep(KitTest::renderOnWave(&sheet), QStringLiteral("music"));
    three.music->setMuted(true);
    QCoreApplication::processEvents();
    KitTest::keep(KitTest::renderOnWave(controls, 8), QStringLiteral("music-muted"));
}

QTEST_MAIN(TestMusicControls)
#include "tst_musiccontrols.moc"
