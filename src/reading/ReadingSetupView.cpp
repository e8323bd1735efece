/*
 * Builds the setup screen once and then keeps it in step with the model and the library through a
 * single refresh. Controls write into the model, or into the log when the pages are saved, and the
 * changed signals of both lead back to refresh, which reads the values anew and updates the
 * widgets. The widgets must all exist before the first refresh, since it uses their pointers
 * without checks. The add-book form lives in a second column of the same root layout and takes the
 * place of the setup column while it is open.
 */
#include "reading/ReadingSetupView.h"

#include "kit/MusicControls.h"
#include "kit/NumberField.h"
#include "kit/Palette.h"
#include "kit/SetupControls.h"
#include "kit/WaveBlocks.h"
#include "reading/AddReadingBookView.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingModel.h"
#include "reading/ReadingParts.h"
#include "reading/ReadingTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

// Turns a getter and setter of the model into a pair of closures that call through member
// pointers. They hold the raw model pointer, so the model has to outlive every control built on
// such a binding.
Binding<qint64> bind(ReadingModel* m, qint64 (ReadingModel::*get)() const,
                     void (ReadingModel::*set)(qint64)) {
    return {[m, get] { return (m->*get)(); }, [m, set](qint64 v) { (m->*set)(v); }};
}

// Stacks a small caption above a control. The box has no parent yet; the layout the caller adds it
// to takes it over, and with it the control.
QWidget* captioned(const QString& caption, QWidget* control) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(WaveStyle::label(caption, textFont(11, QFont::DemiBold),
                                       Color::withOpacity(Color::devaCream(), 0.85)));
    column->addWidget(control);
    return box;
}

} // namespace

ReadingSetupView::ReadingSetupView(ReadingModel* model, ReadingLog* log, std::function<void()> back,
                                   std::function<void()> openBooks, std::optional<QString> libraryError,
                                   std::function<void()> start, std::function<void()> close,
                                   ReduceMotionSetting* motion, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_log(log)
    , m_back(std::move(back))
    , m_openBooks(std::move(openBooks))
    , m_libraryError(std::move(libraryError))
    , m_startAction(std::move(start))
    , m_close(std::move(close))
    , m_motion(motion) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // The order matters from here: the widgets are built first, then the signals connected, then
    // refresh called, because refresh dereferences the widget pointers.
    m_setup = buildSetup();
    // The wrapping column becomes the parent of m_setup, and setAddingBook hides and shows the
    // setup through that parent.
    root->addWidget(waveColumn(m_setup));
    connect(m_model, &ReadingModel::changed, this, &ReadingSetupView::refresh);
    connect(m_log, &ReadingLog::changed, this, &ReadingSetupView::refresh);
    // Gives the widgets their first real content, as many are built with empty text, zero values
    // or no selection.
    refresh();
}

QWidget* ReadingSetupView::buildSetup() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(10);

    std::optional<ReadingHeader::Books> books;
    // Without an openBooks callback the optional stays empty and the header is given no books
    // entry. The count passed here is only the starting value; refresh updates it later.
    if (m_openBooks)
        books = ReadingHeader::Books{int(m_log->books().size()), [this] {
                                         if (m_openBooks)
                                             m_openBooks();
                                     }};
    m_header =
        new ReadingHeader(QStringLiteral("CZYTANIE"), QStringLiteral("book.fill"), m_back, m_close, books);
    column->addWidget(m_header);
    column->addWidget(WaveStyle::label(QStringLiteral("Czytaj w skupieniu"),
                                       textFont(26, QFont::Bold, Design::serif), Qt::white));

    // A pick on the shelf goes to the model together with the log. Nothing is redrawn here; that
    // is left to the changed signals.
    m_shelf = new ReadingShelf([this](const QString& title) { m_model->choose(title, *m_log); },
                               [this] { setAddingBook(true); }, m_motion);
    column->addWidget(m_shelf);

    // The error text is fixed when the view is built; refresh only decides whether the label is
    // visible.
    m_error = ReadingUi::wrapped(m_libraryError.value_or(QString()), textFont(12), Color::warning());
    m_error->setObjectName(QStringLiteral("libraryError"));
    column->addWidget(m_error);

    // Gathers the controls that make sense only for a chosen book, so that refresh can show or
    // hide them in one call.
    m_bookBlock = new QWidget;
    m_bookBlock->setObjectName(QStringLiteral("bookBlock"));
    // Maximum keeps the block from growing beyond its size hint, so spare height goes to the
    // stretch below it.
    m_bookBlock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* block = new QVBoxLayout(m_bookBlock);
    block->setContentsMargins(0, 2, 0, 0);
    block->setSpacing(10);
    block->addWidget(buildPagesRow());
    block->addWidget(buildGoalSection());
    // The closures capture a copy of the model pointer instead of this, so they depend on the
    // model alone and not on the view.
    m_hideClock = new ToggleRow(
        QStringLiteral("Schowaj zegar"), QStringLiteral("Liczy się tekst, nie czas"),
        {[m = m_model] { return m->hideClock(); }, [m = m_model](bool v) { m->setHideClock(v); }});
    block->addWidget(m_hideClock);
    block->addWidget(new MusicPicker(
        {[m = m_model] { return m->withMusic(); }, [m = m_model](bool v) { m->setWithMusic(v); }},
        {[m = m_model] { return m->track(); }, [m = m_model](const QString& v) { m->setTrack(v); }},
        QStringLiteral("czytania")));
    column->addWidget(m_bookBlock);

    // Takes up the free height and so keeps the target line and the start button at the bottom.
    column->addStretch(1);
    column->addSpacing(4);
    m_target = WaveStyle::label(QString(), textFont(12, QFont::Bold), Color::success());
    m_target->setObjectName(QStringLiteral("target"));
    m_target->setAlignment(Qt::AlignCenter);
    column->addWidget(m_target);

    m_start = ReadingUi::capsule(QStringLiteral("Zacznij czytać"), QStringLiteral("play.fill"), 17,
                                 QFont::DemiBold, Color::oceanInk(), Color::devaCream(), 30, 12, [this] {
                                     // Calling an empty std::function throws, so a missing
                                     // callback makes the click do nothing.
                                     if (m_startAction)
                                         m_startAction();
                                 });
    m_start->setObjectName(QStringLiteral("start"));
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    return content;
}

