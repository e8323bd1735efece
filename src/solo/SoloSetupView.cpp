/*
 * Builds the screen where a solo task is named, timed and started, and keeps it in step with the
 * model. Input handlers write to the model, whose change signal leads to refresh(), which redraws
 * the quote, music row, motto, record, minutes and start button from current values. The quote,
 * music and record parts are rebuilt only when what they show has changed. The condition ticks are
 * the exception: they live in this view, and toggle() redraws them directly. Starting goes through
 * submit(), which requires a task name.
 */
#include "solo/SoloSetupView.h"

#include "focus/FocusWidgets.h"
#include "guidance/Inspiration.h"
#include "guidance/MotivationLibrary.h"
#include "kit/NumberField.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/TextTime.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WaveBlocks.h"
#include "kit/WritingMusic.h"
#include "solo/DevaCheck.h"
#include "solo/SoloHistory.h"
#include "solo/SoloTimerModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using WaveStyle::textFont;

namespace {

QColor faintCream(double opacity) {
    return Color::withOpacity(Color::devaCream(), opacity);
}

QLabel* spaced(const QString& text) {
    return WaveStyle::label(text, textFont(11, QFont::Bold, WaveStyle::Design::sans, 0.8), faintCream(0.85));
}

PillButton* stepButton(const QString& symbol, std::function<void()> action) {
    PillButton::Look look = PillButton::circleLook(symbol, 14);
    look.fill = Color::devaCream();
    look.textColor = Color::oceanInk();
    look.font = textFont(14, QFont::Bold);
    look.frame = QSizeF(36, 36);
    auto* b = new PillButton(QString(), look);
    b->setAction(std::move(action));
    return b;
}

} // namespace

// Decides whether the quote gets a button for the next one; with a single inspiration for the
// state there is nothing to step to.
bool SoloSetupView::hasMore(const SoloTimerModel& model) {
    return SoloTimerModel::inspirations(model.state()).size() > 1;
}

