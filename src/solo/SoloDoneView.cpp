/*
 * Shows the result of a finished solo task with its figures, advice, a rule and voice note for
 * next time, and the choice to save or burn the time. The choice in m_choice steers the screen:
 * each change of it rebuilds the decision block and then calls refresh, which sets what is shown,
 * enabled and asked on leaving. Saving writes the notes to the history and passes them to the
 * owner, and leaving after a save writes them again so that later edits count. Burning and going
 * back let the owner undo the run first, and only then remove the voice file if neither store
 * still names it.
 */
#include "solo/SoloDoneView.h"

#include "focus/FocusWidgets.h"
#include "guidance/MotivationLibrary.h"
#include "kit/DoneLog.h"
#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SaveOrBurn.h"
#include "kit/SessionWidgets.h"
#include "kit/TextTime.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WaveBlocks.h"
#include "platform/Symbols.h"
#include "solo/SoloLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using WaveStyle::textFont;

namespace {

QColor cream(double opacity) {
    return Color::withOpacity(Color::devaCream(), opacity);
}

// A tinted panel with a column of its own.
class Card : public TintPanel {
public:
    Card(qreal radius, qreal inset, int spacing)
        : TintPanel(radius, 0.12) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(int(inset), int(inset), int(inset), int(inset));
        column->setSpacing(spacing);
    }
    // The cast holds because the constructor installs a QVBoxLayout; a card must not be given
    // another layout.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }
};

QWidget* figureTile(const SoloLines::Figure& f) {
    auto* tile = new Card(10, 0, 2);
    // The sides and the top need different margins, so the single inset of 0 passed above is
    // replaced here.
    tile->column()->setContentsMargins(10, 7, 10, 7);
    auto* label = WaveStyle::label(f.label.toUpper(), textFont(9, QFont::Bold, WaveStyle::Design::sans, 0.5),
                                   cream(0.8));
    // figureTexts finds the two texts of a tile by these object names.
    label->setObjectName(QStringLiteral("label"));
    tile->column()->addWidget(label);
    auto* value =
        WaveStyle::label(f.value, textFont(15, QFont::Bold, WaveStyle::Design::monoDigits), Qt::white);
    value->setObjectName(QStringLiteral("value"));
    tile->column()->addWidget(value);
    return tile;
}

} // namespace

