/*
 * Builds the writing setup column once, in the constructor, and afterwards only updates it. A
 * control pushes its choice into the model; the model's changed signal then leads to refresh(),
 * which reads the state again and sets selections, visibility and texts. The log feeds a second
 * path: sessionsChanged first rebuilds the project chips and then refreshes, because refresh()
 * matches chips to m_shownProjects by index. canStart() decides both the look of the start button
 * and whether a click on it does anything.
 */
#include "writing/WritingSetupView.h"

#include "kit/GuardedNav.h"
#include "kit/MusicControls.h"
#include "kit/NumberField.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/WaveBlocks.h"
#include "writing/WritingLines.h"
#include "writing/WritingLog.h"
#include "writing/WritingModel.h"
#include "writing/WritingWidgets.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;
using namespace WritingWidgets;

namespace {

// The chips are created in this order and refresh() compares chip i with entry i, so the two must
// stay in step. With 30 minutes in the model the third chip is selected; with 25 none is, and the
// value shows in the number field alone.
constexpr int minutePresets[] = {10, 20, 30, 45, 60};
constexpr int pagePresets[] = {1, 2, 3, 5};

// Equal stretch lets both tiles share the width evenly. The row has no owner until the caller adds
// it to a layout.
QHBoxLayout* pair(QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return row;
}

// A layout cannot be hidden by itself, so the goal rows are wrapped in a widget that refresh() can
// show or hide as a whole.
QWidget* holder(QLayout* layout) {
    auto* w = new QWidget;
    w->setLayout(layout);
    return w;
}

} // namespace