// The two inputs here write straight into the model, while the save button copies the model's
// pages into the log. The edited and the stored pages can therefore differ, and pagesSaved tells
// the two states apart.
QWidget* ReadingSetupView::buildPagesRow() {
    auto* box = new RoundedBox(12, Color::white(0.08));
    box->setObjectName(QStringLiteral("pagesRow"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(QStringLiteral("STRONY TEJ KSIĄŻKI")));

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_startStepper =
        new PageStepper(bind(m_model, &ReadingModel::startPage, &ReadingModel::setStartPage), false);
    row->addWidget(captioned(QStringLiteral("Zaczynam od strony"), m_startStepper), 0, Qt::AlignTop);
    NumberFieldOptions options;
    options.placeholder = QStringLiteral("np. 320");
    options.width = 92;
    m_total = new NumberField(
        ReadingUi::whole(bind(m_model, &ReadingModel::totalPages, &ReadingModel::setTotalPages)), options);
    m_total->setToolTip(QStringLiteral("Ile stron ma książka — do paska postępu"));
    row->addWidget(captioned(QStringLiteral("Wszystkich stron"), m_total), 0, Qt::AlignTop);
    row->addStretch(1);
    // Built without text or symbol, because refresh sets both according to whether the pages are
    // already saved.
    m_savePages = ReadingUi::capsule(
        QString(), QString(), 13, QFont::Bold, Color::oceanInk(), Color::devaCream(), 14, 8, [this] {
            // Reads the model at the moment of the click, so the newest values are stored and not
            // those from when the button was built.
            m_log->setPages(m_model->title(), m_model->startPage(), m_model->totalPages(), m_model->author());
        });
    m_savePages->setObjectName(QStringLiteral("savePages"));
    m_savePages->setToolTip(QStringLiteral("Zapisz stronę i liczbę stron przy wybranej książce"));
    auto* saveColumn = new QVBoxLayout;
    // The top margin moves the button down, since the controls beside it carry a caption above
    // them.
    saveColumn->setContentsMargins(0, 16, 0, 0);
    saveColumn->addWidget(m_savePages);
    row->addLayout(saveColumn);
    column->addLayout(row);

    m_hint = ReadingUi::wrapped(QStringLiteral("Wpisz liczbę stron, a zobaczysz pasek postępu tej książki."),
                                textFont(11), Color::withOpacity(Color::devaCream(), 0.7));
    m_hint->setObjectName(QStringLiteral("hint"));
    column->addWidget(m_hint);
    m_progress = new BookProgressBar(0, 0);
    column->addWidget(m_progress);
    m_remaining = WaveStyle::label(QString(), textFont(11, QFont::DemiBold), Color::success());
    m_remaining->setObjectName(QStringLiteral("remaining"));
    column->addWidget(m_remaining);
    return box;
}

// Builds both goal rows, minutes and pages, and keeps both alive; refresh shows the one that fits
// the current goal. The fields thus stay in place when the reader switches goals.
QWidget* ReadingSetupView::buildGoalSection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(7);

    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(8);
    kinds->addWidget(new SectionLabel(QStringLiteral("CEL")), 0, Qt::AlignVCenter);
    // The order is fixed: refresh addresses chip 0 as the time goal and chip 1 as the pages goal.
    for (auto [text, goal] :
         {std::pair{"Na czas", ReadingGoal::time}, std::pair{"Na strony", ReadingGoal::pages}}) {
        // A plain copy for the lambda to capture, as C++17 does not allow capturing a structured
        // binding.
        const ReadingGoal g = goal;
        auto* chip = new Chip(QString::fromUtf8(text), false, [this, g] { m_model->setGoal(g); });
        m_goalChips << chip;
        kinds->addWidget(chip, 0, Qt::AlignVCenter);
    }
    kinds->addStretch(1);
    column->addLayout(kinds);

    // Builds one row of preset chips followed by a free number field for other values. The chips
    // and the field go back through the reference parameters. The row is returned with its layout,
    // so the caller can still append widgets before closing the line with a stretch.
    const auto presetRow = [this](const QList<qint64>& presets, const QString& unit, QList<Chip*>& chips,
                                  NumberField*& field, qint64 (ReadingModel::*get)() const,
                                  void (ReadingModel::*set)(qint64)) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // The model itself, not this view through the enclosing closure.
        ReadingModel* model = m_model;
        for (qint64 n : presets) {
            // A click only sets the model's value; the highlight follows in refresh, which
            // compares that value with the preset at the same index.
            auto* chip = new Chip(QString::number(n) + QLatin1Char(' ') + unit, false,
                                  [model, n, set] { (model->*set)(n); });
            chips << chip;
            line->addWidget(chip, 0, Qt::AlignVCenter);
        }
        NumberFieldOptions options;
        options.placeholder = QStringLiteral("inne");
        options.size = 13;
        options.width = 48;
        options.unit = unit;
        field = new NumberField(ReadingUi::whole(bind(m_model, get, set)), options);
        line->addWidget(field, 0, Qt::AlignVCenter);
        return std::pair{row, line};
    };
    // These presets are repeated in refresh, which finds each chip's value by index. Change both
    // lists together.
    auto [minutes, minutesLine] =
        presetRow({10, 20, 30, 45, 60}, QStringLiteral("min"), m_minuteChips, m_minutesField,
                  &ReadingModel::minutes, &ReadingModel::setMinutes);
    minutesLine->addStretch(1);
    m_minutesRow = minutes;
    column->addWidget(minutes);
    // The page presets are repeated in refresh as well, in the same order.
    auto [pages, pagesLine] = presetRow({5, 10, 20, 30, 50}, QStringLiteral("str."), m_pageChips,
                                        m_pageGoalField, &ReadingModel::pageGoal, &ReadingModel::setPageGoal);
    m_targetPage = WaveStyle::label(QString(), textFont(11, QFont::DemiBold), Color::white(0.75));
    m_targetPage->setObjectName(QStringLiteral("targetPage"));
    // Being part of the pages row, this label is shown and hidden with it and needs no visibility
    // rule of its own.
    pagesLine->addWidget(m_targetPage, 0, Qt::AlignVCenter);
    pagesLine->addStretch(1);
    m_pagesGoalRow = pages;
    column->addWidget(pages);
    return section;
}