// Polish takes "raz" for one and "razy" for other counts, so a count of 3 ends in "3 razy".
QString SoloSetupView::recordLine(double best, int count) {
    return QStringLiteral("Do pobicia: ") + clockText(best) + QStringLiteral(" · ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" raz") : QStringLiteral(" razy"));
}

// The chips are created from this list and refresh() matches them to it by index, so both must use
// the same order.
const QList<int>& SoloSetupView::minuteChoices() {
    static const QList<int> values{5, 10, 15, 25, 45, 60};
    return values;
}

// Every widget has to exist before the closing refresh() call, which writes to the motto, record
// box, minutes field and start button without null checks. Signals are connected after that first
// fill.
SoloSetupView::SoloSetupView(SoloTimerModel* model, MotivationLibrary* library, SoloHistory* history,
                             std::function<void()> back, std::function<void()> start,
                             std::function<void()> close, const QSet<QString>& initialChecks, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_history(history)
    , m_music(WritingMusic::shared())
    , m_startAction(std::move(start))
    , m_initialChecks(initialChecks) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(9);

    WaveHeader header = waveHeader(std::move(back), QStringLiteral("flag.checkered"),
                                   QStringLiteral("WŁASNE ZADANIE"), std::move(close));
    column->addLayout(header.row);

    // Stays empty here and serves as a fixed place in the column; rebuildQuote() swaps the quote
    // inside it without disturbing the rows around it. The music, record and tile layouts work the
    // same way.
    m_quoteBox = new QVBoxLayout;
    m_quoteBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_quoteBox);

    auto* musicHost = new QWidget;
    musicHost->setToolTip(
        QStringLiteral("★ — fala dobrana do tego rodzaju zadania. Gra w pętli do końca zadania."));
    m_musicRow = new QHBoxLayout(musicHost);
    m_musicRow->setContentsMargins(0, 0, 0, 0);
    m_musicRow->setSpacing(6);
    column->addWidget(musicHost);

    column->addWidget(WaveStyle::label(QStringLiteral("Twój challenge"),
                                       textFont(26, QFont::Bold, WaveStyle::Design::serif), Qt::white));
    m_motto = WaveStyle::wrappingLabel(QString(), textFont(13, QFont::DemiBold), Color::hex(0xFFE3B0));
    m_motto->setObjectName(QStringLiteral("motto"));
    column->addWidget(m_motto);

    m_task = new QLineEdit;
    m_task->setObjectName(QStringLiteral("task"));
    m_task->setPlaceholderText(QStringLiteral("Co robisz?"));
    m_task->setFont(textFont(17));
    m_task->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255, 255, 255, 0.95); color: #173F66;"
                                         " border: none; border-radius: 12px; padding: 13px; }"));
    m_task->setText(m_model->task());
    // textEdited fires for typing but not for setText(), so when refresh() copies the model's task
    // into the field it does not write back to the model.
    connect(m_task, &QLineEdit::textEdited, this, [this](const QString& text) { m_model->setTask(text); });
    connect(m_task, &QLineEdit::returnPressed, this, &SoloSetupView::submit);
    column->addWidget(m_task);

    m_recordBox = new QVBoxLayout;
    m_recordBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_recordBox);

    auto* checkHead = new QHBoxLayout;
    checkHead->addWidget(spaced(QStringLiteral("CZY TWÓJ CHALLENGE MA WARUNKI DEVA?")));
    checkHead->addStretch(1);
    m_counter = WaveStyle::label(QString(), textFont(11, QFont::Bold, WaveStyle::Design::monoDigits),
                                 faintCream(0.7));
    m_counter->setObjectName(QStringLiteral("counter"));
    checkHead->addWidget(m_counter);
    auto* checks = new QVBoxLayout;
    checks->setSpacing(5);
    checks->addLayout(checkHead);
    m_tileRow = new QHBoxLayout;
    m_tileRow->setSpacing(8);
    checks->addLayout(m_tileRow);
    column->addLayout(checks);

    auto* timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 2, 0, 0);
    timeRow->setSpacing(8);
    timeRow->addWidget(spaced(QStringLiteral("ILE CZASU?")), 0, Qt::AlignVCenter);
    timeRow->addStretch(1);
    // The step down stops at one minute; at 1 it sets 1 again.
    m_minus = stepButton(QStringLiteral("minus"),
                         [this] { m_model->setMinutes(std::max(m_model->minutes() - 1, 1)); });
    m_minus->setObjectName(QStringLiteral("minus"));
    timeRow->addWidget(m_minus, 0, Qt::AlignVCenter);
    NumberFieldOptions options;
    options.size = 20;
    options.width = 64;
    options.unit = QStringLiteral("min");
    // The field holds no minutes of its own: it reads and writes through the model, so buttons,
    // chips and typing share one value. Changes made elsewhere reach it through its refresh().
    m_minutes = new NumberField(asDouble(Binding<int>{[this] { return m_model->minutes(); },
                                                      [this](int v) { m_model->setMinutes(v); }}),
                                options);
    timeRow->addWidget(m_minutes, 0, Qt::AlignVCenter);
    m_plus = stepButton(QStringLiteral("plus"), [this] { m_model->setMinutes(m_model->minutes() + 1); });
    m_plus->setObjectName(QStringLiteral("plus"));
    timeRow->addWidget(m_plus, 0, Qt::AlignVCenter);
    column->addLayout(timeRow);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    // The value is captured by copy because each chip's action runs long after the loop has ended.
    for (int value : minuteChoices()) {
        auto* chip = new Chip(QString::number(value) + QStringLiteral(" min"), false,
                              [this, value] { m_model->setMinutes(value); });
        chips->addWidget(chip, 0, Qt::AlignVCenter);
        m_minuteChips << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);

    // Takes up spare height, so the start button and principles sit at the bottom when the panel
    // is taller than the content.
    column->addSpacerItem(new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Expanding));

    PillButton::Look look =
        PillButton::capsuleLook(textFont(18, QFont::DemiBold), Color::oceanInk(), Color::devaCream(), 36, 12);
    look.symbol = QStringLiteral("play.fill");
    m_start = new PillButton(QStringLiteral("Start"), look);
    m_start->setObjectName(QStringLiteral("start"));
    m_start->setAction([this] { submit(); });
    column->addWidget(m_start, 0, Qt::AlignHCenter);

    auto* principles = WaveStyle::wrappingLabel(QStringLiteral("ZASADY DEVA: ") +
                                                    DevaCheck::principles().join(QStringLiteral(" · ")),
                                                textFont(10.5), faintCream(0.75));
    principles->setAlignment(Qt::AlignHCenter);
    principles->setObjectName(QStringLiteral("principles"));
    column->addWidget(principles);

    // A record with a rule and a voice note makes the column taller than the
    // wave's panel: it scrolls then instead of squeezing its rows.
    fillWithWaveColumn(this, true, [content] { return content; });

    // The tiles need their own first build, since refresh() leaves them alone. Building the music
    // row before refresh() records its signature, so the row is not built twice.
    rebuildTiles();
    rebuildMusic();
    refresh();
    connect(m_model, &SoloTimerModel::changed, this, &SoloSetupView::refresh);
    connect(m_history, &SoloHistory::recordsChanged, this, &SoloSetupView::refresh);
    // Goes straight to the rebuild, because the signature holds just the number of tracks and
    // would miss a change that keeps the count.
    connect(&m_music, &WritingMusic::tracksChanged, this, &SoloSetupView::rebuildMusic);
    // The library is optional; without one the view still follows the model and the history.
    if (library)
        connect(library, &MotivationLibrary::currentChanged, this, &SoloSetupView::refresh);
}

