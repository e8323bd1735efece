/*
 * Builds the page shown after a reading session and keeps it in step with the model and the log.
 * The widgets are made once; later changes pass through refresh(), which looks the session up
 * again and derives texts and visibility from it and from m_choice. Saving and burning move
 * m_choice and then refresh. The ways forward call commitNote() before the owner's action, so the
 * thought is in the log when the owner takes over, while going back or burning drops the recording
 * instead.
 */
#include "reading/ReadingResultView.h"

#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/TextTime.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WaveBlocks.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingModel.h"
#include "reading/ReadingParts.h"
#include "reading/ReadingTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;

// The model and the log are kept as plain pointers and used without a null check, so both must be
// valid for as long as the view is. m_voice is created in the initializer list because
// buildContent() hands it to the voice controls.
ReadingResultView::ReadingResultView(ReadingModel* model, ReadingLog* log, const QUuid& sessionId,
                                     ReadingResultActions actions, bool scrolls, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_log(log)
    , m_sessionId(sessionId)
    , m_actions(std::move(actions))
    , m_voice(new VoiceNote(QString(), this)) {
    fillWithWaveColumn(this, scrolls, [this] { return buildContent(); });
    connect(m_model, &ReadingModel::changed, this, &ReadingResultView::refresh);
    connect(m_log, &ReadingLog::changed, this, &ReadingResultView::refresh);
    // Needs the widgets that buildContent() sets, so it must come after the column is filled.
    refresh();
}

ReadingResultView::~ReadingResultView() = default;

// Labels and tiles start blank and the progress bar at zero; refresh() gives them their content.
QWidget* ReadingResultView::buildContent() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(12);

    // The two ways out treat the thought differently: back undoes the session, so its recording
    // goes, while close keeps the session and therefore stores the thought first.
    m_nav = ResultParts::nav(
        QStringLiteral("checkmark.seal.fill"), QStringLiteral("PRZECZYTANE"), 1,
        [this] {
            dropVoice();
            if (m_actions.back)
                m_actions.back();
        },
        [this] {
            commitNote();
            if (m_actions.close)
                m_actions.close();
        });
    column->addWidget(m_nav);

    m_title = ReadingUi::wrapped(QString(), textFont(22, QFont::Bold, Design::serif), Qt::white);
    m_title->setObjectName(QStringLiteral("title"));
    column->addWidget(m_title);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(8);
    // The order matters: refresh() addresses the tiles by index, 0 for time up to 3 for the
    // streak.
    const std::array<std::pair<const char*, const char*>, 4> tiles{{{"Czas", "clock.fill"},
                                                                    {"Strony", "book.pages.fill"},
                                                                    {"Tempo", "speedometer"},
                                                                    {"Seria", "flame.fill"}}};
    for (size_t i = 0; i < tiles.size(); ++i) {
        m_tiles[i] =
            new StatTile(QString(), QString::fromUtf8(tiles[i].first), QString::fromLatin1(tiles[i].second));
        stats->addWidget(m_tiles[i], 1);
    }
    column->addLayout(stats);

    m_record = ReadingUi::wrapped(QString(), textFont(13.5, QFont::DemiBold), Color::noRecord());
    m_record->setObjectName(QStringLiteral("record"));
    column->addWidget(m_record);

    m_progress = new BookProgressBar(0, 0);
    column->addWidget(m_progress);

    SaveOrBurnTexts texts;
    texts.hint =
        QStringLiteral("Zapisz: sesja trafi do książki i „Twoich dokonań” · Spal: nic się nie zapisze "
                       "(np. włączone na próbę)");
    texts.savedText = QStringLiteral("Zapisano w historii książki.");
    texts.burnedText = QStringLiteral("Spalone. Ta sesja nie została zapisana.");
    // m_choice is still open at this point; later values reach the widget through setChoice() in
    // refresh().
    m_saveOrBurn = new SaveOrBurn(
        m_choice, [this] { save(); }, [this] { burn(); }, texts);
    column->addWidget(m_saveOrBurn);

    auto* noteBox = new RoundedBox(13, Color::white(0.12));
    m_noteBox = noteBox;
    m_noteBox->setObjectName(QStringLiteral("noteBox"));
    m_noteLayout = new QVBoxLayout(noteBox);
    m_noteLayout->setContentsMargins(13, 13, 13, 13);
    m_noteLayout->setSpacing(8);
    m_noteLayout->addWidget(new SectionLabel(QStringLiteral("CO ZAPAMIĘTAŁEŚ? · MYŚL TRAFI DO KSIĄŻKI")));
    m_note = new ReadingUi::RoundedField(QStringLiteral("Jedno zdanie: myśl, która z Tobą zostaje"), 13.5,
                                         Color::white(0.95));
    m_note->setObjectName(QStringLiteral("note"));
    m_noteLayout->addWidget(m_note);
    // The controls are appended to m_noteLayout, so that layout must exist by now. They stay its
    // last item, which puts a rebuilt set in the same place.
    rebuildVoiceControls();
    column->addWidget(m_noteBox);

    m_openBook = ReadingUi::capsule(QStringLiteral("Książka w „Twoich książkach”: myśli i historia"),
                                    QStringLiteral("books.vertical.fill"), 13.5, QFont::Bold,
                                    Color::oceanInk(), Color::winGold(), 14, 9, [this] {
                                        commitNote();
                                        if (m_actions.openBook)
                                            m_actions.openBook();
                                    });
    m_openBook->setObjectName(QStringLiteral("openBook"));
    // The look is changed as a copy and set again as a whole, which keeps its other settings while
    // the button stretches.
    PillButton::Look wide = m_openBook->look();
    wide.stretch = true;
    m_openBook->setLook(wide);
    column->addWidget(m_openBook);

    m_again = ResultParts::pill(QStringLiteral("Czytam dalej"), false, [this] {
        commitNote();
        if (m_actions.again)
            m_actions.again();
    });
    m_again->setObjectName(QStringLiteral("again"));
    m_finish = ResultParts::pill(QStringLiteral("Gotowe"), true, [this] {
        commitNote();
        if (m_actions.finish)
            m_actions.finish();
    });
    m_finish->setObjectName(QStringLiteral("finish"));
    m_buttons = ResultParts::buttonRow(m_again, m_finish);
    column->addWidget(m_buttons);

    m_decide = ResultParts::decideFirst();
    m_decide->setObjectName(QStringLiteral("decide"));
    m_decide->setAlignment(Qt::AlignCenter);
    column->addWidget(m_decide);
    column->addStretch(1);
    return content;
}

