/*
 * Builds the two screens of a running writing session: an editor for typed text, and a paper
 * screen that shows a clock and then asks how many pages were written. Both work around
 * WritingModel: input goes into the model, and its changed signal runs refresh(), which reads the
 * state back into the widgets. Each constructor calls refresh() last, because it touches widgets
 * that must all exist by then. Leaving and finishing are callbacks handed in from outside.
 */
#include "writing/WritingSessionViews.h"

#include "kit/GuardedNav.h"
#include "kit/MusicControls.h"
#include "kit/NumberField.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/TextTime.h"
#include "kit/WaveBlocks.h"
#include "writing/WritingLines.h"
#include "writing/WritingModel.h"
#include "writing/WritingWidgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;
using namespace WritingWidgets;

namespace {

// The cream sheet under the editor; the banner lies over its bottom edge.
class Sheet : public QWidget {
public:
    using QWidget::QWidget;
    // Runs after each resize, so that a child outside any layout can be placed again. May be left
    // empty.
    std::function<void()> resized;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(WaveStyle::continuousRect(QRectF(rect()), 14), Color::devaCream());
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (resized)
            resized();
    }
};

// A filled capsule behind its children.
class Capsule : public QWidget {
public:
    using QWidget::QWidget;
    // Read when painting; setting it doesn't request a repaint by itself.
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(WaveStyle::capsule(QRectF(rect())), color);
    }
};

// The title of a session's top row, in capitals on one line.
SymbolLabel* sessionTitle(const QString& symbol) {
    return new SymbolLabel(symbol, QString(), textFont(11.5, QFont::Bold, Design::sans, 0.8),
                           Color::devaCream());
}

// The clock may be null, as on the paper screen, which shows a large one in its body. The stretch
// keeps the title on the left and pushes the rest to the right. The widgets come without a parent
// and get one when the row takes them in.
QWidget* navMiddle(QWidget* title, QWidget* clock, WritingModel* model) {
    auto* middle = new QWidget;
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (clock)
        row->addWidget(clock, 0, Qt::AlignVCenter);
    row->addWidget(new MusicControls(model->musicPlayer()), 0, Qt::AlignVCenter);
    row->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    return middle;
}

// The round 40 × 40 cream step button.
PillButton* stepButton(const QString& symbol, std::function<void()> action) {
    PillButton::Look look;
    look.font = textFont(16, QFont::Bold);
    look.textColor = Color::oceanInk();
    look.fill = Color::devaCream();
    look.shape = PillButton::Shape::circle;
    look.symbol = symbol;
    look.symbolSize = 22;
    look.frame = QSizeF(40, 40);
    auto* b = new PillButton(QString(), look);
    b->setAction(std::move(action));
    return b;
}

} // namespace

// The editor.

