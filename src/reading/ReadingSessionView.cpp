/*
 * Shows a running reading session as one of two steps, the clock or the question about the last
 * page. Both are built once and switched by visibility. The page, phase and goal live in
 * ReadingModel: its changed signal leads to refresh(), which copies them into the widgets, and the
 * stepper writes the end page straight back to it. The finish and save buttons only run the
 * owner's actions, so the step changes when the model's phase does.
 */
#include "reading/ReadingSessionView.h"

#include "kit/GuardedNav.h"
#include "kit/MusicControls.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/WaveBlocks.h"
#include "reading/ReadingModel.h"
#include "reading/ReadingParts.h"
#include "reading/ReadingTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

PillButton* bigButton(const QString& text, std::function<void()> action) {
    return ReadingUi::capsule(text, QStringLiteral("checkmark"), 16, QFont::Bold, Color::oceanInk(),
                              Color::devaCream(), 26, 11, std::move(action));
}

// Centres the text inside the label, which matters for labels as wide as the column. Returns the
// same label so that a creation can be wrapped in the call.
QLabel* centred(QLabel* label) {
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// finish and save are kept for the buttons inside the steps, while back and close are moved on
// into the navigation row. The model is used unchecked and must be valid as long as the view is.
ReadingSessionView::ReadingSessionView(ReadingModel* model, std::function<void()> finish,
                                       std::function<void()> save, std::function<void()> back,
                                       std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_finishAction(std::move(finish))
    , m_saveAction(std::move(save)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(16);

    auto* middle = new QWidget;
    auto* middleRow = new QHBoxLayout(middle);
    middleRow->setContentsMargins(0, 0, 0, 0);
    middleRow->setSpacing(8);
    m_title =
        new SymbolLabel(QStringLiteral("book.fill"), QString(), textFont(11, QFont::Bold, Design::sans, 1),
                        Color::withOpacity(Color::devaCream(), 0.85));
    m_title->setObjectName(QStringLiteral("title"));
    middleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    middleRow->addStretch(1);
    middleRow->addWidget(new MusicControls, 0, Qt::AlignVCenter);
    middleRow->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    m_nav = new GuardedNav(std::move(back), std::move(close), middle);
    column->addWidget(m_nav);

    // This stretch and its twin below the steps share the spare height. A hidden step takes no
    // room, so the visible one sits in the middle.
    column->addStretch(1);
    // Both steps must exist before the first refresh(), which updates the widgets of both
    // whichever is shown.
    m_clockStep = buildClockStep();
    m_endStep = buildEndStep();
    column->addWidget(m_clockStep);
    column->addWidget(m_endStep);
    column->addStretch(1);

    connect(m_model, &ReadingModel::changed, this, &ReadingSessionView::refresh);
    refresh();
}

// The texts and bars start empty and get their values in refresh().
QWidget* ReadingSessionView::buildClockStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("clockStep"));
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(ReadingUi::glyph(QStringLiteral("book.fill"), 30, ReadingColors::book()), 0,
                      Qt::AlignHCenter);
    m_clock = new SessionClockText(QString());
    m_clock->setObjectName(QStringLiteral("clock"));
    column->addWidget(m_clock, 0, Qt::AlignHCenter);
    m_goal = centred(ReadingUi::wrapped(QString(), textFont(14, QFont::DemiBold), Color::warning()));
    m_goal->setObjectName(QStringLiteral("goal"));
    column->addWidget(m_goal);
    m_goalBar = new GoalBar(0);
    m_goalBar->setFixedWidth(300);
    column->addWidget(m_goalBar, 0, Qt::AlignHCenter);
    m_from = centred(WaveStyle::label(QString(), textFont(12), Color::withOpacity(Color::devaCream(), 0.7)));
    m_from->setObjectName(QStringLiteral("from"));
    column->addWidget(m_from);
    m_clockProgress = new BookProgressBar(0, 0);
    m_clockProgress->setFixedWidth(300);
    column->addWidget(m_clockProgress, 0, Qt::AlignHCenter);
    // Does not switch the step itself; the end step appears once the model's phase is endPage.
    m_finish = bigButton(QStringLiteral("Skończyłem"), [this] {
        if (m_finishAction)
            m_finishAction();
    });
    m_finish->setObjectName(QStringLiteral("finish"));
    column->addWidget(m_finish, 0, Qt::AlignHCenter);
    return step;
}

