/*
 * Drives the solo setup screens through their real widgets and checks what reaches the model, the
 * stored settings and the callbacks. Most tests build a Setup, which puts a view on top of a
 * fixture's model and history; clicks and key strokes go in at the view, and the result is read
 * from the model or back from the view's texts. Tests about tracks first install a SoloMusic as
 * the shared music, declared ahead of the view so that it is there during the build and outlives
 * the widgets.
 */
#include "../kit/MusicFixture.h"
#include "SoloFixture.h"
#include "TestSupport.h"
#include "WaveRender.h"
#include "guidance/Inspiration.h"
#include "guidance/MotivationLibrary.h"
#include "kit/NumberField.h"
#include "kit/SetupControls.h"
#include "solo/DevaCheck.h"
#include "solo/SoloSetupView.h"
#include "solo/TaskTypeView.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// A playlist whose files are the solo defaults, one of them without a band.
struct SoloMusic {
    // Members are destroyed in reverse order, so the music goes first, while the folder, clock and
    // factory it was given still exist.
    MusicFolder folder;
    ManualClock clock;
    FakeAudioFactory factory;
    std::unique_ptr<WritingMusic> music;

    // Makes one file per playlist line, named by the text before the first bar: "inny.m4a|Inny||"
    // touches inny.m4a. An empty playlist touches nothing but is still written.
    explicit SoloMusic(const QByteArray& playlist) {
        for (const QByteArray& line : playlist.split('\n'))
            if (!line.isEmpty())
                folder.touch(QString::fromUtf8(line.split('|').first()));
        folder.writePlaylist(playlist);
        // Built after the files and the playlist are in place, so whenever it reads the folder it
        // finds them.
        music = std::make_unique<WritingMusic>(factory, &clock, folder.path());
        // The shared pointer does not own the object; this struct does, and so has to take the
        // pointer back.
        WritingMusic::setShared(music.get());
    }
    // The body runs before the members are destroyed, so the shared pointer is cleared before the
    // music it points to is gone.
    ~SoloMusic() { WritingMusic::setShared(nullptr); }
};

// The third field is the band. The last line leaves it empty, and its chip in musicRow then shows
// the title, "Inny", instead.
const QByteArray defaults = "binatural-miks-binauralny2.m4a|Spokój|Alfa|\n"
                            "binatural-miks-binauralny.m4a|Odwaga|Beta|\n"
                            "inny.m4a|Inny||\n";

} // namespace

// Each test slot makes its own Setup, so no choice, tick or record carries over from one test to
// the next.
class TestSoloSetupViews : public QObject {
    Q_OBJECT

    struct Setup {
        // The fixture and the library stand before the view because the view holds pointers into
        // both and must be destroyed first.
        SoloFixture f;
        MotivationLibrary library{MotivationSetup{}};
        int started = 0;
        std::unique_ptr<SoloSetupView> view;
        // The set holds the keys of the conditions ticked from the beginning; by default there are
        // none.
        explicit Setup(const QSet<QString>& initial = {}) {
            // Choosing a state also sets its default track and thought, so the view is built on a
            // model that already has both.
            f.model->choose(DevaState::boredom);
            view = std::make_unique<SoloSetupView>(
                f.model.get(), &library, f.history.get(), [] {}, [this] { ++started; }, [] {}, initial);
            view->resize(640, 900);
        }
        // Replaces the whole text through key events, as a user would. An empty text just leaves
        // the field cleared.
        void type(const QString& text) {
            view->taskField()->clear();
            QTest::keyClicks(view->taskField(), text);
        }
    };

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void tilesAndTheirTooltips() {
        QCOMPARE(DevaCheck::all().size(), 4);
        const DevaCheck& feedback = DevaCheck::all().at(1);
        QCOMPARE(feedback.name, QStringLiteral("Informacja\nzwrotna"));
        // The line break in the name is meant for the narrow tile; the tooltip joins the two parts
        // with a blank.
        QCOMPARE(feedback.tooltip(), QStringLiteral("Informacja zwrotna: Widzisz postęp?"));
        int toggles = 0;
        // Starts unticked. Both clicks must reach the callback although the tile's own state stays
        // off in between.
        DevaCheckTile tile(feedback, false, [&] { ++toggles; });
        tile.click();
        tile.click();
        // The tile never ticks itself: the owner builds it again.
        QCOMPARE(toggles, 2);
        QVERIFY(!tile.isOn());
    }