WritingEditorView::WritingEditorView(WritingModel* model, std::function<void()> finish,
                                     std::function<void()> back, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(10);

    auto* title =
        sessionTitle(m_model->stream() ? QStringLiteral("water.waves") : QStringLiteral("book.closed.fill"));
    // Set once here; refresh() leaves this title alone, while the paper screen renews its own each
    // time.
    title->setText(m_model->title().toUpper());
    m_clock = WaveStyle::label(QString(), textFont(17, QFont::Bold, Design::monoDigits), Qt::white);
    m_nav = new GuardedNav(std::move(back), std::move(close), navMiddle(title, m_clock, m_model));
    column->addWidget(m_nav);

    m_card = new Sheet;
    m_card->setMaximumWidth(1000);
    auto* inCard = new QVBoxLayout(m_card);
    inCard->setContentsMargins(18, 16, 18, 16);
    m_edit =
        paperEditor(QStringLiteral("writingText"),
                    m_model->stream()
                        ? QStringLiteral("Pisz, co przychodzi do głowy. Bez zatrzymywania, bez poprawiania…")
                        : QStringLiteral("Zacznij od dowolnego zdania…"));
    // Tab types a tab character into the text instead of moving the focus to the next widget.
    m_edit->setTabChangesFocus(false);
    // Filled before textChanged is connected below, so loading the model's text isn't sent back to
    // it as an edit. The cursor then goes to the end, because setPlainText() leaves it at the
    // start and a reopened text should carry on where it stopped.
    m_edit->setPlainText(m_model->text());
    m_edit->moveCursor(QTextCursor::End);
    inCard->addWidget(m_edit);
    auto* cardRow = new QHBoxLayout;
    cardRow->addWidget(m_card, 1);
    column->addLayout(cardRow, 1);

    // A child of the card but in none of its layouts, so it floats over the text and takes no room
    // from it. Its place comes from placeBanner() alone.
    m_bannerPill = new Capsule(m_card);
    // Clicks go through the banner to the text beneath it.
    m_bannerPill->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inPill = new QHBoxLayout(m_bannerPill);
    inPill->setContentsMargins(14, 7, 14, 7);
    m_banner = new SymbolLabel(QString(), QString(), textFont(12.5, QFont::Bold), Color::oceanInk());
    inPill->addWidget(m_banner);
    // The pill owns the effect once it is set; refresh() animates its opacity.
    m_bannerFade = new QGraphicsOpacityEffect(m_bannerPill);
    m_bannerPill->setGraphicsEffect(m_bannerFade);
    m_bannerPill->hide();
    // The cast holds because m_card was created as a Sheet above. The callback is set only now,
    // since placeBanner() needs the pill to exist.
    static_cast<Sheet*>(m_card)->resized = [this] { placeBanner(); };

    m_goal = new GoalBar(0, 6);
    column->addWidget(m_goal);

    auto* status = new QHBoxLayout;
    status->setSpacing(10);
    m_counts = WaveStyle::label(QString(), textFont(13, QFont::DemiBold, Design::monoDigits), Qt::white);
    status->addWidget(m_counts, 0, Qt::AlignVCenter);
    m_streak = new SymbolLabel(QStringLiteral("flame.fill"), QString(),
                               textFont(13, QFont::Bold, Design::monoDigits), streak());
    m_streak->setToolTip(QStringLiteral("Piszesz bez przerwy"));
    status->addWidget(m_streak, 0, Qt::AlignVCenter);
    status->addStretch(1);
    m_finish = capsule(QStringLiteral("Kończę"), QStringLiteral("checkmark"), std::move(finish));
    status->addWidget(m_finish, 0, Qt::AlignVCenter);
    column->addLayout(status);

    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        // Marks the change as coming from the editor. If setText() reports it back at once,
        // textFromModel() returns early; otherwise it could replace the text while the user types,
        // which would move the cursor and clear the undo history.
        m_pushing = true;
        m_model->setText(m_edit->toPlainText());
        m_pushing = false;
    });
    connect(m_model, &WritingModel::textChanged, this, &WritingEditorView::textFromModel);
    connect(m_model, &WritingModel::changed, this, &WritingEditorView::refresh);
    refresh();
}

void WritingEditorView::textFromModel() {
    // Only text set from elsewhere gets past this. Equal text is skipped too, as replacing it
    // would lose the cursor position and the undo history for nothing.
    if (m_pushing || m_edit->toPlainText() == m_model->text())
        return;
    m_edit->setPlainText(m_model->text());
    m_edit->moveCursor(QTextCursor::End);
}