QWidget* ReadingSessionView::buildEndStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("endStep"));
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(centred(WaveStyle::label(QStringLiteral("Na której stronie skończyłeś?"),
                                               textFont(24, QFont::Bold, Design::serif), Qt::white)));
    // The binding captures the model pointer and not the view, so the page number is read from and
    // written to the model with no copy held here.
    m_endStepper = new PageStepper(
        {[m = m_model] { return m->endPage(); }, [m = m_model](qint64 v) { m->setEndPage(v); }}, true);
    column->addWidget(m_endStepper, 0, Qt::AlignHCenter);
    m_result = centred(WaveStyle::label(QString(), textFont(14, QFont::DemiBold), Color::success()));
    m_result->setObjectName(QStringLiteral("result"));
    column->addWidget(m_result);
    m_endProgress = new BookProgressBar(0, 0);
    m_endProgress->setFixedWidth(300);
    column->addWidget(m_endProgress, 0, Qt::AlignHCenter);
    m_save = bigButton(QStringLiteral("Zapisz"), [this] {
        if (m_saveAction)
            m_saveAction();
    });
    m_save->setObjectName(QStringLiteral("save"));
    column->addWidget(m_save, 0, Qt::AlignHCenter);
    return step;
}

// Every phase other than endPage counts as the clock step.
bool ReadingSessionView::showsEndStep() const {
    return m_model->phase() == ReadingModel::Phase::endPage;
}

// Sets everything from the model each time, the hidden step included, so a step is up to date when
// it appears. Running it again without a change gives the same result.
void ReadingSessionView::refresh() {
    const ReadingModel& m = *m_model;
    const bool end = showsEndStep();
    m_title->setText(m.title().toUpper());
    // From the end step, back means reading on, so the button is renamed; its action stays the one
    // given to the constructor.
    m_nav->backButton()->setText(end ? QStringLiteral("Czytam dalej") : QStringLiteral("Wstecz"));
    m_nav->setConfirmBack(ReadingTexts::confirmBack(m));
    m_nav->setConfirmClose(ReadingTexts::confirmClose(m));
    m_clockStep->setVisible(!end);
    m_endStep->setVisible(end);

    const bool timeGoal = m.goal() == ReadingGoal::time;
    m_clock->setVisible(!m.hideClock());
    m_clock->setValue(ReadingTexts::sessionClock(m));
    m_goal->setText(ReadingTexts::goalLine(m));
    // The bar needs a time goal and a visible clock, since it would otherwise give away the time
    // that hideClock keeps from the reader. The goal line stays in either case.
    m_goalBar->setVisible(timeGoal && !m.hideClock());
    m_goalBar->setProgress(m.progress());
    m_from->setText(QStringLiteral("Od strony ") + QString::number(m.startPage()));
    // A total of 0 means the page count is unknown, and both progress bars are hidden.
    const bool counted = m.totalPages() >= 1;
    m_clockProgress->setVisible(counted);
    // The start page itself is not counted as read: starting at 42 passes 41, and starting at 1
    // passes 0. The lower bound keeps a start page of 0 from giving -1.
    m_clockProgress->set(std::max<qint64>(0, m.startPage() - 1), m.totalPages());

    m_endStepper->refresh();
    m_result->setText(ReadingTexts::endLine(m));
    m_endProgress->setVisible(counted);
    // Here the page counts in full, so a session from 42 to 60 moves the bar from 41 to 60.
    m_endProgress->set(m.endPage(), m.totalPages());
}