// openTexts may be empty, which leaves out the button for saved texts; start and close are called
// without such a test and must hold something callable. The model and the log are kept as plain
// pointers that later signals still use, so both must outlive the view.
WritingSetupView::WritingSetupView(WritingModel* model, WritingLog* log, std::function<void()> back,
                                   std::function<void()> openTexts, std::function<void()> start,
                                   std::function<void()> close, bool scrolls, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_log(log)
    , m_back(std::move(back))
    , m_openTexts(std::move(openTexts))
    , m_startAction(std::move(start))
    , m_close(std::move(close)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(10);

    QList<QWidget*> extras;
    // Without this callback m_texts stays null, and refresh() tests for that. The caption starts
    // empty because refresh() fills in the count.
    if (m_openTexts) {
        m_texts = capsule(
            QString(), QStringLiteral("books.vertical.fill"), [this] { m_openTexts(); }, 12,
            Color::winGold());
        m_texts->setToolTip(QStringLiteral("Zapisane teksty: czytaj, kopiuj jako Markdown"));
        extras << m_texts;
    }
    column->addLayout(setupHeader(
        m_back, QStringLiteral("pencil.line"), QStringLiteral("PISANIE"), [this] { m_close(); }, extras));

    column->addWidget(WaveStyle::label(QStringLiteral("Pisz bez zatrzymywania"),
                                       textFont(22, QFont::Bold, Design::serif), Qt::white));
    column->addWidget(
        wrapping(WaveStyle::label(QStringLiteral("Ręka nie staje, myśli płyną — tak wchodzi się we deva."),
                                  textFont(12.5), Color::warning())));

    column->addWidget(new SectionLabel(QStringLiteral("CO PISZESZ?")));
    // Whatever selection the tiles and chips below are created with, the refresh() that ends the
    // constructor replaces it with the model's state.
    m_streamTile = new ChoiceTile(QStringLiteral("water.waves"), QStringLiteral("Strumień świadomości"),
                                  QStringLiteral("Wszystko, co przychodzi do głowy"), std::nullopt, true,
                                  [this] { m_model->setStream(true); });
    m_projectTile = new ChoiceTile(QStringLiteral("book.closed.fill"), QStringLiteral("Mój projekt"),
                                   QStringLiteral("Powieść, biznesplan, artykuł…"), std::nullopt, false,
                                   [this] { m_model->setStream(false); });
    column->addLayout(pair(m_streamTile, m_projectTile));

    // The name field and the chips of earlier projects share one box, so both disappear together
    // when the stream of consciousness is chosen.
    m_projectBox = new QWidget;
    auto* projectColumn = new QVBoxLayout(m_projectBox);
    projectColumn->setContentsMargins(0, 0, 0, 0);
    projectColumn->setSpacing(6);
    m_project = new QLineEdit(m_model->project());
    m_project->setPlaceholderText(QStringLiteral("Nazwa projektu, np. Powieść"));
    m_project->setFont(textFont(14));
    m_project->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: #173F66; border: none;"
                                            " border-radius: 9px; padding: 5px 10px; }"));
    // textEdited fires for the user's typing but not for setText(), so the text that refresh()
    // puts into the field is not sent back to the model.
    connect(m_project, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model->setProject(text); });
    projectColumn->addWidget(m_project);
    // Left empty here; rebuildProjects() fills it and later replaces its contents.
    m_projectRow = chipRow();
    projectColumn->addLayout(m_projectRow);
    column->addWidget(m_projectBox);

    column->addWidget(new SectionLabel(QStringLiteral("GDZIE PISZESZ?")));
    m_appTile =
        new ChoiceTile(QStringLiteral("keyboard.fill"), QStringLiteral("W aplikacji"),
                       QStringLiteral("Dokładnie: słowa, strony, ciąg bez przerwy"),
                       QStringLiteral("POLECANE"), true, [this] { m_model->setPlace(WritingPlace::app); });
    m_paperTile = new ChoiceTile(QStringLiteral("pencil.and.outline"), QStringLiteral("Na kartce"),
                                 QStringLiteral("Tylko czas; strony wpiszesz na końcu"), std::nullopt, false,
                                 [this] { m_model->setPlace(WritingPlace::paper); });
    column->addLayout(pair(m_appTile, m_paperTile));

    // The goal.
    auto* goal = new QVBoxLayout;
    goal->setSpacing(7);
    auto* kind = chipRow();
    kind->addWidget(new SectionLabel(QStringLiteral("CEL")), 0, Qt::AlignVCenter);
    kind->addSpacing(4);
    m_timeChip = new Chip(QStringLiteral("Na czas"), true, [this] { m_model->setGoal(WritingGoal::time); });
    m_pagesChip =
        new Chip(QStringLiteral("Na strony"), false, [this] { m_model->setGoal(WritingGoal::pages); });
    kind->addWidget(m_timeChip);
    kind->addWidget(m_pagesChip);
    kind->addStretch(1);
    goal->addLayout(kind);

    auto* minutes = chipRow();
    for (int m : minutePresets) {
        auto* chip = new Chip(WritingLines::minuteChip(m), false, [this, m] { m_model->setMinutes(m); });
        m_minuteChips << chip;
        minutes->addWidget(chip);
    }
    NumberFieldOptions minuteOptions;
    minuteOptions.placeholder = QStringLiteral("inne");
    minuteOptions.unit = QStringLiteral("min");
    // The field works on the same model value as the chips beside it. Typing 45 therefore also
    // selects the 45 chip once the model reports the change.
    m_minutesField = new NumberField(
        asDouble({[this] { return m_model->minutes(); }, [this](int v) { m_model->setMinutes(v); }}),
        minuteOptions);
    minutes->addWidget(m_minutesField);
    minutes->addStretch(1);
    m_timeRow = holder(minutes);
    goal->addWidget(m_timeRow);

    auto* pages = chipRow();
    for (int n : pagePresets) {
        auto* chip = new Chip(WritingLines::pageChip(n), false, [this, n] { m_model->setPageGoal(n); });
        m_pageChips << chip;
        pages->addWidget(chip);
    }
    NumberFieldOptions pageOptions;
    pageOptions.placeholder = QStringLiteral("inne");
    pageOptions.unit = QStringLiteral("str.");
    m_pagesField = new NumberField(
        asDouble({[this] { return m_model->pageGoal(); }, [this](int v) { m_model->setPageGoal(v); }}),
        pageOptions);
    pages->addWidget(m_pagesField);
    pages->addStretch(1);
    m_pagesRow = holder(pages);
    goal->addWidget(m_pagesRow);

    auto* formats = chipRow();
    // Chips follow the order of allCases, which refresh() indexes again to find the selected one.
    for (PageFormat f : PageFormats::allCases) {
        auto* chip = new Chip(PageFormats::label(f), false, [this, f] { m_model->setFormat(f); });
        m_formatChips << chip;
        formats->addWidget(chip);
    }
    formats->addSpacing(4);
    m_formatHint = WaveStyle::label(QString(), textFont(11), Color::white(0.7));
    formats->addWidget(m_formatHint, 1);
    goal->addLayout(formats);
    column->addLayout(goal);

    m_switches = new QWidget;
    auto* switches = new QVBoxLayout(m_switches);
    switches->setContentsMargins(0, 0, 0, 0);
    switches->setSpacing(4);
    m_noBackspace = new ToggleRow(
        QStringLiteral("Bez poprawiania"), QStringLiteral("Backspace wyłączony — tylko do przodu"),
        {[this] { return m_model->noBackspace(); }, [this](bool v) { m_model->setNoBackspace(v); }});
    m_hideClock = new ToggleRow(
        QStringLiteral("Schowaj zegar"), QStringLiteral("Patrzysz na tekst, nie na czas"),
        {[this] { return m_model->hideClock(); }, [this](bool v) { m_model->setHideClock(v); }});
    switches->addWidget(m_noBackspace);
    switches->addWidget(m_hideClock);
    column->addWidget(m_switches);

    column->addWidget(new MusicPicker(
        {[this] { return m_model->withMusic(); }, [this](bool v) { m_model->setWithMusic(v); }},
        {[this] { return m_model->track(); }, [this](QString v) { m_model->setTrack(v); }},
        QStringLiteral("pisania"), m_model->musicPlayer()));

    m_record = wrapping(WaveStyle::label(QString(), textFont(12.5, QFont::Bold), Color::success()));
    column->addWidget(m_record);

    // The action asks canStart() at the moment of the click, so a start without a project name is
    // refused however the button looks.
    m_start = capsule(
        QStringLiteral("Zacznij pisać"), QStringLiteral("play.fill"),
        [this] {
            if (canStart())
                m_startAction();
        },
        15);
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    // Takes up the spare height, so the blocks stay together at the top of a tall panel.
    column->addStretch(1);

    // A long playlist may not fit the panel: then the column scrolls.
    fillWithWaveColumn(this, scrolls, [content] { return content; });

    // Connected after the widgets exist, because refresh() uses nearly all of them without a null
    // check.
    connect(m_model, &WritingModel::changed, this, &WritingSetupView::refresh);
    connect(m_log, &WritingLog::sessionsChanged, this, [this] {
        rebuildProjects();
        refresh();
    });
    // The signals report later changes only, so the first fill is done by hand. Chips come first,
    // as refresh() then marks the one that matches the model's project.
    rebuildProjects();
    refresh();
}

