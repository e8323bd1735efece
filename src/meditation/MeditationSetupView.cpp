/*
 * Builds one scrolling column of controls and keeps it in step with the model. A choice calls a
 * model setter; the model's changed signal then runs refresh(), which reads the values back and
 * decides which chips and rows look selected. The sound rows can be rebuilt while the screen is
 * open, and refresh() must follow each rebuild because new rows start unselected. Chips and rows
 * are matched by index to the arrays and lists they were built from, so those orders must stay
 * equal.
 */
#include "meditation/MeditationSetupView.h"

#include "kit/GuardedNav.h"
#include "kit/NumberField.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/WaveBlocks.h"
#include "meditation/MeditationLines.h"
#include "meditation/MeditationLog.h"
#include "meditation/MeditationModel.h"
#include "meditation/MeditationWidgets.h"
#include "writing/WritingWidgets.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;
using namespace WritingWidgets;

namespace {

// A section label with a little room above it.
QWidget* section(QWidget* label) {
    // The box has no parent yet: the layout that takes it in later also gives it one, and the
    // label becomes the box's child here.
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 2, 0, 0);
    col->addWidget(label);
    return box;
}

PillButton* preview(const QString& text, const QString& symbol, const QString& tip,
                    std::function<void()> action) {
    PillButton::Look look =
        PillButton::capsuleLook(textFont(11, QFont::DemiBold), Color::devaCream(), Color::clear(), 2, 2);
    look.symbol = symbol;
    look.gap = 4;
    auto* b = new PillButton(text, look);
    b->setToolTip(tip);
    b->setAction(std::move(action));
    return b;
}

} // namespace