    void cardsNameTheBandOfTheDefaultTrack_data() {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<QStringList>("subtitles");
        // These are the bare subtitles. A card adds " · fala: " and the band only if the playlist
        // gives its default track one.
        const QString b = subtitle(DevaState::boredom), d = subtitle(DevaState::deva),
                      a = subtitle(DevaState::anxiety);
        // Boredom and deva share the first track and so both show Alfa; anxiety has the second one
        // and shows Beta.
        QTest::newRow("bands") << defaults
                               << QStringList{b + " · fala: Alfa", d + " · fala: Alfa", a + " · fala: Beta"};
        QTest::newRow("no playlist") << QByteArray() << QStringList{b, d, a};
        // Here the track is listed but its band field is empty, which must give the same bare
        // subtitle as a track that is not listed.
        QTest::newRow("no band") << QByteArray("binatural-miks-binauralny.m4a|Odwaga||\n")
                                 << QStringList{b, d, a};
    }
    void cardsNameTheBandOfTheDefaultTrack() {
        QFETCH(QByteArray, playlist);
        QFETCH(QStringList, subtitles);
        SoloMusic music(playlist);
        QList<DevaState> chosen;
        TaskTypeView view([&](DevaState s) { chosen << s; }, {}, [] {});
        QStringList shown;
        for (WaveCard* card : view.cards())
            shown << card->subtitle();
        QCOMPARE(shown, subtitles);
        // The cards stand in the order boredom, deva, anxiety, so index 2 has to report anxiety,
        // and exactly once.
        view.cards().at(2)->click();
        QCOMPARE(chosen, QList<DevaState>{DevaState::anxiety});
    }

    void quoteAndItsPager() {
        const Inspiration& item = Inspiration::all().at(3);
        // With an empty callback there is nothing to page to, so the quote leaves out its button.
        InspirationQuote bare(item, {});
        QVERIFY(!bare.nextButton());
        QCOMPARE(bare.quote()->text(), QStringLiteral("„") + item.lesson + QStringLiteral("”"));
        QCOMPARE(InspirationQuote::sourceText(item), QStringLiteral("— ") + item.title);

        Setup s;
        s.f.model->choose(DevaState::deva);
        // Deva pages through 5, 4, 3 and round again, so three clicks from 5 give 4, 3 and 5.
        s.f.model->setInspiration(5);
        QList<int> shown;
        for (int i = 0; i < 3; ++i) {
            // The button is looked up afresh on each pass, so the loop does not depend on the
            // widgets surviving a page turn.
            s.view->quote()->nextButton()->click();
            shown << s.f.model->inspiration();
        }
        QCOMPARE(shown, (QList<int>{4, 3, 5}));
        // A position beyond the table shows the last story.
        s.f.model->setInspiration(99);
        QCOMPARE(s.view->quote()->quote()->text(), InspirationQuote::quoteText(Inspiration::all().last()));
    }

