/*
 * Shows a finished session and asks whether to save or burn it, with room for a note. The numbers
 * come from the log record, looked up by id at each use, while title, place and text come from the
 * model, so signals from both lead to refresh. A choice rebuilds the decision block and then
 * refreshes the rest. The note and recording go into the record when the user moves on, but are
 * not stored on the way back.
 */
#include "writing/WritingResultView.h"

#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WaveBlocks.h"
#include "platform/FileViewer.h"
#include "writing/WritingLines.h"
#include "writing/WritingLog.h"
#include "writing/WritingModel.h"
#include "writing/WritingWidgets.h"

#include <QFileInfo>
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

// One stat tile: symbol, value and label, centred.
QWidget* statTile(const WritingLines::Tile& tile) {
    auto* value = WaveStyle::label(tile.value, textFont(17, QFont::Bold, Design::monoDigits), Qt::white);
    value->setObjectName(QStringLiteral("value"));
    value->setAlignment(Qt::AlignHCenter);
    // An explicit small minimum replaces the label's own, so a long value cannot push the other
    // tiles of its row aside.
    value->setMinimumWidth(10);
    return ResultParts::factTile(tile.symbol, value, tile.label);
}

} // namespace

// The model and the log must exist and outlive the view, which reads them at each refresh. The
// callbacks may be empty: each is tested first, and without openText the button for it is left
// out.
WritingResultView::WritingResultView(WritingModel* model, WritingLog* log, const QUuid& sessionId,
                                     std::function<void()> again, std::function<void()> finish,
                                     std::function<void(const QUuid&)> openText,
                                     std::function<void(bool)> back, std::function<void()> close,
                                     std::function<void()> discard, bool scrolls, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_log(log)
    , m_sessionId(sessionId)
    , m_again(std::move(again))
    , m_finish(std::move(finish))
    , m_openText(std::move(openText))
    , m_back(std::move(back))
    , m_close(std::move(close))
    , m_discard(std::move(discard))
    , m_voice(new VoiceNote(QString(), this)) {
    // The mode is fixed by what the session had when the screen came.
    m_hadText = hasText();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(12);

    m_nav = ResultParts::nav(
        QStringLiteral("checkmark.seal.fill"), QStringLiteral("NAPISANE"), 1.2,
        [this] {
            // The session is about to be taken back, so a recording made here would have no owner.
            // It is dropped before the callback, which also learns whether a file was saved.
            dropOwnVoiceNote();
            if (m_back)
                m_back(bool(m_savedPath));
        },
        [this] {
            // The note is stored first, because the callback may end this screen. The other ways
            // forward keep the same order.
            saveNote();
            if (m_close)
                m_close();
        });
    column->addWidget(m_nav);

    m_title =
        wrapping(WaveStyle::label(m_model->title(), textFont(22, QFont::Bold, Design::serif), Qt::white));
    column->addWidget(m_title);

    // Stays empty until the first refresh; the decision box below is likewise filled by
    // rebuildDecision.
    m_tiles = new QVBoxLayout;
    m_tiles->setSpacing(8);
    column->addLayout(m_tiles);

    m_record = wrapping(WaveStyle::label(QString(), textFont(13.5, QFont::DemiBold), Color::winGold()));
    column->addWidget(m_record);

    m_decisionBox = new QVBoxLayout;
    m_decisionBox->setSpacing(6);
    column->addLayout(m_decisionBox);
    m_error = wrapping(WaveStyle::label(QString(), textFont(11), Color::noRecord()));
    m_error->setObjectName(QStringLiteral("error"));
    column->addWidget(m_error);

    m_noteBox = new TintPanel(13, 0.12);
    auto* note = new QVBoxLayout(m_noteBox);
    note->setContentsMargins(13, 13, 13, 13);
    note->setSpacing(8);
    note->addWidget(new SectionLabel(QStringLiteral("JAK UMILISZ SOBIE NASTĘPNE PISANIE?")));
    m_note = ResultParts::noteField(QStringLiteral("Np. kawa, muzyka bez słów, ta sama pora dnia"));
    note->addWidget(m_note);
    note->addWidget(new VoiceNoteControls(m_voice, true));
    column->addWidget(m_noteBox);

    m_againButton = ResultParts::pill(QStringLiteral("Piszę jeszcze raz"), false, [this] {
        saveNote();
        if (m_again)
            m_again();
    });
    m_finishButton = ResultParts::pill(QStringLiteral("Gotowe"), true, [this] {
        saveNote();
        if (m_finish)
            m_finish();
    });
    m_buttons = ResultParts::buttonRow(m_againButton, m_finishButton);
    column->addWidget(m_buttons);

    m_decideFirst = ResultParts::decideFirst();
    column->addWidget(m_decideFirst, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithWaveColumn(this, scrolls, [content] { return content; });

    // Connected after all widgets exist, since refresh touches them and either signal can set it
    // off.
    connect(m_log, &WritingLog::sessionsChanged, this, &WritingResultView::refresh);
    connect(m_model, &WritingModel::changed, this, &WritingResultView::refresh);
    rebuildDecision();
    refresh();
}

WritingResultView::~WritingResultView() = default;

// Null once the record has left the log. The pointer holds just until the log changes, so code
// that updates the record works on a copy.
const WritingSession* WritingResultView::session() const {
    return m_log->find(m_sessionId);
}

// Tells what the model holds now and turns false after a save or a burn, while m_hadText keeps the
// answer from when the screen opened. Text of blanks alone counts as text here.
bool WritingResultView::hasText() const {
    return m_model->place() == WritingPlace::app && !m_model->text().isEmpty();
}

// The file is written before anything else changes. If that fails, the text and the open choice
// stay, so the user can try again, and the message appears at the next refresh.
void WritingResultView::save() {
    const SavedFile saved = m_model->saveText();
    if (!saved.ok()) {
        m_errorText = QStringLiteral("Nie udało się zapisać: ") + saved.error;
        return;
    }
    // Set before the log and the model change, because their signals run refresh, which picks its
    // question by this path.
    m_savedPath = saved.path;
    m_errorText.reset();
    if (const WritingSession* s = session()) {
        WritingSession updated = *s;
        updated.file = saved.path;
        m_log->update(updated);
    }
    // Emptied last, as saveText needs the text. The tiles keep their numbers because they read the
    // record, not the model.
    m_model->setText(QString());
}

// May run several times, for example when the text is opened and later when the screen is
// finished. An empty field leaves an earlier note in place instead of erasing it. After a burn
// there is nothing to attach a note to.
void WritingResultView::saveNote() {
    if (m_choice == ResultChoice::burned)
        return;
    const WritingSession* s = session();
    if (!s)
        return;
    WritingSession updated = *s;
    const QString note = m_note->text().trimmed();
    if (!note.isEmpty())
        updated.note = note;
    if (m_voice->hasFile())
        updated.voiceNote = m_voice->file();
    m_log->update(updated);
}

// Deletes the recording made on this screen, including one still running, unless a record in the
// log refers to its file.
void WritingResultView::dropOwnVoiceNote() {
    if (m_voice->phase() != VoiceNote::Phase::Recording && !m_voice->hasFile())
        return;
    const QString file = m_voice->file();
    // A shared file name means some record still needs the recording. An empty name matches
    // nothing, or records without a voice note would count as owners.
    for (const WritingSession& s : m_log->sessions())
        if (!file.isEmpty() && s.voiceNote == file)
            return;
    m_voice->deleteNote();
}

void WritingResultView::rebuildDecision() {
    // The click that changed the choice may still be running in the old block.
    clearLater(m_decisionBox);
    SaveOrBurnTexts texts;
    // Without text the block keeps its default wording, as there are just numbers to decide on.
    if (m_hadText) {
        texts.title = QStringLiteral("TWÓJ TEKST");
        texts.hint =
            QStringLiteral("Zapisz: tekst trafi do „Twoich tekstów” i Dokumenty/ORVO, liczby do historii · "
                           "Spal: tekst i ta sesja znikają");
        // The outcome line has three forms: the file's name after a save, a note that the text was
        // burned but the numbers kept, or a plain confirmation.
        if (m_savedPath)
            texts.savedText = QStringLiteral("Zapisano: ") + QFileInfo(*m_savedPath).fileName();
        else
            texts.savedText =
                m_burned ? QStringLiteral("Tekst spalony, liczby zapisane.") : QStringLiteral("Zapisano.");
    }
    auto saveAction = [this] {
        if (m_hadText) {
            // The choice moves on only when a file exists. After a failed write it stays open, and
            // the rebuilt block offers the same buttons again next to the error.
            save();
            if (m_savedPath)
                m_choice = ResultChoice::saved;
        } else {
            // A session without text has no file to write, so saving just settles the choice.
            m_choice = ResultChoice::saved;
        }
        rebuildDecision();
        refresh();
    };
    auto burnAction = [this] {
        if (m_hadText) {
            m_model->setText(QString());
            m_burned = true;
        }
        // Runs before the discard callback, while the log still holds the record, so a recording
        // that a record refers to is recognised and kept.
        dropOwnVoiceNote();
        if (m_discard)
            m_discard();
        // Set after the callback: signals sent by the steps above still refresh the screen as
        // undecided, and the two calls below bring it up to date.
        m_choice = ResultChoice::burned;
        rebuildDecision();
        refresh();
    };
    m_decision = new SaveOrBurn(m_choice, saveAction, burnAction, texts);
    if (m_hadText && m_savedPath) {
        auto* links = new QWidget;
        auto* row = new QHBoxLayout(links);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        if (m_openText) {
            m_openTextButton = capsule(
                QStringLiteral("Otwórz w Twoich tekstach"), QStringLiteral("books.vertical.fill"),
                [this] {
                    // Opening the text leaves this screen's flow, so the note is stored first.
                    saveNote();
                    m_openText(m_sessionId);
                },
                13, Color::winGold());
            PillButton::Look look = m_openTextButton->look();
            look.padV = 8;
            look.stretch = true;
            m_openTextButton->setLook(look);
            row->addWidget(m_openTextButton, 1);
        }
        PillButton::Look plain =
            PillButton::capsuleLook(textFont(12, QFont::DemiBold), Color::devaCream(), Color::clear(), 8, 6);
        m_reveal = new PillButton(QStringLiteral("Pokaż plik"), plain);
        m_reveal->setToolTip(QStringLiteral("Pokaż w menedżerze plików"));
        // The action keeps its own copy of the path and does not depend on the member later.
        const QString path = *m_savedPath;
        m_reveal->setAction([path] { FileViewer::shared().reveal(path); });
        row->addWidget(m_reveal);
        // With no text button to take the free width, a stretch keeps the file button at the left.
        if (!m_openText)
            row->addStretch(1);
        m_decision->setSavedExtra(links);
    }
    m_decisionBox->addWidget(m_decision);
    // A third way, offered while undecided: the text goes but the record stays in the log. It ends
    // as saved, and m_burned changes the wording of the outcome.
    if (m_hadText && m_choice == ResultChoice::open) {
        PillButton::Look look = PillButton::capsuleLook(
            textFont(11, QFont::DemiBold), Color::withOpacity(Color::devaCream(), 0.8), Color::clear(), 0, 2);
        look.symbol = QStringLiteral("flame");
        m_burnText = new PillButton(QStringLiteral("Spal tylko tekst, zostaw liczby"), look);
        m_burnText->setObjectName(QStringLiteral("burnText"));
        m_burnText->setAction([this] {
            // This already triggers a refresh with the old choice, so the block is rebuilt and
            // refreshed again once the flags are set.
            m_model->setText(QString());
            m_burned = true;
            m_choice = ResultChoice::saved;
            rebuildDecision();
            refresh();
        });
        m_decisionBox->addWidget(m_burnText, 0, Qt::AlignLeft);
    }
}

void WritingResultView::rebuildTiles() {
    const WritingSession* s = session();
    const auto rows = WritingLines::resultTiles(s, m_model->place(), m_model->format(), m_model->elapsed());
    QStringList text;
    for (const auto& row : rows)
        for (const auto& tile : row)
            text << tile.label + QLatin1Char('\n') + tile.value;
    // Refresh runs at each signal of the model and the log, so unchanged tiles are left alone
    // instead of being built anew.
    if (text == m_tileText)
        return;
    m_tileText = text;
    // Items taken out of a layout belong to the caller. A row is itself a layout item, and
    // deleting it does not delete its tiles, which belong to the parent widget, so each tile is
    // deleted separately first.
    while (QLayoutItem* item = m_tiles->takeAt(0)) {
        if (QLayout* inner = item->layout())
            while (QLayoutItem* cell = inner->takeAt(0)) {
                delete cell->widget();
                delete cell;
            }
        delete item;
    }
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        for (const auto& tile : row)
            line->addWidget(statTile(tile), 1);
        m_tiles->addLayout(line);
    }
}

// Takes what follows the first line break of each stored text, so "Czas\n3:07" gives "3:07". This
// needs labels without line breaks; tileLabels takes the part before it.
QStringList WritingResultView::tileValues() const {
    QStringList out;
    for (const QString& t : m_tileText)
        out << t.section(QLatin1Char('\n'), 1);
    return out;
}

QStringList WritingResultView::tileLabels() const {
    QStringList out;
    for (const QString& t : m_tileText)
        out << t.section(QLatin1Char('\n'), 0, 0);
    return out;
}

void WritingResultView::refresh() {
    const WritingSession* s = session();
    const bool open = m_choice == ResultChoice::open;
    // The back question follows the text the model holds at this moment, so it changes after a
    // save. The close question follows m_hadText, which stays fixed for the screen's life.
    m_nav->setConfirmBack(WritingLines::resultBack(hasText(), bool(m_savedPath)));
    m_nav->setConfirmClose(WritingLines::resultClose(open, m_hadText));
    m_title->setText(m_model->title());
    rebuildTiles();

    // Its own id is left out, or the session would be measured against itself and could not beat
    // the best.
    const QVector<WritingSession> previous = m_log->previous(m_model->title(), m_model->place(), m_sessionId);
    // After a burn the record may be gone; the list is then empty and no record is claimed.
    const QStringList records = s ? WritingLines::newRecords(*s, previous) : QStringList();
    m_record->setText(WritingLines::recordLine(previous.isEmpty(), records));
    WaveStyle::setTextColor(m_record, records.isEmpty() ? Color::noRecord() : Color::winGold());

    m_error->setVisible(bool(m_errorText));
    m_error->setText(m_errorText.value_or(QString()));
    // saveNote stores nothing after a burn, so the fields for it disappear too.
    m_noteBox->setVisible(m_choice != ResultChoice::burned);
    // The buttons that lead on wait for a choice, and the hint below them shows for just as long.
    WaveStyle::setEnabledLook(m_buttons, !open);
    m_decideFirst->setVisible(open);
}