// Replaces the voice controls, whose mode is fixed at construction from m_kept. deleteLater()
// frees the old set only once control is back in the event loop, so hide() keeps both from showing
// together until then.
void ReadingResultView::rebuildVoiceControls() {
    if (m_voiceControls) {
        m_voiceControls->hide();
        m_voiceControls->deleteLater();
    }
    m_voiceControls = new VoiceNoteControls(m_voice, !m_kept);
    m_voiceControls->setObjectName(QStringLiteral("voice"));
    m_noteLayout->addWidget(m_voiceControls);
}

// Searches by id on each call and returns a copy. The result is empty when the log holds no such
// session, and callers must handle that.
std::optional<ReadingSession> ReadingResultView::session() const {
    for (const ReadingSession& s : m_log->sessions())
        if (s.id == m_sessionId)
            return s;
    return std::nullopt;
}

// Uses the same inputs as refresh(), so the list agrees with the record line on screen.
QStringList ReadingResultView::records() const {
    return ReadingTexts::newRecords(session(), m_log->previous(m_model->title(), m_sessionId));
}

void ReadingResultView::refresh() {
    const auto s = session();
    const QVector<ReadingSession> previous = m_log->previous(m_model->title(), m_sessionId);
    const QStringList recs = ReadingTexts::newRecords(s, previous);
    const int streak = m_log->streakDays();

    m_title->setText(m_model->title());
    // After burning there is nothing left to undo, so back asks no question; while the choice is
    // open or saved it does.
    m_nav->setConfirmBack(
        m_choice == ResultChoice::burned
            ? std::nullopt
            : std::optional(QStringLiteral("Cofnąć zapis? Ta sesja i jej myśl znikną z historii, "
                                           "wrócisz do wpisania strony.")));
    // Closing asks only while the choice is open. Nothing has to be saved for the promise in this
    // text, as the session is already stored.
    m_nav->setConfirmClose(m_choice == ResultChoice::open
                               ? std::optional(QStringLiteral("Zamknąć bez wyboru? Wynik zostanie zapisany."))
                               : std::nullopt);

    // Without a session the time comes from the model, pages show 0 and the pace a dash. With one
    // running from page 10 to page 34, the pages tile shows 24.
    m_tiles[0]->set(clockText(s ? s->seconds : m_model->elapsed()), QStringLiteral("Czas"));
    m_tiles[1]->set(QString::number(s ? s->pages() : 0), QStringLiteral("Strony"));
    m_tiles[2]->set(s ? ReadingTexts::paceText(*s) : QStringLiteral("—"), QStringLiteral("Tempo"));
    m_tiles[3]->set(QString::number(streak) + QLatin1Char(' ') + ReadingTexts::dayWord(streak),
                    QStringLiteral("Seria"));

    // An empty recs does not tell whether there was anything to beat, so the line is also told if
    // previous is empty.
    m_record->setText(ReadingTexts::recordLine(recs, previous.isEmpty()));
    WaveStyle::setTextColor(m_record, recs.isEmpty() ? Color::noRecord() : Color::winGold());
    // A total of 0 means the page count was not given, and then no bar is shown.
    const bool bar = s && m_model->totalPages() >= 1;
    m_progress->setVisible(bar);
    if (s)
        m_progress->set(s->endPage, m_model->totalPages());

    m_saveOrBurn->setChoice(m_choice);
    // The thought can be typed before the choice is made; only burning removes the box. The book
    // button needs both its action and a saved session.
    m_noteBox->setVisible(m_choice != ResultChoice::burned);
    m_openBook->setVisible(m_actions.openBook && m_choice == ResultChoice::saved);
    WaveStyle::setEnabledLook(m_buttons, m_choice != ResultChoice::open);
    m_decide->setVisible(m_choice == ResultChoice::open);
}