// Asks the disk about the records that name a file: of five records, three with a file and one of
// those deleted since, two are counted. The caption follows a deletion in the file system only at
// the next refresh().
int WritingSetupView::textCount() const {
    int n = 0;
    for (const WritingSession& s : m_log->sessions())
        if (s.file && QFileInfo::exists(*s.file))
            ++n;
    return n;
}

// A stream needs no name. A project needs one character other than a blank or a tab: " a" passes,
// while an empty name or " \t" does not.
bool WritingSetupView::canStart() const {
    if (m_model->stream())
        return true;
    // Only blanks and tabs are cut here, as the field holds one line.
    const QString& p = m_model->project();
    for (const QChar c : p)
        if (c != u' ' && c != u'\t')
            return true;
    return false;
}

// Offers the first four projects in the order the log gives them and keeps the existing chips when
// that list has not changed.
void WritingSetupView::rebuildProjects() {
    const QStringList projects = m_log->projects().mid(0, 4);
    // The flag matters on the first call: an empty log equals the initially empty m_shownProjects,
    // and the row would otherwise be left without its closing stretch.
    if (m_projectsBuilt && projects == m_shownProjects)
        return;
    m_projectsBuilt = true;
    m_shownProjects = projects;
    // Cleared before the widgets are deleted, so the list holds no dangling pointers. It must end
    // up as long as m_shownProjects, which refresh() reads by the same index.
    m_projectChips.clear();
    // takeAt() hands over the item but not its widget, so both are deleted. For the stretch
    // widget() is null, which delete accepts.
    while (QLayoutItem* item = m_projectRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& name : projects) {
        auto* chip = new Chip(name, false, [this, name] { m_model->setProject(name); });
        m_projectChips << chip;
        m_projectRow->addWidget(chip);
    }
    m_projectRow->addStretch(1);
}

// Can run at any time and any number of times: it derives what is shown from the model and the log
// and calls no model setter itself.
void WritingSetupView::refresh() {
    WritingModel& m = *m_model;
    if (m_texts)
        m_texts->setText(QStringLiteral("Twoje teksty · ") + QString::number(textCount()));
    m_streamTile->setSelected(m.stream());
    m_projectTile->setSelected(!m.stream());
    m_projectBox->setVisible(!m.stream());
    // setText() moves the cursor to the end. While the user types in the middle of the name both
    // texts are already equal, so skipping the call keeps the cursor in place.
    if (m_project->text() != m.project())
        m_project->setText(m.project());
    // Case is ignored: typing "powieść" selects the chip "Powieść".
    const QString typed = m.project().toLower();
    for (int i = 0; i < m_projectChips.size(); ++i)
        m_projectChips.at(i)->setSelected(m_shownProjects.at(i).toLower() == typed);

    const bool app = m.place() == WritingPlace::app;
    m_appTile->setSelected(app);
    m_paperTile->setSelected(!app);

    const bool time = m.goal() == WritingGoal::time;
    m_timeChip->setSelected(time);
    m_pagesChip->setSelected(!time);
    m_timeRow->setVisible(time);
    m_pagesRow->setVisible(!time);
    for (int i = 0; i < m_minuteChips.size(); ++i)
        m_minuteChips.at(i)->setSelected(m.minutes() == minutePresets[i]);
    for (int i = 0; i < m_pageChips.size(); ++i)
        m_pageChips.at(i)->setSelected(m.pageGoal() == pagePresets[i]);
    m_minutesField->refresh();
    m_pagesField->refresh();
    for (int i = 0; i < m_formatChips.size(); ++i)
        m_formatChips.at(i)->setSelected(m.format() == PageFormats::allCases[size_t(i)]);
    m_formatHint->setText(PageFormats::hint(m.format()));

    m_switches->setVisible(app);
    m_noBackspace->refresh();
    m_hideClock->refresh();

    // The record depends on both title and place, so it is looked up again here. Without one the
    // label is hidden and its old text does not matter.
    const auto best = WritingLines::bestToBeat(*m_log, m.title(), m.place());
    m_record->setVisible(bool(best));
    if (best)
        m_record->setText(WritingLines::toBeatLine(*best));
    WaveStyle::setEnabledLook(m_start, canStart());
}
