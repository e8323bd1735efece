/*
 * Edits a text held elsewhere, through a get/set binding, and lets the user save it, burn it or
 * leave. Typing goes from the editor to the binding and then to refresh(), which derives the word
 * count, the leave questions and the look of the buttons from the text. Changes from outside come
 * in through textChanged(), and m_pushing tells them from the editor's own. Burning written text
 * takes two steps, the first of which swaps the button row for a question. The host at the end
 * ties the view to ReflectionModel.
 */
#include "meditation/ReflectionView.h"

#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/TextTime.h"
#include "kit/WaveBlocks.h"
#include "meditation/MeditationLines.h"
#include "meditation/MeditationWidgets.h"
#include "meditation/Reflection.h"
#include "writing/WritingWidgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;
using namespace WritingWidgets;

namespace {

// Both questions are asked only while there is text to lose; refresh() hands them to the bar and
// takes them back.
const QString backQuestion = QStringLiteral("Wrócić? Niezapisane przemyślenia przepadną.");
const QString closeQuestion = QStringLiteral("Zamknąć? Niezapisane przemyślenia przepadną.");

// The cream paper under the writing area.
class Paper : public QWidget {
protected:
    // Only the rounded shape is filled, so the background shows through at the corners.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(WaveStyle::continuousRect(QRectF(rect()), 14), Color::devaCream());
    }
};

PillButton* button(const QString& text, const QString& symbol, qreal size, const QColor& ink,
                   const QColor& fill, qreal padH, qreal padV, std::function<void()> action) {
    PillButton::Look look = PillButton::capsuleLook(textFont(size, QFont::Bold), ink, fill, padH, padV);
    look.symbol = symbol;
    auto* b = new PillButton(text, look);
    b->setAction(std::move(action));
    return b;
}

} // namespace

// A null clock stands for the process-wide one, looked up when it is needed. The initial text
// comes from the binding, so the view can be rebuilt without losing what was written.
ReflectionView::ReflectionView(Binding<QString> text, Actions actions, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_actions(std::move(actions))
    , m_clock(clock) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(10);

    auto* middle = new QWidget;
    auto* middleRow = new QHBoxLayout(middle);
    middleRow->setContentsMargins(0, 0, 0, 0);
    middleRow->setSpacing(8);
    middleRow->addWidget(new SymbolLabel(QStringLiteral("leaf.fill"),
                                         QStringLiteral("PRZEMYŚLENIA PO MEDYTACJI"),
                                         textFont(11, QFont::Bold, Design::sans, 1),
                                         Color::withOpacity(Color::devaCream(), 0.85)),
                         0, Qt::AlignVCenter);
    middleRow->addStretch(1);
    m_words = WaveStyle::label(QString(), textFont(12, QFont::DemiBold, Design::monoDigits),
                               Color::withOpacity(Color::devaCream(), 0.8));
    middleRow->addWidget(m_words, 0, Qt::AlignVCenter);
    middleRow->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    // Taken from the members because the parameter has already been moved from.
    m_nav = new GuardedNav(m_actions.back, m_actions.close, middle);
    column->addWidget(m_nav);

    column->addWidget(WaveStyle::label(QStringLiteral("Co się pojawiło?"),
                                       textFont(24, QFont::Bold, Design::serif), Qt::white));
    column->addWidget(wrapping(WaveStyle::label(
        QStringLiteral("Bez zegara i bez celu. Zapisz myśli, obrazy, uczucia — tak, jak przychodzą."),
        textFont(12.5, QFont::DemiBold), Color::warning())));

    auto* paper = new Paper;
    // The two button rows below have the same limit, so the three should change together.
    paper->setMaximumWidth(1000);
    auto* inPaper = new QVBoxLayout(paper);
    // The document's own margin of 4 makes up the rest of the spacing.
    inPaper->setContentsMargins(9, 8, 9, 8);
    m_edit = paperEditor(QStringLiteral("reflectionText"), QStringLiteral("Po medytacji czuję…"));
    // Loaded before textChanged is connected further down, so the first fill is not written back
    // to the binding.
    m_edit->setPlainText(m_text.get());
    // setPlainText() leaves the cursor at the start; at the end, the user can write on where the
    // text stops.
    m_edit->moveCursor(QTextCursor::End);
    inPaper->addWidget(m_edit);
    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(paper, 1);
    column->addLayout(paperRow, 1);

    m_normalRow = new QWidget;
    m_normalRow->setMaximumWidth(1000);
    auto* normal = new QHBoxLayout(m_normalRow);
    normal->setContentsMargins(0, 0, 0, 0);
    normal->setSpacing(10);
    // Created without text or symbol, which refresh() supplies. One button has two roles: with
    // text it only raises the question, and without text it skips by running the burn action at
    // once.
    m_burn = button(QString(), QString(), 14, Qt::white, Color::white(0.16), 18, 10, [this] {
        if (hasText()) {
            m_confirmBurn = true;
            refresh();
        } else if (m_actions.burn) {
            m_actions.burn();
        }
    });
    m_burn->setObjectName(QStringLiteral("burn"));
    normal->addWidget(m_burn);
    normal->addStretch(1);
    // The text is tested again on the click, so saving does not rest on the button merely looking
    // disabled.
    m_save = button(QStringLiteral("Zapisz w Twoich tekstach"), QStringLiteral("books.vertical.fill"), 14,
                    Color::oceanInk(), Color::winGold(), 20, 10, [this] {
                        if (hasText() && m_actions.save)
                            m_actions.save();
                    });
    m_save->setObjectName(QStringLiteral("save"));
    normal->addWidget(m_save);

    m_confirmRow = new QWidget;
    m_confirmRow->setMaximumWidth(1000);
    auto* confirm = new QHBoxLayout(m_confirmRow);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(10);
    confirm->addWidget(WaveStyle::label(QStringLiteral("Spalić przemyślenia? Znikną bez śladu."),
                                        textFont(12.5, QFont::DemiBold), Qt::white),
                       0, Qt::AlignVCenter);
    // The question is put away before the action runs, because the action may lead to another
    // screen; nothing here uses the view after that call.
    m_confirmBurnButton = button(QStringLiteral("Spal"), QStringLiteral("flame.fill"), 13, Qt::white,
                                 Color::hex(0xE5484D), 14, 8, [this] {
                                     m_confirmBurn = false;
                                     refresh();
                                     if (m_actions.burn)
                                         m_actions.burn();
                                 });
    m_confirmBurnButton->setObjectName(QStringLiteral("confirmBurn"));
    confirm->addWidget(m_confirmBurnButton);
    // Goes back to the normal row and leaves the text untouched.
    m_keep =
        button(QStringLiteral("Nie"), QString(), 13, Color::oceanInk(), Color::devaCream(), 14, 8, [this] {
            m_confirmBurn = false;
            refresh();
        });
    m_keep->setObjectName(QStringLiteral("keep"));
    confirm->addWidget(m_keep);
    confirm->addStretch(1);

    // Both rows share one line. Hidden widgets take no space in a layout, so the visible row gets
    // the whole width.
    auto* rows = new QHBoxLayout;
    rows->addWidget(m_normalRow, 1);
    rows->addWidget(m_confirmRow, 1);
    column->addLayout(rows);

    // Setting the binding can come straight back as textChanged() before set() returns. The flag
    // marks that echo as the editor's own, so the editor is not refilled while the user types,
    // which would move the cursor and clear the undo history.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        m_pushing = true;
        m_text.set(m_edit->toPlainText());
        m_pushing = false;
        refresh();
    });
    // Gives the burn button its first face and hides the question row.
    refresh();
}