// model and log are kept as plain pointers and read again in refresh(), so both must outlive the
// screen. start and close are called without a test, and calling an empty std::function throws, so
// both have to be set. The signals are connected last because refresh() uses the widgets without
// null checks.
MeditationSetupView::MeditationSetupView(MeditationModel* model, MeditationLog* log,
                                         std::function<void()> back, std::function<void()> start,
                                         std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_log(log)
    , m_back(std::move(back))
    , m_startAction(std::move(start))
    , m_close(std::move(close)) {
    // The column is filled while it has no parent and is handed to fillWithWaveColumn() near the
    // end.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(10);

    column->addLayout(
        setupHeader(m_back, QStringLiteral("leaf.fill"), QStringLiteral("MEDYTACJA"), [this] { m_close(); }));

    column->addWidget(WaveStyle::label(QStringLiteral("Usiądź wygodnie"),
                                       textFont(26, QFont::Bold, Design::serif), Qt::white));
    column->addWidget(
        wrapping(WaveStyle::label(QStringLiteral("Zamknij oczy i oddychaj — resztą zajmie się zegar."),
                                  textFont(12.5, QFont::DemiBold), Color::warning())));

    column->addWidget(section(new SectionLabel(QStringLiteral("CZAS"))));
    auto* lengths = chipRow();
    // Each chip captures its own m by value, so it still sets its number after the loop has ended.
    // refresh() compares chip i with lengths[i].
    for (int m : MeditationSetupView::lengths) {
        auto* chip = new Chip(QString::number(m) + QStringLiteral(" min"), false,
                              [this, m] { m_model->setMinutes(m); });
        m_lengthChips << chip;
        lengths->addWidget(chip);
    }
    NumberFieldOptions minuteOptions;
    minuteOptions.placeholder = QStringLiteral("inne");
    minuteOptions.size = 13;
    minuteOptions.width = 48;
    minuteOptions.unit = QStringLiteral("min");
    // The field is bound to the same minutes as the chips. Typing 15 therefore also selects the 15
    // chip, while 12 matches no preset and leaves all of them unselected.
    m_minutesField = new NumberField(
        asDouble({[this] { return m_model->minutes(); }, [this](int v) { m_model->setMinutes(v); }}),
        minuteOptions);
    lengths->addWidget(m_minutesField);
    lengths->addStretch(1);
    column->addLayout(lengths);

    // The same 2 points above as in section(), built by hand because this heading also carries the
    // headphone note at its far end.
    auto* soundHead = new QWidget;
    auto* soundHeadRow = new QHBoxLayout(soundHead);
    soundHeadRow->setContentsMargins(0, 2, 0, 0);
    soundHeadRow->addWidget(new SectionLabel(QStringLiteral("DŹWIĘK")), 0, Qt::AlignVCenter);
    soundHeadRow->addStretch(1);
    soundHeadRow->addWidget(new SymbolLabel(QStringLiteral("headphones"),
                                            QStringLiteral("Fale binauralne działają w słuchawkach"),
                                            textFont(10.5, QFont::DemiBold),
                                            Color::withOpacity(Color::devaCream(), 0.75)),
                            0, Qt::AlignVCenter);
    column->addWidget(soundHead);
    // Empty for now: rebuildSounds() fills it. Being a layout of its own, it holds the place in
    // the column, so rows can be replaced without touching what stands around them.
    m_soundList = new QVBoxLayout;
    m_soundList->setSpacing(6);
    column->addLayout(m_soundList);

    column->addWidget(section(new SectionLabel(QStringLiteral("ODDECH"))));
    auto* patterns = chipRow();
    for (const BreathPattern* pattern : BreathPattern::all()) {
        // A copy of the id, so the click does not depend on the pattern pointer. The chips follow
        // the order of BreathPattern::all(), which refresh() relies on.
        const QString id = pattern->id;
        auto* chip = new Chip(pattern->name, false, [this, id] { m_model->setBreathId(id); });
        m_patternChips << chip;
        patterns->addWidget(chip);
    }
    patterns->addStretch(1);
    column->addLayout(patterns);
    m_hint = WaveStyle::label(QString(), textFont(10.5), Color::white(0.7));
    column->addWidget(m_hint);

    auto* bellBox = new QWidget;
    auto* bellRow = chipRow();
    bellBox->setLayout(bellRow);
    bellRow->setContentsMargins(0, 2, 0, 0);
    bellRow->addWidget(new SectionLabel(QStringLiteral("MISA")), 0, Qt::AlignVCenter);
    const QStringList bellTexts{QStringLiteral("Start i koniec"), QStringLiteral("+ co 5 min"),
                                QStringLiteral("+ co 10 min")};
    // Texts and values pair up by index: i = 1 joins "+ co 5 min" with bells[1] = 5. A new
    // interval needs an entry in both lists and a higher bound here.
    for (int i = 0; i < 3; ++i) {
        const int value = MeditationSetupView::bells[i];
        auto* chip = new Chip(bellTexts.at(i), false, [this, value] { m_model->setIntervalMinutes(value); });
        m_bellChips << chip;
        bellRow->addWidget(chip);
    }
    bellRow->addStretch(1);
    // The previews ring the model's bell directly and change no setting.
    m_startBell = preview(QStringLiteral("Start"), QStringLiteral("bell.fill"),
                          QStringLiteral("Posłuchaj misy na start"),
                          [this] { m_model->bell().ring(MeditationBell::Kind::start); });
    m_endBell = preview(QStringLiteral("Koniec"), QStringLiteral("bell"),
                        QStringLiteral("Posłuchaj dzwonka na koniec"),
                        [this] { m_model->bell().ring(MeditationBell::Kind::end); });
    bellRow->addWidget(m_startBell, 0, Qt::AlignVCenter);
    bellRow->addWidget(m_endBell, 0, Qt::AlignVCenter);
    column->addWidget(bellBox);

    m_hideClock = new ToggleRow(
        QStringLiteral("Schowaj zegar"), QStringLiteral("Zostaje tylko oddychająca aura"),
        {[this] { return m_model->hideClock(); }, [this](bool v) { m_model->setHideClock(v); }});
    column->addWidget(m_hideClock);

    column->addSpacing(4);
    // The stretch takes the spare height, so the summary and the start button sit at the bottom of
    // a tall panel.
    column->addStretch(1);
    m_summary = WaveStyle::label(QString(), textFont(12, QFont::Bold), Color::success());
    m_summary->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_summary);

    PillButton::Look startLook =
        PillButton::capsuleLook(textFont(17, QFont::DemiBold), Color::oceanInk(), Color::devaCream(), 30, 12);
    startLook.symbol = QStringLiteral("play.fill");
    m_start = new PillButton(QStringLiteral("Zacznij medytację"), startLook);
    m_start->setAction([this] { m_startAction(); });
    column->addWidget(m_start, 0, Qt::AlignHCenter);

    // A long playlist may not fit the panel: then the column scrolls.
    fillWithWaveColumn(this, true, [content] { return content; });

    connect(m_model, &MeditationModel::changed, this, &MeditationSetupView::refresh);
    // The rows must be rebuilt before refresh(), or the new ones would show no selection. Passing
    // this as the context ends the connection together with the screen.
    connect(&m_model->music(), &WritingMusic::tracksChanged, this, [this] {
        rebuildSounds();
        refresh();
    });
    connect(m_log, &MeditationLog::sessionsChanged, this, &MeditationSetupView::refresh);
    // The same order for the first fill: rows first, then the selection, the hint and the summary,
    // which have been blank until now.
    rebuildSounds();
    refresh();
}