    void startNeedsAVisibleName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks") << QStringLiteral("   ") << false;
        QTest::newRow("one letter") << QStringLiteral(" a ") << true;
    }
    // Blanks count for nothing when Start is decided, yet the model keeps the text just as typed,
    // blanks included.
    void startNeedsAVisibleName() {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        Setup s;
        s.type(typed);
        QCOMPARE(s.f.model->task(), typed);
        QCOMPARE(s.view->canStart(), enabled);
        QCOMPARE(s.view->startButton()->isEnabled(), enabled);
        // Return in the name field and a click on the button are two separate ways to start. With
        // a visible name both fire, giving 2; without one both must be refused, giving 0.
        QTest::keyClick(s.view->taskField(), Qt::Key_Return);
        s.view->startButton()->click();
        QCOMPARE(s.started, enabled ? 2 : 0);
    }

    void theRecordToBeatFollowsTheTyping_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("line");
        // The singular "raz" is used for one run and "razy" for the other counts. The time is the
        // same in each row because the shortest run is the record.
        QTest::newRow("once") << 1 << QStringLiteral("Do pobicia: 12:34 · 1 raz");
        QTest::newRow("twice") << 2 << QStringLiteral("Do pobicia: 12:34 · 2 razy");
        QTest::newRow("three times") << 3 << QStringLiteral("Do pobicia: 12:34 · 3 razy");
        QTest::newRow("five times") << 5 << QStringLiteral("Do pobicia: 12:34 · 5 razy");
    }
    void theRecordToBeatFollowsTheTyping() {
        QFETCH(int, count);
        QFETCH(QString, line);
        Setup s;
        // The first run takes 754 s, which is 12 × 60 + 34 and reads 12:34. Later runs take 900 s
        // and raise the count without touching the record.
        for (int i = 0; i < count; ++i)
            s.f.history->add(QStringLiteral("Raport tygodniowy"), i == 0 ? 754 : 900);
        s.f.history->setRule(QStringLiteral("Raport tygodniowy"), QStringLiteral("Kawa"));
        // Case and extra blanks are ignored when the history is searched, so this still finds
        // "Raport tygodniowy".
        s.type(QStringLiteral("  RAPORT   tygodniowy"));
        QCOMPARE(s.f.model->task(), QStringLiteral("  RAPORT   tygodniowy"));
        QCOMPARE(s.view->recordTexts(), (QStringList{line, QStringLiteral("Jak umilić: Kawa")}));
        // A mere beginning of a known name is no match, and the lines shown before must disappear.
        s.type(QStringLiteral("Raport"));
        QVERIFY(s.view->recordTexts().isEmpty());
    }

    void anEmptyRuleShowsNoRuleLine() {
        Setup s;
        s.f.history->add(QStringLiteral("Mail"), 60);
        // A rule of blanks counts as no rule, so only the record line is left.
        s.f.history->setRule(QStringLiteral("Mail"), QStringLiteral("  "));
        s.type(QStringLiteral("mail"));
        QCOMPARE(s.view->recordTexts(), QStringList{QStringLiteral("Do pobicia: 1:00 · 1 raz")});
    }

    void minutes() {
        Setup s;
        // One minute is the floor for the minus button, while the plus button goes on past 60.
        s.f.model->setMinutes(1);
        s.view->minusButton()->click();
        QCOMPARE(s.f.model->minutes(), 1);
        s.f.model->setMinutes(60);
        s.view->plusButton()->click();
        QCOMPARE(s.f.model->minutes(), 61);
        // The fifth chip stands for 45 minutes, and it alone may be selected afterwards.
        s.view->minuteChips().at(4)->click();
        QCOMPARE(s.f.model->minutes(), 45);
        QList<bool> selected;
        for (Chip* c : s.view->minuteChips())
            selected << c->selected();
        QCOMPARE(selected, (QList<bool>{false, false, false, false, true, false}));
        // Typed: 20 selects no chip; an empty field means 0 and Start stays as it was.
        s.type(QStringLiteral("x"));
        s.view->minutesField()->input()->clear();
        QTest::keyClicks(s.view->minutesField()->input(), QStringLiteral("20"));
        QCOMPARE(s.f.model->minutes(), 20);
        for (Chip* c : s.view->minuteChips())
            QVERIFY(!c->selected());
        s.view->minutesField()->input()->clear();
        QTest::keyClick(s.view->minutesField()->input(), Qt::Key_Backspace);
        QCOMPARE(s.f.model->minutes(), 0);
        QVERIFY(s.view->startButton()->isEnabled());
        // The floor also works upwards: from the 0 of an empty field the minus button lands on 1.
        s.view->minusButton()->click();
        QCOMPARE(s.f.model->minutes(), 1);
    }

    void conditionsOfDeva() {
        // The two keys belong to the first and the last tile, hence 2/4 before any click.
        Setup s({QStringLiteral("goals"), QStringLiteral("focus")});
        s.view->show();
        QCOMPARE(s.view->counterText(), QStringLiteral("2/4"));
        QVERIFY(s.view->tiles().at(0)->isOn() && s.view->tiles().at(3)->isOn());
        // Tiles are fetched again for every click, because a click makes the owner build them anew
        // and an old pointer may dangle.
        s.view->tiles().at(1)->click();
        s.view->tiles().at(2)->click();
        QCOMPARE(s.view->counterText(), QStringLiteral("4/4"));
        // Mint marks a full set only: it is there at 4/4 and must be gone again at 3/4.
        QCOMPARE(s.view->counter()->palette().color(QPalette::WindowText), mint());
        s.view->tiles().at(2)->click();
        QCOMPARE(s.view->counterText(), QStringLiteral("3/4"));
        QVERIFY(s.view->counter()->palette().color(QPalette::WindowText) != mint());
        // Ticks never gate Start.
        QVERIFY(!s.view->startButton()->isEnabled());
    }

    void musicRow() {
        SoloMusic music(defaults);
        Setup s;
        // Reads the row anew on each call. The star is part of the chip's text and marks the
        // default track of the chosen state; "[x]" is added here for the checked chip.
        const auto chips = [&] {
            QStringList out;
            for (PillButton* c : s.view->trackChips())
                out << c->text() + (c->isChecked() ? QStringLiteral(" [x]") : QString());
            return out;
        };
        QCOMPARE(chips(), (QStringList{"Alfa ★ [x]", "Beta", "Inny"}));
        s.view->musicBox()->click();
        QVERIFY(!s.f.model->withMusic());
        // Switching the music off unchecks the chip but keeps the track in the model, and the
        // switch is stored at once.
        QCOMPARE(s.f.model->sound(), QStringLiteral("binatural-miks-binauralny2.m4a"));
        QCOMPARE(chips(), (QStringList{"Alfa ★", "Beta", "Inny"}));
        QCOMPARE(s.f.defaults->value(QStringLiteral("soloMusic")), QVariant(false));
        // Picking a track turns the music on again. The star stays on Alfa, since the default
        // depends on the state and not on the pick.
        s.view->trackChips().at(2)->click();
        QVERIFY(s.f.model->withMusic());
        QCOMPARE(chips(), (QStringList{"Alfa ★", "Beta", "Inny [x]"}));
        // A new state replaces the picked track with its own default, so star and check both move
        // to Beta.
        s.f.model->choose(DevaState::anxiety);
        QCOMPARE(chips(), (QStringList{"Alfa", "Beta ★ [x]", "Inny"}));
    }

    // Saves pictures of both screens for a person to look at; the code itself checks just that the
    // setup picture is not null.
    void render() {
        SoloMusic music(defaults);
        Setup s;
        s.f.history->add(QStringLiteral("Raport tygodniowy"), 754);
        s.f.history->add(QStringLiteral("Raport tygodniowy"), 800);
        s.f.history->add(QStringLiteral("Raport tygodniowy"), 900);
        s.f.history->setRule(QStringLiteral("Raport tygodniowy"), QStringLiteral("Kawa i muzyka bez słów"));
        s.type(QStringLiteral("Raport tygodniowy"));
        s.view->tiles().at(0)->click();
        QImage setup = WaveRender::onWave(s.view.get(), QSize(640, 900));
        QVERIFY(!setup.isNull());
        WaveRender::save(setup, QStringLiteral("solo-setup.png"));
        TaskTypeView types([](DevaState) {}, [] {}, [] {});
        WaveRender::save(WaveRender::onWave(&types, QSize(640, 720)), QStringLiteral("solo-task-type.png"));
    }
};

// Widgets need a full application object, which this main creates. The moc file is included below
// because the class with Q_OBJECT lives in a source file.
QTEST_MAIN(TestSoloSetupViews)
#include "tst_solo_setup_views.moc"
