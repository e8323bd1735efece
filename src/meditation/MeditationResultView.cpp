/*
 * Builds the screen for one finished meditation and carries its single decision, save or burn. The
 * mood chips, the note field and the voice recorder only collect input; commit() hands all three
 * to the save callback, while burn() deletes the recording and calls nothing. Both act only while
 * m_choice is open, so whichever comes first settles it. Closing and the reflection button commit
 * on their way out, whereas going back while undecided saves nothing. The widgets are built once,
 * except the voice row, and refresh() then brings them in line with the model, the log and
 * m_choice.
 */
#include "meditation/MeditationResultView.h"

#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SaveOrBurn.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/TextTime.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WaveBlocks.h"
#include "meditation/MeditationLines.h"
#include "meditation/MeditationLog.h"
#include "meditation/MeditationModel.h"
#include "meditation/MeditationWidgets.h"
#include "writing/WritingWidgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;
using namespace WritingWidgets;

namespace {

// "Masz przemyślenia? Zapisz je": a gold card that saves first while undecided.
class ReflectButton : public PlainButton {
public:
    explicit ReflectButton(std::function<void()> action)
        : PlainButton(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(10);
        const QColor ink = Color::oceanInk();
        row->addWidget(WaveStyle::glyph(QStringLiteral("pencil.line"), 16, ink), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(
            WaveStyle::label(QStringLiteral("Masz przemyślenia? Zapisz je"), textFont(14, QFont::Bold), ink));
        texts->addWidget(wrapping(WaveStyle::label(
            QStringLiteral("Pisanie bez zegara, na całym ekranie — potem w „Twoich tekstach”"), textFont(11),
            Color::withOpacity(ink, 0.8))));
        row->addLayout(texts, 1);
        row->addWidget(WaveStyle::glyph(QStringLiteral("chevron.right"), 14, ink), 0, Qt::AlignVCenter);
        // The labels and glyphs cover most of the card, so they let the mouse through and a click
        // anywhere lands on the button. The loop has to follow addLayout: the two text labels
        // become children of the button only when their column joins the row, and findChildren
        // would miss them before that.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // Both hints come from the row layout, so the card's size follows its texts and margins.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(WaveStyle::continuousRect(QRectF(rect()), 13), Color::winGold());
    }
};

} // namespace

// Every widget that refresh() touches must exist before the refresh() at the end; only m_reflect
// may stay null. The voice note is made in the initializer list because the voice row built
// further down needs it. Empty again, finish, back and close callbacks are tolerated, and an empty
// reflect leaves its button out.
MeditationResultView::MeditationResultView(MeditationModel* model, MeditationLog* log, Save save,
                                           std::function<void()> again, std::function<void()> finish,
                                           std::function<void()> back, std::function<void()> close,
                                           std::function<void()> reflect, bool scrolls, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_log(log)
    , m_save(std::move(save))
    , m_againAction(std::move(again))
    , m_finishAction(std::move(finish))
    , m_backAction(std::move(back))
    , m_closeAction(std::move(close))
    , m_reflectAction(std::move(reflect))
    , m_voice(new VoiceNote(QString(), this)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(12);

    m_nav = ResultParts::nav(
        QStringLiteral("leaf.fill"), QStringLiteral("MEDYTACJA ZAKOŃCZONA"), 1,
        [this] {
            // Undecided, nothing is kept: not even the voice note just recorded.
            if (m_choice == ResultChoice::open)
                dropOwnRecording();
            if (m_backAction)
                m_backAction();
        },
        [this] {
            // Closing while undecided counts as a save, as the confirmation text in refresh()
            // tells the user. After a decision commit() returns at once and only the close action
            // runs.
            commit();
            if (m_closeAction)
                m_closeAction();
        });
    column->addWidget(m_nav);

    m_time = WaveStyle::label(QString(), textFont(50, QFont::Bold, Design::monoDigits), Qt::white);
    column->addWidget(m_time);

    auto* facts = new QHBoxLayout;
    facts->setSpacing(8);
    const QStringList symbols{QStringLiteral("clock.fill"), QStringLiteral("waveform"),
                              QStringLiteral("wind"), QStringLiteral("flame.fill")};
    const QStringList labels{QStringLiteral("Plan"), QStringLiteral("Dźwięk"), QStringLiteral("Oddech"),
                             QStringLiteral("Seria")};
    // The position in this loop is the only link between a tile and its value: refresh() fills
    // m_tileValues by index, so symbols, labels and the values there must keep the same order.
    // Index 3, for example, is the flame, "Seria" and the streak.
    for (int i = 0; i < 4; ++i) {
        auto* value =
            new ShrinkingLabel(QString(), textFont(14, QFont::Bold, Design::rounded), Qt::white, 0.6);
        facts->addWidget(ResultParts::factTile(symbols.at(i), value, labels.at(i)), 1);
        m_tileValues << value;
    }
    column->addLayout(facts);

    m_moodBlock = new TintPanel(13, 0.12);
    auto* moods = new QVBoxLayout(m_moodBlock);
    moods->setContentsMargins(13, 13, 13, 13);
    moods->setSpacing(8);
    moods->addWidget(new SectionLabel(QStringLiteral("JAK SIĘ CZUJESZ?")));
    auto* chips = chipRow();
    for (const QString& mood : MeditationLines::moods()) {
        auto* chip = new Chip(mood, false, [this, mood] {
            // Tapping the chosen mood again clears it, and tapping another replaces it, so at most
            // one is set. The chips get their selected state from refresh().
            m_mood = m_mood == mood ? std::nullopt : std::optional<QString>(mood);
            refresh();
        });
        m_moodChips << chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    moods->addLayout(chips);
    m_note = ResultParts::noteField(QStringLiteral("Notatka (opcjonalnie): co zauważyłeś?"));
    moods->addWidget(m_note);
    // This layout keeps the voice row's place in the block while rebuildVoiceControls() swaps the
    // row itself, so it must exist before the first call.
    m_voiceBox = new QVBoxLayout;
    m_voiceBox->setContentsMargins(0, 0, 0, 0);
    moods->addLayout(m_voiceBox);
    rebuildVoiceControls();
    column->addWidget(m_moodBlock);

    SaveOrBurnTexts texts;
    texts.hint = QStringLiteral("Zapisz: trafi do serii i „Twoich dokonań” · Spal: nic się nie zapisze");
    texts.savedText = QStringLiteral("Zapisano. Dobra robota.");
    texts.burnedText = QStringLiteral("Spalone. Ta medytacja nie została zapisana.");
    m_decision = new SaveOrBurn(
        m_choice, [this] { commit(); }, [this] { burn(); }, texts);
    column->addWidget(m_decision);

    if (m_reflectAction) {
        m_reflect = new ReflectButton([this] {
            // The record is handed over before the writing opens. After a burn commit() does
            // nothing, so the reflection can still be written without the meditation being stored.
            commit();
            m_reflectAction();
        });
        column->addWidget(m_reflect);
    }

    // Neither pill commits: refresh() passes the undecided state to their row through
    // setEnabledLook, and the choice is expected to be made first.
    m_again = ResultParts::pill(QStringLiteral("Jeszcze raz"), false, [this] {
        if (m_againAction)
            m_againAction();
    });
    m_finish = ResultParts::pill(QStringLiteral("Gotowe"), true, [this] {
        if (m_finishAction)
            m_finishAction();
    });
    m_buttons = ResultParts::buttonRow(m_again, m_finish);
    column->addWidget(m_buttons);

    m_decideFirst = ResultParts::decideFirst();
    m_decideFirst->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_decideFirst);
    column->addStretch(1);

    fillWithWaveColumn(this, scrolls, [content] { return content; });

    // Two sources feed the screen: the model for time, plan, sound and breathing, and the log for
    // the streak, which can change once the save has added a record.
    connect(m_model, &MeditationModel::changed, this, &MeditationResultView::refresh);
    connect(m_log, &MeditationLog::sessionsChanged, this, &MeditationResultView::refresh);
    refresh();
}

MeditationResultView::~MeditationResultView() = default;

QStringList MeditationResultView::tileValues() const {
    QStringList out;
    for (const ShrinkingLabel* l : m_tileValues)
        out << l->text();
    return out;
}

// Order matters here. A running recording is stopped before hasFile() and file() are read, and
// m_choice changes before the voice row is rebuilt, because the row takes its recording right from
// it. A refresh set off from inside m_save still sees the open state; the last call brings the
// saved one.
void MeditationResultView::commit() {
    if (m_choice != ResultChoice::open)
        return;
    // The saved record names the file: it must be whole.
    if (m_voice->phase() == VoiceNote::Phase::Recording)
        m_voice->toggleRecord();
    // A note of nothing but spaces arrives as an empty string, while a missing mood or voice note
    // arrives as nullopt.
    const QString note = m_note->text().trimmed();
    m_save(m_mood, note, m_voice->hasFile() ? std::optional<QString>(m_voice->file()) : std::nullopt);
    m_choice = ResultChoice::saved;
    rebuildVoiceControls();
    refresh();
}

// The mood and the note need no clearing, since only commit() passes them on. The voice row is not
// rebuilt either: refresh() hides the whole block after a burn.
void MeditationResultView::burn() {
    if (m_choice != ResultChoice::open)
        return;
    dropOwnRecording();
    m_choice = ResultChoice::burned;
    refresh();
}

// Covers a finished file, a note still busy and a recording in progress; with none of these there
// is nothing to delete.
void MeditationResultView::dropOwnRecording() {
    if (m_voice->hasFile() || m_voice->busy() || m_voice->phase() == VoiceNote::Phase::Recording)
        m_voice->deleteNote();
}

void MeditationResultView::rebuildVoiceControls() {
    // The old row disappears at once but is destroyed only back in the event loop, so a handler of
    // its own that may still be running does not lose its object. On the first call there is no
    // old row.
    if (m_voiceControls) {
        m_voiceControls->hide();
        m_voiceControls->deleteLater();
    }
    // Once saved, the record and its wins entry name the file: it only plays.
    m_voiceControls = new VoiceNoteControls(m_voice, m_choice == ResultChoice::open);
    m_voiceBox->addWidget(m_voiceControls);
}

// Can run any number of times, as it only copies state into widgets and never changes the decision
// or the mood.
void MeditationResultView::refresh() {
    const MeditationModel& m = *m_model;
    const bool open = m_choice == ResultChoice::open;
    m_nav->setConfirmClose(
        open ? std::optional<QString>(QStringLiteral("Zamknąć bez wyboru? Medytacja zostanie zapisana."))
             : std::nullopt);
    m_time->setText(clockText(m.elapsed()));
    const QStringList values{MeditationLines::plan(m.minutes()), m.soundName(), m.breath().name,
                             MeditationLines::streak(m_log->streakDays())};
    for (int i = 0; i < m_tileValues.size(); ++i)
        m_tileValues.at(i)->setText(values.at(i));
    // Chips were added in the order of moods(), so the index finds each one's text. With no mood
    // set the comparison fails for every chip and none is selected.
    for (int i = 0; i < m_moodChips.size(); ++i)
        m_moodChips.at(i)->setSelected(m_mood == MeditationLines::moods().at(i));
    m_moodBlock->setVisible(m_choice != ResultChoice::burned);
    m_decision->setChoice(m_choice);
    if (m_reflect)
        m_reflect->setToolTip(open
                                  ? QStringLiteral("Medytacja zostanie zapisana, a potem otworzy się pisanie")
                                  : QStringLiteral("Otwórz pisanie przemyśleń"));
    WaveStyle::setEnabledLook(m_buttons, !open);
    m_decideFirst->setVisible(open);
}