// A name made of spaces counts as empty.
bool SoloSetupView::canStart() const {
    return !m_model->task().trimmed().isEmpty();
}

// Ticked conditions over all conditions: two ticks out of five would read "2/5".
QString SoloSetupView::counterText() const {
    return QString::number(m_checks.size()) + QLatin1Char('/') + QString::number(DevaCheck::all().size());
}

// Both the Return key and the start button end here. The check is repeated because Return reaches
// this method whatever the button looks like.
void SoloSetupView::submit() {
    if (canStart() && m_startAction)
        m_startAction();
}

// A widget can be shown many times, for instance after being hidden, but focus and the initial
// ticks are applied on the first show alone. Later shows leave the user's focus and ticks as they
// were.
void SoloSetupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_task->setFocus(Qt::OtherFocusReason);
    // Ticks already made win over the initial set.
    if (m_checks.isEmpty() && !m_initialChecks.isEmpty()) {
        m_checks = m_initialChecks;
        rebuildTiles();
    }
}

void SoloSetupView::toggle(const QString& id) {
    // QSet::remove() returns true when the id was present, so one call both tests and unticks; a
    // false result means it has to be added.
    if (!m_checks.remove(id))
        m_checks.insert(id);
    rebuildTiles();
}

// A tile gets its ticked state when constructed, so a change replaces the whole row. When toggle()
// calls this, the clicked tile's action is still running while the row is emptied, so that tile
// must not be destroyed on the spot.
void SoloSetupView::rebuildTiles() {
    clearLater(m_tileRow);
    m_tiles.clear();
    for (const DevaCheck& check : DevaCheck::all()) {
        const QString id = check.id;
        auto* tile = new DevaCheckTile(check, m_checks.contains(id), [this, id] { toggle(id); });
        m_tileRow->addWidget(tile, 1);
        m_tiles << tile;
    }
    m_counter->setText(counterText());
    // The counter turns from faint cream to mint once every condition is ticked.
    WaveStyle::setTextColor(m_counter, m_checks.size() == DevaCheck::all().size() ? mint() : faintCream(0.7));
}

void SoloSetupView::rebuildQuote() {
    const QList<Inspiration>& all = Inspiration::all();
    if (all.isEmpty())
        return;
    // The model's index is forced into the list's range, so a value past the end shows the last
    // quote and a negative one the first.
    const int position = std::clamp(m_model->inspiration(), 0, int(all.size()) - 1);
    // The same quote stays in place, so typing a task name or changing the minutes does not
    // recreate it.
    if (position == m_quoteShown && m_quote)
        return;
    m_quoteShown = position;
    clearLater(m_quoteBox);
    std::function<void()> next;
    // The action stays empty when there is no further quote to offer.
    if (hasMore(*m_model))
        next = [this] { m_model->nextInspiration(); };
    m_quote = new InspirationQuote(all.at(position), std::move(next));
    m_quoteBox->addWidget(m_quote);
}

// Sums up what the music row depends on, for refresh() to compare. The null characters keep
// neighbouring fields apart: without them, state 1 with 12 tracks would read the same as state 11
// with 2 tracks.
QString SoloSetupView::musicSignature() const {
    return QString::number(int(m_model->withMusic())) + QChar(0) + m_model->sound() + QChar(0) +
           QString::number(int(m_model->state())) + QChar(0) + QString::number(m_music.tracks().size());
}