SoloDoneView::SoloDoneView(const SoloResult& result, SoloHistory* history, MotivationLibrary* library,
                           std::function<void()> again, std::function<void()> finish, SaveResult saveResult,
                           std::function<void()> back, std::function<void()> close,
                           std::function<void()> discard, bool scrolls, const DoneLog* log, QWidget* parent)
    : QWidget(parent)
    , m_result(result)
    , m_history(history)
    , m_library(library)
    , m_log(log)
    , m_againAction(std::move(again))
    , m_finishAction(std::move(finish))
    , m_saveResult(std::move(saveResult))
    , m_backAction(std::move(back))
    , m_closeAction(std::move(close))
    , m_discardAction(std::move(discard))
    , m_voice(new VoiceNote(QString(), this)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);

    m_nav = ResultParts::nav(
        QStringLiteral("checkmark.seal.fill"), QStringLiteral("ZADANIE WYKONANE"), 1,
        [this] {
            // The owner undoes the run and may replace this screen at once.
            const auto release = releaseVoiceNote();
            if (m_backAction)
                m_backAction();
            release();
        },
        [this] { leaveWith(m_closeAction); });
    column->addWidget(m_nav);

    column->addWidget(WaveStyle::wrappingLabel(
        m_result.task, textFont(22, QFont::Bold, WaveStyle::Design::serif), Qt::white));
    auto* worked = new SessionClockText(clockText(m_result.worked), 50);
    worked->setObjectName(QStringLiteral("worked"));
    column->addWidget(worked);

    m_figures = new QWidget;
    auto* figures = new QHBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(8);
    for (const SoloLines::Figure& f : SoloLines::figures(m_result))
        figures->addWidget(figureTile(f));
    figures->addStretch(1);
    column->addWidget(m_figures);

    m_record = WaveStyle::wrappingLabel(SoloLines::recordLine(m_result), textFont(14, QFont::DemiBold),
                                        Color::hex(0xFFE3B0));
    m_record->setObjectName(QStringLiteral("record"));
    column->addWidget(m_record);

    auto* adviceCard = new Card(14, 14, 8);
    m_adviceBox = adviceCard->column();
    m_adviceBox->addWidget(WaveStyle::label(SoloLines::nextChallenge(m_result),
                                            textFont(10.5, QFont::Bold, WaveStyle::Design::sans, 0.8),
                                            Color::hex(0xB9F3D0)));
    for (const QString& line : SoloLines::advice(m_result)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* mark = new QLabel;
        mark->setFont(Symbols::font(11 * 1.2));
        mark->setText(Symbols::glyph(QStringLiteral("arrow.right.circle.fill")));
        WaveStyle::setTextColor(mark, Color::devaCream());
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* text = WaveStyle::wrappingLabel(line, textFont(13), Qt::white);
        text->setObjectName(QStringLiteral("advice"));
        row->addWidget(text, 1);
        m_adviceBox->addLayout(row);
    }
    // Starts empty; refresh fills it and hides it when there is no line to show.
    m_knowledge = WaveStyle::wrappingLabel(QString(), textFont(12), cream(0.85));
    m_knowledge->setObjectName(QStringLiteral("knowledge"));
    m_adviceBox->addWidget(m_knowledge);
    column->addWidget(adviceCard);

    auto* ruleCard = new Card(14, 14, 9);
    m_ruleCard = ruleCard;
    ruleCard->column()->addWidget(
        WaveStyle::label(QStringLiteral("JAK UMILISZ SOBIE TO ZADANIE NASTĘPNYM RAZEM?"),
                         textFont(10.5, QFont::Bold, WaveStyle::Design::sans, 0.8), cream(0.85)));
    // The field starts empty even when the record already has a rule. refresh shows that older
    // rule as the placeholder, so it can be read without being taken for new input.
    m_rule = ResultParts::noteField(QString(), 14, 10, 11);
    m_rule->setObjectName(QStringLiteral("rule"));
    // Enter stores the notes but leaves the choice as it is, so the decision block stays on screen
    // unchanged.
    connect(m_rule, &QLineEdit::returnPressed, this, &SoloDoneView::save);
    ruleCard->column()->addWidget(m_rule);
    ruleCard->column()->addWidget(new VoiceNoteControls(m_voice, true));
    column->addWidget(ruleCard);

    m_decisionBox = new QVBoxLayout;
    m_decisionBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_decisionBox);

    m_again =
        ResultParts::pill(QStringLiteral("Pobij ten czas"), false, [this] { leaveWith(m_againAction); });
    m_finish = ResultParts::pill(QStringLiteral("Gotowe"), false, [this] { leaveWith(m_finishAction); });
    m_buttons = ResultParts::buttonRow(m_again, m_finish);
    column->addWidget(m_buttons);

    m_decideFirst = ResultParts::decideFirst();
    column->addWidget(m_decideFirst, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithWaveColumn(this, scrolls, [content] { return content; });

    connect(m_history, &SoloHistory::recordsChanged, this, &SoloDoneView::refresh);
    if (m_library)
        connect(m_library, &MotivationLibrary::currentChanged, this, &SoloDoneView::refresh);
    connect(m_voice, &VoiceNote::phaseChanged, this, &SoloDoneView::refresh);
    // The order matters: refresh uses m_decision, which exists only after the block has been
    // built.
    rebuildDecision();
    refresh();
}

SoloDoneView::~SoloDoneView() = default;

QStringList SoloDoneView::adviceTexts() const {
    QStringList out;
    for (const QLabel* l : findChildren<QLabel*>(QStringLiteral("advice")))
        out << l->text();
    return out;
}

QStringList SoloDoneView::figureTexts() const {
    QStringList out;
    const auto labels = m_figures->findChildren<QLabel*>(QStringLiteral("label"));
    const auto values = m_figures->findChildren<QLabel*>(QStringLiteral("value"));
    // Pairs the texts by position, which works because each tile adds one label and one value in
    // the same order. The double bound keeps the index inside the shorter list.
    for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i)
        out << labels.at(i)->text() + QLatin1Char(' ') + values.at(i)->text();
    return out;
}

void SoloDoneView::save() {
    // While a recording runs its file is not finished, so nothing is stored, not even the typed
    // rule.
    if (m_voice->phase() == VoiceNote::Phase::Recording)
        return;
    // A missing note is passed on as no value and not as an empty name, and the history and the
    // owner get the same answer.
    const std::optional<QString> file = m_voice->hasFile() ? std::optional(m_voice->file()) : std::nullopt;
    m_history->setNotes(m_result.task, m_rule->text(), file);
    if (m_saveResult)
        m_saveResult(m_rule->text().trimmed(), file);
}

void SoloDoneView::leaveWith(const std::function<void()>& action) {
    // Picks up what was typed or recorded after the save button was pressed. An open or burned
    // result is left without writing notes.
    if (m_choice == ResultChoice::saved)
        save();
    if (action)
        action();
}

void SoloDoneView::saveChoice() {
    // The notes are stored before the block is replaced. A running recording would make save
    // return early, but refresh disables the decision block for that time.
    save();
    m_choice = ResultChoice::saved;
    rebuildDecision();
    refresh();
}