// Walks the library and returns a copy of the first book whose title matches, so the result stays
// valid when the library changes afterwards. An empty result means the model's title belongs to no
// book, and refresh then hides the book block.
std::optional<ReadingBook> ReadingSetupView::selectedBook() const {
    const QString title = m_model->bookTitle();
    for (const ReadingBook& b : m_log->books())
        if (ReadingTitle::same(b.title, title))
            return b;
    return std::nullopt;
}

// Compares both page values with the stored book; the check of b comes first, so an unknown title
// gives false without touching an empty optional. With a stored book at page 40 of 320 and a start
// page of 41 in the model the result is false, and the button offers saving.
bool ReadingSetupView::pagesSaved() const {
    const auto b = m_log->book(m_model->title());
    return b && b->currentPage == m_model->startPage() && b->totalPages == m_model->totalPages();
}

// Joins two scopes: the best session is looked for among those of the model's title, while the
// streak is asked of the log without any title.
std::optional<QString> ReadingSetupView::targetText() const {
    return ReadingTexts::targetLine(ReadingTexts::bestSession(m_log->previous(m_model->title())),
                                    m_log->streakDays());
}

void ReadingSetupView::setAddingBook(bool adding) {
    // Besides skipping needless work, this guards both branches: a second form is never stacked on
    // the first, and the closing branch runs only while m_form is set.
    if (adding == addingBook())
        return;
    if (adding) {
        // The first callback just closes the form. The second receives a book and chooses it in
        // the model before closing, so the refresh at the end of closing already draws the new
        // choice.
        m_form = new AddReadingBookView(
            m_log, [this] { setAddingBook(false); },
            [this](const ReadingBook& b) {
                m_model->choose(b.title, *m_log);
                setAddingBook(false);
            });
        auto* host = new QWidget;
        auto* inset = new QVBoxLayout(host);
        inset->setContentsMargins(26, 26, 26, 26);
        inset->addWidget(m_form);
        // The closing branch finds this column as the parent of the form's parent, so no further
        // widget may come between the form, its host and the column.
        QWidget* column = waveColumn(host, this);
        column->setObjectName(QStringLiteral("addBookHost"));
        layout()->addWidget(column);
        m_form->setParent(host);
        // Hides the setup's whole column and not just its content, so that the form gets the room.
        // The setup widgets live on and are shown again afterwards.
        m_setup->parentWidget()->hide();
        // A child added to a window that is already visible stays hidden until it is shown
        // explicitly.
        column->show();
    } else {
        // The form's own button may still be running its click.
        QWidget* column = m_form->parentWidget()->parentWidget();
        // Deletion waits for the event loop, so the column is hidden at once to leave the screen
        // now.
        column->hide();
        column->deleteLater();
        // The QPointer would clear itself only when the form is really deleted. Clearing it here
        // makes addingBook false at once, so the form can be opened again without waiting.
        m_form = nullptr;
        m_setup->parentWidget()->show();
        refresh();
    }
}