void SoloSetupView::rebuildMusic() {
    // Stored before the widgets are made, so the next refresh() finds a match and leaves the row
    // alone.
    m_musicShown = musicSignature();
    clearLater(m_musicRow);
    m_trackChips.clear();
    const bool on = m_model->withMusic();
    PillButton::Look box =
        PillButton::capsuleLook(textFont(14), on ? mint() : faintCream(0.7), Color::clear(), 0, 0);
    box.symbol = on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
    box.symbolSize = 14 * 1.2;
    m_musicBox = new PillButton(QString(), box);
    m_musicBox->setObjectName(QStringLiteral("musicBox"));
    m_musicBox->setAction([this] { m_model->setWithMusic(!m_model->withMusic()); });
    m_musicRow->addWidget(m_musicBox, 0, Qt::AlignVCenter);
    m_musicRow->addWidget(WaveStyle::label(QStringLiteral("Fala:"), textFont(12, QFont::DemiBold), Qt::white),
                          0, Qt::AlignVCenter);
    // The star marks the default sound for the current state, whichever track is selected.
    const QString star = SoloTimerModel::defaultSound(m_model->state());
    for (const MusicTrack& track : m_music.tracks()) {
        const QString file = track.file();
        // With music off no chip looks selected, although the model still holds a sound.
        const bool selected = on && m_model->sound() == file;
        // The band label is preferred; a track without one shows its name.
        QString text = track.band.value_or(track.name);
        if (file == star)
            text += QStringLiteral(" ★");
        PillButton::Look look = PillButton::capsuleLook(
            textFont(11, QFont::Bold), selected ? Color::oceanInk() : Color::devaCream(),
            selected ? Color::devaCream() : Color::white(0.14), 8, 4);
        auto* chip = new PillButton(text, look);
        chip->setCheckable(true);
        chip->setChecked(selected);
        // Picking a track also switches music on, because a chip appears selected only when both
        // hold.
        chip->setAction([this, file] {
            m_model->setWithMusic(true);
            m_model->setSound(file);
        });
        m_musicRow->addWidget(chip, 0, Qt::AlignVCenter);
        m_trackChips << chip;
    }
    m_musicRow->addStretch(1);
}

// Finds the labels by object name, which the best-time line and the rule line share. The result is
// empty without a record, and the voice note adds no text of its own here.
QStringList SoloSetupView::recordTexts() const {
    QStringList out;
    if (!m_recordBlock)
        return out;
    for (const QLabel* l : m_recordBlock->findChildren<QLabel*>(QStringLiteral("recordLine")))
        out << l->text();
    return out;
}

// Runs on every refresh, thus on each typed letter, and compares a signature first so that an
// unchanged record keeps its widgets, the voice-note player among them. The signature uses the
// task's key, so spellings that share a key count as the same record. No record gives an empty
// signature.
void SoloSetupView::rebuildRecord() {
    const auto record = m_history->record(m_model->task());
    QString signature;
    // Seventeen significant digits are enough to tell any two doubles apart, so even a tiny
    // improvement of the best time changes the signature.
    if (record)
        signature = EffortKey::key(m_model->task()) + QChar(0) + QString::number(record->best, 'g', 17) +
                    QChar(0) + QString::number(record->count) + QChar(0) + record->rule.value_or(QString()) +
                    QChar(0) + record->voiceNote.value_or(QString());
    if (signature == m_recordShown)
        return;
    m_recordShown = signature;
    clearLater(m_recordBox);
    // Cleared along with the layout, so recordTexts() does not read a block that is on its way
    // out.
    m_recordBlock = nullptr;
    if (!record)
        return;
    m_recordBlock = new QWidget;
    m_recordBlock->setObjectName(QStringLiteral("record"));
    auto* lines = new QVBoxLayout(m_recordBlock);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    auto* best = WaveStyle::label(recordLine(record->best, record->count), textFont(12.5, QFont::Bold),
                                  Color::hex(0xFFE3B0));
    best->setObjectName(QStringLiteral("recordLine"));
    lines->addWidget(best);
    // A stored rule can be present but empty, since setRule() keeps blank text; such a rule gets
    // no line.
    if (record->rule && !record->rule->isEmpty()) {
        auto* rule = WaveStyle::wrappingLabel(QStringLiteral("Jak umilić: ") + *record->rule, textFont(12.5),
                                              Color::white(0.92));
        rule->setObjectName(QStringLiteral("recordLine"));
        lines->addWidget(rule);
    }
    if (record->voiceNote)
        lines->addWidget(new VoiceNotePlayback(*record->voiceNote));
    m_recordBox->addWidget(m_recordBlock);
}

// Handles changes from the model, the history and the library alike, so it reads everything anew
// and leaves each part to decide whether it needs rebuilding.
void SoloSetupView::refresh() {
    rebuildQuote();
    if (musicSignature() != m_musicShown)
        rebuildMusic();
    m_motto->setText(motto(m_model->state()));
    // setText() moves the cursor to the end and drops the undo history, so it is skipped when the
    // texts agree, as they do while the user types.
    if (m_task->text() != m_model->task())
        m_task->setText(m_model->task());
    rebuildRecord();
    m_minutes->refresh();
    // Chips and choices pair up by index. A time outside the list, such as 12 minutes, leaves
    // every chip unselected.
    for (qsizetype i = 0; i < m_minuteChips.size(); ++i)
        m_minuteChips.at(i)->setSelected(m_model->minutes() == minuteChoices().at(i));
    WaveStyle::setEnabledLook(m_start, canStart());
}