ReflectionView::~ReflectionView() = default;

// Spaces and line feeds alone count as no text: they cannot be saved, and leaving asks no
// question.
bool ReflectionView::hasText() const {
    return !m_text.get().trimmed().isEmpty();
}

// Refills the editor only for a change that came from outside and really differs. setPlainText()
// fires the editor's own signal, so the same text is set on the binding once more;
// ReflectionModel::setText() sees no difference and the loop ends there.
void ReflectionView::textChanged() {
    if (!m_pushing && m_edit->toPlainText() != m_text.get()) {
        m_edit->setPlainText(m_text.get());
        m_edit->moveCursor(QTextCursor::End);
    }
    refresh();
}

void ReflectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The view may be gone before the delay is over. QPointer turns null when the editor is
    // deleted, and the callback then does nothing.
    QPointer<QPlainTextEdit> edit(m_edit);
    m_focus = (m_clock ? *m_clock : Clock::current()).after(focusDelay, [edit] {
        if (edit)
            edit->setFocus(Qt::OtherFocusReason);
    });
}

// Brings everything in line with the current text and m_confirmBurn. It runs after each edit and
// each change of the flag, so the two rows and the button faces are switched here and nowhere
// else.
void ReflectionView::refresh() {
    const bool text = hasText();
    m_words->setText(MeditationLines::words(::wordCount(m_text.get())));
    m_nav->setConfirmBack(text ? std::optional<QString>(backQuestion) : std::nullopt);
    m_nav->setConfirmClose(text ? std::optional<QString>(closeQuestion) : std::nullopt);

    // Starts from the present look, so font, ink and padding stay as the constructor set them.
    PillButton::Look look = m_burn->look();
    look.symbol = text ? QStringLiteral("flame.fill") : QStringLiteral("arrow.right");
    look.fill = text ? QColor(0xFF8A3D) : Color::white(0.16);
    // An empty text must also clear the end colour, or the burn look would linger on the skip
    // button.
    look.fillEnd = text ? QColor(0xE5484D) : QColor();
    m_burn->setLook(look);
    m_burn->setText(text ? QStringLiteral("Spal") : QStringLiteral("Pomiń"));
    WaveStyle::setEnabledLook(m_save, text);

    // The question belongs to text that could burn.
    if (!text)
        m_confirmBurn = false;
    // One row shows at a time. If the user opens the question and then deletes all the text, the
    // flag has just been dropped, so the normal row returns, now offering to skip.
    m_normalRow->setVisible(!m_confirmBurn);
    m_confirmRow->setVisible(m_confirmBurn);
}

// The binding keeps the bare model pointer, so the model must outlive the view.
ReflectionHost::ReflectionHost(ReflectionModel* model, std::function<void()> save, std::function<void()> burn,
                               std::function<void()> back, std::function<void()> close, Clock* clock,
                               QWidget* parent)
    : QWidget(parent) {
    // The four actions are matched by position and share one type, so a swapped pair would still
    // compile: the order is save, burn, back, close.
    m_view =
        new ReflectionView({[model] { return model->text(); }, [model](QString t) { model->setText(t); }},
                           {std::move(save), std::move(burn), std::move(back), std::move(close)}, clock);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_view);
    // Carries outside changes to the editor; the connection ends by itself when the view is
    // destroyed.
    connect(model, &ReflectionModel::textChanged, m_view, &ReflectionView::textChanged);
}