// Brings every changing part of the screen in line with the model and the log, whichever of them
// changed. It always reads the current values and keeps none of its own, so it can be called at
// any time once the widgets exist.
void ReadingSetupView::refresh() {
    const auto book = selectedBook();
    m_header->setBookCount(int(m_log->books().size()));
    m_shelf->setBooks(m_log->books());
    // Passes the title as the library spells it. selectedBook ignores letter case, but
    // ReadingTexts::arrowTarget compares titles exactly.
    m_shelf->setSelected(book ? std::optional(book->title) : std::nullopt);
    // The error matters only as long as no book is selected; a match in the library hides it.
    m_error->setVisible(m_libraryError && !book);
    m_bookBlock->setVisible(book.has_value());

    m_startStepper->refresh();
    m_total->refresh();
    const qint64 total = m_model->totalPages();
    const qint64 start = m_model->startPage();
    // A total below 1 stands for an unknown length: the hint then takes the place of the bar and
    // the remaining line.
    m_hint->setVisible(total < 1);
    m_progress->setVisible(total >= 1);
    m_remaining->setVisible(total >= 1);
    // The start page is still to be read, so only the pages before it count as done: starting at
    // 41 of 320 gives 40 of 320. The lower bound keeps a start page of 0 from becoming -1.
    m_progress->set(std::max<qint64>(0, start - 1), total);
    // With an unknown total this would be the end-of-book text, which stays unseen because the
    // label is hidden above.
    m_remaining->setText(ReadingTexts::remainingLine(start, total));

    const bool saved = pagesSaved();
    m_savePages->setText(saved ? QStringLiteral("Zapisano") : QStringLiteral("Zapisz"));
    // Starts from the present look and replaces only symbol and fill, so the other properties set
    // by capsule are kept.
    PillButton::Look look = m_savePages->look();
    look.symbol =
        saved ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("square.and.arrow.down.fill");
    look.fill = saved ? Color::success() : Color::devaCream();
    m_savePages->setLook(look);
    // Pages that match the library leave nothing to save; the next edit makes them differ and
    // enables the button again.
    m_savePages->setEnabled(!saved);

    const bool timeGoal = m_model->goal() == ReadingGoal::time;
    m_goalChips[0]->setSelected(timeGoal);
    m_goalChips[1]->setSelected(!timeGoal);
    m_minutesRow->setVisible(timeGoal);
    m_pagesGoalRow->setVisible(!timeGoal);
    // Must hold the same values in the same order as the chips in buildGoalSection, since a
    // shorter list would be read past its end. At 30 minutes chip 2 lights up; at 25 none does,
    // and only the field shows the value.
    const QList<qint64> minutes{10, 20, 30, 45, 60};
    for (int i = 0; i < m_minuteChips.size(); ++i)
        m_minuteChips[i]->setSelected(m_model->minutes() == minutes[i]);
    const QList<qint64> pages{5, 10, 20, 30, 50};
    for (int i = 0; i < m_pageChips.size(); ++i)
        m_pageChips[i]->setSelected(m_model->pageGoal() == pages[i]);
    // The fields share their values with the chips, so a click on a chip has to reach them too.
    m_minutesField->refresh();
    m_pageGoalField->refresh();
    m_targetPage->setText(QStringLiteral("→ do strony ") + QString::number(m_model->targetPage()));
    m_hideClock->refresh();

    const auto target = targetText();
    m_target->setVisible(target.has_value());
    m_target->setText(target.value_or(QString()));
    // Follows the match in the library, so a title in the model alone does not give the button its
    // enabled look.
    WaveStyle::setEnabledLook(m_start, book.has_value());
}