void SoloDoneView::burnChoice() {
    const auto release = releaseVoiceNote();
    // Unlike the action for going back, this one must leave the view alive, since members are used
    // right after it.
    if (m_discardAction)
        m_discardAction();
    release();
    // The file survives if a record or an entry still names it, and then the note stays loaded. If
    // it is gone from the folder the note is cleared, so the controls do not offer a recording
    // that no longer exists.
    if (m_voice->hasFile() && !QFileInfo::exists(QDir(VoiceNote::folder()).filePath(m_voice->file())))
        m_voice->deleteNote();
    m_choice = ResultChoice::burned;
    rebuildDecision();
    refresh();
}

// Works in two steps around the owner's undo. The first runs now and remembers the file; the
// returned function runs afterwards, when the stores show what is left. If an earlier win still
// uses the same file the function keeps it, otherwise it removes it. Without a file the returned
// function does nothing.
std::function<void()> SoloDoneView::releaseVoiceNote() {
    // A recording still running is dropped now; it was never saved.
    if (m_voice->phase() == VoiceNote::Phase::Recording)
        m_voice->deleteNote();
    const QString file = m_voice->file();
    if (file.isEmpty())
        return [] {};
    // Guarded pointers, because the stores could be destroyed before the returned function runs;
    // one that is gone is skipped.
    QPointer<SoloHistory> history(m_history);
    QPointer<const DoneLog> log(m_log);
    const QString task = m_result.task;
    return [history, log, task, file] {
        if (history) {
            // The history is asked about this task alone, while the log is searched through all
            // its entries.
            const auto record = history->record(task);
            if (record && record->voiceNote == file)
                return;
        }
        if (log)
            for (const DoneEntry& e : log->entries())
                if (e.voiceNote == file)
                    return;
        // The name is joined to the voice folder only after it passes the plain-name check; any
        // other name is left alone.
        if (VoiceNote::isPlainFileName(file))
            QFile::remove(QDir(VoiceNote::folder()).filePath(file));
    };
}

void SoloDoneView::rebuildDecision() {
    // The click that changed the choice may still be running in the old block.
    clearLater(m_decisionBox);
    SaveOrBurnTexts texts;
    texts.title = QStringLiteral("ZAPISAĆ TEN WYNIK?");
    texts.hint = QStringLiteral(
        "Zapisz: czas trafi do rekordów i „Twoich dokonań” razem z notatką · Spal: nic się nie zapisze");
    texts.savedText = QStringLiteral("Wynik zapisany.");
    texts.burnedText = QStringLiteral("Spalone. Ten czas nie został zapisany.");
    texts.saveLabel = QStringLiteral("Zapisz swój wynik");
    // The choice is given to the block when it is made, so each new choice needs a new block. It
    // starts enabled, which is why a refresh has to follow to apply a running recording.
    m_decision = new SaveOrBurn(
        m_choice, [this] { saveChoice(); }, [this] { burnChoice(); }, texts);
    m_decisionBox->addWidget(m_decision);
}

void SoloDoneView::refresh() {
    const bool open = m_choice == ResultChoice::open;
    // A burned result has nothing left to undo, so going back needs no question. Closing asks only
    // while the choice is open.
    m_nav->setConfirmBack(
        m_choice == ResultChoice::burned
            ? std::nullopt
            : std::optional(QStringLiteral("Cofnąć wynik? Ten czas zniknie z rekordów i dokonań.")));
    m_nav->setConfirmClose(
        open ? std::optional(QStringLiteral("Zamknąć bez wyboru? Wynik zostanie zapisany.")) : std::nullopt);
    // Without a library, or without an experiment for this pace, the value is empty and the line
    // below depends on what knowledgeLine makes of that.
    const std::optional<MotivationExperiment> experiment =
        m_library ? m_library->experiment(SoloLines::conceptFor(m_result.pace())) : std::nullopt;
    const QString knowledge = SoloLines::knowledgeLine(experiment);
    m_knowledge->setText(knowledge);
    m_knowledge->setVisible(!knowledge.isEmpty());
    const auto record = m_history->record(m_result.task);
    // Shows the rule kept in the task's record, if there is one with text, and an example
    // otherwise.
    m_rule->setPlaceholderText(record && record->rule && !record->rule->isEmpty()
                                   ? *record->rule
                                   : QStringLiteral("Np. muzyka bez słów, ulubiona kawa, nowa kolejność"));
    m_ruleCard->setVisible(m_choice != ResultChoice::burned);
    // Neither saving nor burning can be picked during a recording; phaseChanged brings the code
    // back here when it ends.
    m_decision->setEnabled(m_voice->phase() != VoiceNote::Phase::Recording);
    // Until a choice is made the two buttons look disabled and the hint under them says to decide
    // first.
    WaveStyle::setEnabledLook(m_buttons, !open);
    m_decideFirst->setVisible(open);
}