// Makes one row per track and the silence row last, so an empty playlist still offers silence.
// m_soundRows and m_soundFiles grow together: row i stands for file i. Both are cleared first, so
// that they hold no pointers to the rows deleted next.
void MeditationSetupView::rebuildSounds() {
    m_soundRows.clear();
    m_soundFiles.clear();
    // takeAt() removes the item from the layout and leaves it to the caller, so the widget and the
    // item are both deleted here; it returns null once the layout is empty, which ends the loop.
    // The rows die at once, so this must not be called from a row's own click.
    while (QLayoutItem* item = m_soundList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<MusicTrack>& tracks = m_model->music().tracks();
    // first() may not be called on an empty list, hence the test. The badge goes by file name, so
    // a second entry with the same file would carry it too.
    const QString recommended = tracks.isEmpty() ? QString() : tracks.first().file();
    for (const MusicTrack& track : tracks) {
        const QString file = track.file();
        // A track without a band is titled by its name, and one without a description repeats the
        // name as its subtitle; with neither, the name appears twice.
        auto* row = new SoundRow(
            QStringLiteral("waveform"), track.band.value_or(track.name), track.about.value_or(track.name),
            file == recommended ? std::optional<QString>(QStringLiteral("POLECANE")) : std::nullopt,
            [this, file] { m_model->setSound(file); });
        m_soundRows << row;
        m_soundFiles << file;
        m_soundList->addWidget(row);
    }
    auto* silence = new SoundRow(QStringLiteral("speaker.slash.fill"), QStringLiteral("Cisza"),
                                 QStringLiteral("Tylko misa na start i koniec"), std::nullopt,
                                 [this] { m_model->setSound(QString()); });
    m_soundRows << silence;
    m_soundFiles << QString();
    m_soundList->addWidget(silence);
}

// Copies the model into the controls. Selection is worked out from the values each time, not
// remembered, so a stored sound that is no longer in the playlist simply selects no row.
void MeditationSetupView::refresh() {
    const MeditationModel& m = *m_model;
    for (int i = 0; i < m_lengthChips.size(); ++i)
        m_lengthChips.at(i)->setSelected(m.minutes() == lengths[i]);
    m_minutesField->refresh();
    for (int i = 0; i < m_soundRows.size(); ++i)
        m_soundRows.at(i)->setSelected(m.sound() == m_soundFiles.at(i));
    const auto& patterns = BreathPattern::all();
    for (int i = 0; i < m_patternChips.size(); ++i)
        m_patternChips.at(i)->setSelected(m.breathId() == patterns[size_t(i)]->id);
    // The hint comes from breath() and not from the selected chip, so it does not need a chip to
    // match.
    m_hint->setText(m.breath().hint);
    for (int i = 0; i < m_bellChips.size(); ++i)
        m_bellChips.at(i)->setSelected(m.intervalMinutes() == bells[i]);
    m_hideClock->refresh();
    // Without saved sessions the label is hidden and gives up its space in the column; its text is
    // then left as it was.
    const bool any = !m_log->sessions().isEmpty();
    m_summary->setVisible(any);
    if (any)
        m_summary->setText(
            MeditationLines::summary(m_log->streakDays(), m_log->totalMinutes(), m_log->sessions().size()));
}