// Runs on every change of the model. The banner part comes last because it returns early when the
// banner stays the same, so anything that must be renewed each time belongs above it.
void WritingEditorView::refresh() {
    const WritingModel& m = *m_model;
    // Both confirmations depend on the text, so they are set again as it changes.
    m_nav->setConfirmBack(WritingLines::editorBack(m.text()));
    m_nav->setConfirmClose(WritingLines::editorClose(m.text()));
    m_clock->setVisible(!m.hideClock());
    m_clock->setText(clockText(WritingLines::clockValue(m.goal(), m.minutes(), m.elapsed())));
    m_goal->setProgress(m.progress());
    m_counts->setText(WritingLines::counts(m.words(), m.pagesWritten(), m.format()));
    const double streakNow = m.currentStreak();
    m_streak->setVisible(WritingLines::showsStreak(streakNow));
    m_streak->setText(clockText(streakNow));

    const auto banner = WritingLines::nudge(m.progress(), m.idle());
    const QString text = banner ? banner->text : QString();
    // Without this check each refresh would start the fade again while the same banner is up. No
    // banner counts as an empty text, so a banner that goes away and later returns does fade in
    // again.
    if (text == m_bannerText)
        return;
    m_bannerText = text;
    if (!banner) {
        m_bannerPill->hide();
        return;
    }
    m_banner->setSymbol(banner->symbol);
    m_banner->setText(banner->text);
    static_cast<Capsule*>(m_bannerPill)->color = Color::hex(banner->color);
    // Has to follow setText() and setSymbol(), because the pill's size comes from its content.
    placeBanner();
    m_bannerPill->show();
    // Keeps the pill above the editor, which shares the same parent.
    m_bannerPill->raise();
    // Only the appearance is animated; hiding happens at once. The animation deletes itself when
    // it ends, and having the pill as parent removes it if the screen closes first.
    auto* fade = new QPropertyAnimation(m_bannerFade, "opacity", m_bannerPill);
    fade->setDuration(250);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool WritingEditorView::bannerShown() const {
    // Asks whether the pill itself was hidden, not whether it is on screen, so the answer also
    // holds while the window isn't shown yet.
    return !m_bannerPill->isHidden();
}

// Centres the pill 10 pixels above the card's bottom edge. With a card of 1000 × 600 and a pill of
// 240 × 32, x is (1000 − 240) / 2 = 380 and y is 600 − 10 − 32 = 558.
void WritingEditorView::placeBanner() {
    const QSize s = m_bannerPill->sizeHint();
    m_bannerPill->setGeometry((m_card->width() - s.width()) / 2, m_card->height() - 10 - s.height(),
                              s.width(), s.height());
}

// The paper screen.

WritingPaperView::WritingPaperView(WritingModel* model, std::function<void()> finish,
                                   std::function<void()> save, std::function<void()> back,
                                   std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(16);

    m_title = sessionTitle(QStringLiteral("pencil.and.outline"));
    m_nav = new GuardedNav(std::move(back), std::move(close), navMiddle(m_title, nullptr, m_model));
    column->addWidget(m_nav);

    // Both steps, the clock and the page count, are built here at once; refresh() shows one of
    // them according to the model's phase.
    m_clockStep = new QWidget;
    auto* clock = new QVBoxLayout(m_clockStep);
    clock->setContentsMargins(0, 30, 0, 0);
    clock->setSpacing(14);
    m_clock = new SessionClockText(QString(), 64, Qt::white);
    clock->addWidget(m_clock, 0, Qt::AlignHCenter);
    m_goalLine = WaveStyle::label(QString(), textFont(14, QFont::DemiBold), Color::warning());
    clock->addWidget(m_goalLine, 0, Qt::AlignHCenter);
    m_bar = new GoalBar(0, 6);
    m_bar->setFixedWidth(300);
    clock->addWidget(m_bar, 0, Qt::AlignHCenter);
    m_finish = capsule(QStringLiteral("Skończyłem"), QStringLiteral("checkmark"), std::move(finish));
    clock->addWidget(m_finish, 0, Qt::AlignHCenter);
    column->addWidget(m_clockStep);

    m_countStep = new QWidget;
    auto* count = new QVBoxLayout(m_countStep);
    count->setContentsMargins(0, 30, 0, 0);
    count->setSpacing(14);
    count->addWidget(WaveStyle::label(QStringLiteral("Ile stron napisałeś?"),
                                      textFont(26, QFont::Bold, Design::serif), Qt::white),
                     0, Qt::AlignHCenter);
    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(14);
    m_minus = stepButton(QStringLiteral("minus"), [this] { step(-0.5); });
    NumberFieldOptions options;
    options.decimal = true;
    options.size = 44;
    options.width = 130;
    // The field gets a pair of functions, one reading and one setting the page count in the model,
    // which the step buttons change as well.
    m_pages = new NumberField(
        {[this] { return m_model->paperPages(); }, [this](double v) { m_model->setPaperPages(v); }}, options);
    m_plus = stepButton(QStringLiteral("plus"), [this] { step(0.5); });
    stepper->addStretch(1);
    stepper->addWidget(m_minus, 0, Qt::AlignVCenter);
    stepper->addWidget(m_pages, 0, Qt::AlignVCenter);
    stepper->addWidget(m_plus, 0, Qt::AlignVCenter);
    stepper->addStretch(1);
    count->addLayout(stepper);
    auto* formats = chipRow();
    formats->addStretch(1);
    for (PageFormat f : PageFormats::allCases) {
        auto* chip = new Chip(PageFormats::label(f), false, [this, f] { m_model->setFormat(f); });
        // Added in the order of allCases; refresh() finds the format of a chip by its index, so
        // the two orders must stay the same.
        m_formats << chip;
        formats->addWidget(chip);
    }
    formats->addStretch(1);
    count->addLayout(formats);
    m_took = WaveStyle::label(QString(), textFont(12), Color::withOpacity(Color::devaCream(), 0.8));
    count->addWidget(m_took, 0, Qt::AlignHCenter);
    m_save = capsule(QStringLiteral("Zapisz"), QStringLiteral("checkmark"), std::move(save));
    count->addWidget(m_save, 0, Qt::AlignHCenter);
    column->addWidget(m_countStep);
    column->addStretch(1);

    connect(m_model, &WritingModel::changed, this, &WritingPaperView::refresh);
    refresh();
}

void WritingPaperView::step(double delta) {
    // Stops at zero: from 0.5 the minus button gives 0, and from 0.3 it also gives 0 instead of
    // −0.2. The steps are relative, so a typed 1.3 goes to 1.8 and isn't rounded to a half.
    m_model->setPaperPages(std::max(0.0, m_model->paperPages() + delta));
    // Refreshed directly, so the field shows the new number without depending on the model's
    // signal.
    m_pages->refresh();
}

void WritingPaperView::refresh() {
    const WritingModel& m = *m_model;
    // Picks the step shown, and with it the back button's wording and its confirmation.
    const bool counting = m.phase() == WritingModel::Phase::paperCount;
    m_title->setText(m.title().toUpper() + QStringLiteral(" · NA KARTCE"));
    m_nav->backButton()->setText(counting ? QStringLiteral("Piszę dalej") : QStringLiteral("Wstecz"));
    // The two wordings differ in length, so the layout is told to measure the button again.
    m_nav->backButton()->updateGeometry();
    m_nav->setConfirmBack(WritingLines::paperBack(counting, m.elapsed()));
    m_nav->setConfirmClose(WritingLines::paperClose(m.elapsed()));
    m_clockStep->setVisible(!counting);
    m_countStep->setVisible(counting);

    const bool time = m.goal() == WritingGoal::time;
    m_clock->setValue(clockText(WritingLines::clockValue(m.goal(), m.minutes(), m.elapsed())));
    m_goalLine->setText(time ? QStringLiteral("Pisz, aż zegar dojdzie do zera")
                             : QStringLiteral("Cel: ") + QString::number(m.pageGoal()) +
                                   QStringLiteral(" str. ") + PageFormats::label(m.format()));
    // The bar goes with a time goal only. With a page goal the number of handwritten pages isn't
    // known until they are counted in the next step.
    m_bar->setVisible(time);
    m_bar->setProgress(m.progress());

    m_pages->refresh();
    // Selects the chip whose index holds the model's format. It is set from here and not from the
    // click, so the chips follow the model however the format was changed.
    for (int i = 0; i < m_formats.size(); ++i)
        m_formats.at(i)->setSelected(m.format() == PageFormats::allCases[size_t(i)]);
    m_took->setText(QStringLiteral("w ") + clockText(m.elapsed()));
}