// Several buttons lead here, so it may run more than once per session. The log decides whether a
// thought exists: if the user opens the book and later presses finish, the second call finds the
// thought and changes nothing.
void ReadingResultView::commitNote() {
    if (m_choice == ResultChoice::burned)
        return;
    const auto s = session();
    if (!s)
        return;
    // A note still being recorded is finished first, so the thought gets the whole file.
    if (m_voice->phase() == VoiceNote::Phase::Recording)
        m_voice->toggleRecord();
    const QString text = m_note->text().trimmed();
    // With neither text nor a recording nothing is stored, and a later call can still add the
    // thought.
    if (text.isEmpty() && !m_voice->hasFile())
        return;
    for (const ReadingThought& t : m_log->thoughts())
        if (t.sessionId == s->id)
            return;
    ReadingThought t;
    t.date = Clock::current().now();
    t.book = s->book;
    // A thought that is only a recording keeps text absent instead of storing an empty string.
    if (!text.isEmpty())
        t.text = text;
    const std::optional<QString> voice = m_voice->hasFile() ? std::optional(m_voice->file()) : std::nullopt;
    t.voiceNote = voice;
    t.page = s->endPage;
    t.sessionId = s->id;
    m_log->addThought(t);
    // The thought and the win now point to the file: it may only be played.
    m_kept = true;
    // Must follow the change of m_kept, which the new controls read.
    rebuildVoiceControls();
    if (m_actions.saveNote)
        m_actions.saveNote(text, voice);
}

// Thoughts of this session do not protect the file, since they go with it. One of another session,
// or one with no session id, that names the same file does, and the file then stays.
void ReadingResultView::dropVoice() {
    if (!m_voice->hasFile() && m_voice->phase() != VoiceNote::Phase::Recording)
        return;
    const QString file = m_voice->file();
    for (const ReadingThought& t : m_log->thoughts())
        if (t.voiceNote == file && t.sessionId != m_sessionId)
            return;
    m_voice->deleteNote();
}

// Changes only what the screen shows and allows; a typed thought still waits for commitNote().
void ReadingResultView::save() {
    m_choice = ResultChoice::saved;
    refresh();
}

// The recording goes first, while the log still has the thoughts as they were before discard. Once
// m_choice is burned, commitNote() stores nothing more, and the closing refresh() shows the new
// state.
void ReadingResultView::burn() {
    dropVoice();
    if (m_actions.discard)
        m_actions.discard();
    m_choice = ResultChoice::burned;
    refresh();
}
