/*
 * Shows the quiz as a header above a stack of pages: one page per question, then a result page
 * with the sphere found and the engine's answer. Clicks go to the model, and the view changes only
 * in response to the model's signals. A step change builds a whole new page, while busy, reply and
 * error changes rebuild just the answer area of the result page. The small widgets above the view
 * measure and paint themselves, and share fonts and paddings between both so that text fits the
 * space reserved for it.
 */
#include "guidance/FocusQuizView.h"

#include "engine/ChatWidgets.h"
#include "guidance/FocusQuizModel.h"
#include "guidance/GuidanceStyle.h"
#include "kit/PageStack.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using GuidanceStyle::cream;
using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

// Measuring and painting an option both use these numbers; a change in only one of the two would
// let the text wrap differently from the height reserved for it.
constexpr qreal kDisc = 24, kPadH = 12, kPadV = 10, kGap = 12;

QFont optionFont() {
    return textFont(14);
}

// Builds the labels of the reply card and the pages; pass wrap = false for short texts that share
// a row with other items. Inside QuizOptionButton, text() means the button's own text, as the
// member hides this function.
QLabel* text(const QString& s, const QFont& font, const QColor& color, bool wrap = true) {
    return wrap ? WaveStyle::wrappingLabel(s, font, color) : WaveStyle::label(s, font, color);
}

// Hover cards keep room around themselves for their growth; other rows are
// indented by that room so that everything lines up.
QHBoxLayout* indented(QWidget* w = nullptr) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(HoverCard::bleedH, 0, HoverCard::bleedH, 0);
    if (w)
        row->addWidget(w);
    return row;
}

} // namespace

QuizOptionButton::QuizOptionButton(const QString& letter, const QString& text, std::function<void()> action,
                                   QWidget* parent)
    : HoverCard(std::move(action), parent)
    , m_letter(letter) {
    setText(text);
    // With no growth, hovering shows only in the colours that paintCard derives from light().
    setGrowth(0);
}

// The text gets what the paddings, disc and gap leave: a width of 300 gives 300 - 24 - 24 - 12 =
// 240. The disc sets the minimum, so a one-line answer lower than 24 makes a card of 20 + 24 = 44,
// and a text 40 high makes one of 60.
qreal QuizOptionButton::cardHeight(qreal width) const {
    const qreal tw = width - 2 * kPadH - kDisc - kGap;
    return 2 * kPadV + std::max(kDisc, WaveStyle::wrappedHeight(optionFont(), text(), tw));
}

void QuizOptionButton::paintCard(QPainter& p, const QSizeF& size) {
    const qreal lit = light();
    const QRectF r(QPointF(0, 0), size);
    // Half a pixel is taken off each side because a pen of width 1 is centred on the path; the
    // outline then stays inside the card.
    const QPainterPath shape = WaveStyle::continuousRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 12);
    // Each opacity runs linearly from its resting value to its lit one: at lit = 0.5 the fill is
    // 0.185 and the stroke 0.425.
    p.fillPath(shape, Color::white(0.13 + (0.24 - 0.13) * lit));
    p.setPen(QPen(cream(0.25 + (0.6 - 0.25) * lit), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    // Disc and text are centred on the same line, so the letter stays level with the middle of an
    // answer that wraps. At height 44 the disc spans 10 to 34.
    const qreal midY = r.height() / 2;
    const QRectF disc(kPadH, midY - kDisc / 2, kDisc, kDisc);
    p.setPen(Qt::NoPen);
    p.setBrush(cream(0.85 + 0.15 * lit));
    p.drawEllipse(disc);
    p.setFont(textFont(12, QFont::Bold));
    p.setPen(Color::oceanInk());
    p.drawText(disc, Qt::AlignCenter, m_letter);

    const qreal x = kPadH + kDisc + kGap;
    // Equals the width used in cardHeight: x is 48, and 48 plus the right padding of 12 makes the
    // same 60 to subtract.
    const qreal tw = r.width() - x - kPadH;
    const qreal th = WaveStyle::wrappedHeight(optionFont(), text(), tw);
    p.setFont(optionFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(x, midY - th / 2, tw, th), Qt::AlignLeft | Qt::TextWordWrap, text());
}

QuizProgress::QuizProgress(int step, int count, QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_count(count) {
    // Adds up the capsules with a gap of 6 before each but the first, so three capsules have two
    // gaps, 12 in all. paintEvent advances by the same widths and gap; rounding up keeps a
    // fractional last capsule from being cut off.
    qreal width = 0;
    for (int i = 0; i < count; ++i)
        width += capsuleWidth(i) + (i ? 6 : 0);
    setFixedSize(int(std::ceil(width)), 5);
}

void QuizProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    qreal x = 0;
    for (int i = 0; i < m_count; ++i) {
        const QRectF r(x, 0, capsuleWidth(i), 5);
        p.fillPath(WaveStyle::capsule(r), cream(capsuleOpacity(i)));
        x += r.width() + 6;
    }
}

// The match is exact, and whatever is not recognised, an empty disposition included, falls through
// to the most cautious badge.
QString QuizReplyCard::badgeText(const QString& disposition) {
    if (disposition == QLatin1String("grounded"))
        return QStringLiteral("Z bazy wiedzy");
    if (disposition == QLatin1String("partial_evidence"))
        return QStringLiteral("Z bazy wiedzy · podstawa częściowa");
    return QStringLiteral("Ograniczenie źródłowe");
}

// Works as a filter for the reply card: a section whose label is not in this list, letter for
// letter, is left out. A label renamed in the engine's replies must be renamed here too, or its
// sections vanish from the card.
const QStringList& QuizReplyCard::shownLabels() {
    static const QStringList labels{
        QStringLiteral("Parafraza koncepcji"),
        QStringLiteral("Parafraza z odniesieniem częściowym"),
        QStringLiteral("Parafraza opracowania badawczego"),
        QStringLiteral("Autorski eksperyment"),
        QStringLiteral("Granica wnioskowania"),
        QStringLiteral("Do refleksji"),
    };
    return labels;
}

// Two sources with ids 1 and 2 read "Źródła: [1] author (year) · [2] author (year)". Without
// sources the result is empty, which tells the constructor to add no line.
QString QuizReplyCard::sourcesLine(const EngineReply& reply) {
    if (reply.sources.isEmpty())
        return QString();
    QStringList parts;
    for (const EngineSource& s : reply.sources)
        parts << QStringLiteral("[") + s.id + QStringLiteral("] ") + s.author + QStringLiteral(" (") +
                     s.year + QStringLiteral(")");
    return QStringLiteral("Źródła: ") + parts.join(QStringLiteral(" · "));
}

// The reply is turned into labels here and not kept, so a card never updates; refreshAnswer makes
// a new one for a new reply.
QuizReplyCard::QuizReplyCard(const EngineReply& reply, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("replyCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    QLabel* badge = text(badgeText(reply.disposition), textFont(10.5, QFont::Bold), cream(0.8));
    badge->setObjectName(QStringLiteral("badge"));
    column->addWidget(badge);
    for (const EngineSection& section : reply.sections) {
        if (!shownLabels().contains(section.label))
            continue;
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        // The accent follows the section's kind, not its label, so a limit stands out whatever its
        // heading says.
        const QColor accent =
            section.kind == QLatin1String("limit") ? Color::hex(0xFFD2BF) : Color::hex(0xFFE3B0);
        // Upper case is applied only for display, after the label has been compared in its
        // original spelling.
        QLabel* label = text(section.label.toUpper(), textFont(9.5, QFont::Bold, Design::sans, 0.6), accent);
        label->setObjectName(QStringLiteral("sectionLabel"));
        block->addWidget(label);
        block->addWidget(text(section.text, textFont(13), Qt::white));
        column->addLayout(block);
    }
    const QString sources = sourcesLine(reply);
    if (!sources.isEmpty()) {
        QLabel* line = text(sources, textFont(10.5), cream(0.75));
        line->setObjectName(QStringLiteral("sources"));
        column->addWidget(line);
    }
}

void QuizReplyCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = WaveStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
    p.fillPath(shape, Color::white(0.12));
    p.setPen(QPen(cream(0.3), 1));
    // A new painter has no brush, so this draws the outline alone over the fill.
    p.drawPath(shape);
}

// The model must not be null: the constructor builds the first page from it straight away. Both
// callbacks may be empty, which is checked at the click because calling an empty std::function
// throws.
FocusQuizView::FocusQuizView(FocusQuizModel* model, std::function<void()> talk, std::function<void()> close,
                             bool scrolls, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_talk(std::move(talk))
    , m_close(std::move(close))
    , m_scrolls(scrolls) {
    auto* root = new QVBoxLayout(this);
    // The side margin is reduced by the room hover cards keep around themselves. Cards then start
    // visibly at 28, and indented rows add the same room back: with a bleed of 10, 18 + 10 = 28.
    root->setContentsMargins(28 - HoverCard::bleedH, 28, 28 - HoverCard::bleedH, 28);
    root->setSpacing(0);

    auto* header = indented();
    // Replaces the margins set by indented, so the side room has to be repeated to add the 14
    // below.
    header->setContentsMargins(HoverCard::bleedH, 0, HoverCard::bleedH, 14);
    header->addWidget(new SymbolLabel(QStringLiteral("water.waves"), QStringLiteral("ĆWICZENIE KONCENTRACJI"),
                                      textFont(11, QFont::Bold, Design::sans, 1.2), cream(0.85)),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* closeButton = new PillButton(QString(), PillButton::circleLook(QStringLiteral("xmark"), 12));
    closeButton->setObjectName(QStringLiteral("close"));
    closeButton->setToolTip(QStringLiteral("Zamknij ćwiczenie"));
    closeButton->setAction([this] {
        if (m_close)
            m_close();
    });
    header->addWidget(closeButton, 0, Qt::AlignVCenter);
    root->addLayout(header);

    m_pages = new PageStack;
    root->addWidget(m_pages, 1);
    // The first page is placed without animation and before the signals are connected; later pages
    // come through stepChanged.
    showPage(false);

    connect(m_model, &FocusQuizModel::stepChanged, this, [this] { showPage(true); });
    // These three signals share one slot that reads the whole state anew, so it does not matter
    // which of them arrives or in what order.
    for (auto signal :
         {&FocusQuizModel::busyChanged, &FocusQuizModel::replyChanged, &FocusQuizModel::errorChanged})
        connect(m_model, signal, this, &FocusQuizView::refreshAnswer);
}

QWidget* FocusQuizView::page() const {
    return m_pages->page();
}

// Pages are built from the model's current step and not reused, so going back or starting over
// also yields a new page, with the same transition as going forward.
void FocusQuizView::showPage(bool animated) {
    QWidget* next = m_model->finished() ? buildResult() : buildQuestion();
    PageStack::Transition t;
    if (animated) {
        // A new question comes in from the trailing edge; the old one fades out.
        t.enter = PageStack::Edge::trailing;
        t.ms = 250;
        t.curve = QEasingCurve::InOutQuad;
    }
    m_pages->setPage(next, t);
}

// Needs an unfinished quiz, since at(step) has no question past the last one; showPage checks
// this. The step is read once, and the page keeps showing it until it is replaced.
QWidget* FocusQuizView::buildQuestion() {
    const int step = m_model->step();
    const QuizQuestion& question = focusQuestions().at(step);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("question"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* progress = indented();
    progress->setSpacing(6);
    auto* capsules = new QuizProgress(step, int(focusQuestions().size()));
    capsules->setObjectName(QStringLiteral("progress"));
    progress->addWidget(capsules, 0, Qt::AlignVCenter);
    progress->addSpacing(6);
    QLabel* counter = text(QStringLiteral("Pytanie %1 z %2").arg(step + 1).arg(focusQuestions().size()),
                           textFont(11, QFont::Medium), cream(0.75), false);
    counter->setObjectName(QStringLiteral("counter"));
    progress->addWidget(counter, 0, Qt::AlignVCenter);
    progress->addStretch(1);
    column->addLayout(progress);

    QLabel* title = text(question.text, textFont(22, QFont::Bold, Design::serif), Qt::white);
    title->setObjectName(QStringLiteral("questionText"));
    auto* titleRow = indented(title);
    titleRow->setContentsMargins(HoverCard::bleedH, 0, HoverCard::bleedH, 6);
    column->addLayout(titleRow);

    auto* options = new QVBoxLayout;
    // Neighbouring cards each bring their own vertical room, so twice that room is subtracted to
    // leave a visible gap of 14.
    options->setSpacing(14 - 2 * HoverCard::bleedV);
    for (int p = 0; p < question.options.size(); ++p) {
        // Code 65 is the letter A, so positions 0 to 4 are lettered A to E. The click passes the
        // position, and the model looks up the sphere behind it.
        auto* option = new QuizOptionButton(QString(QChar(65 + p)), question.options.at(p).first,
                                            [this, p] { m_model->choose(p); });
        option->setObjectName(QStringLiteral("option%1").arg(p));
        options->addWidget(option);
    }
    column->addLayout(options);
    // Takes up the spare height, at least 8, and so holds the bottom row at the lower edge.
    column->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* bottom = indented();
    // The first question has nothing to go back to; the stretch after this block keeps the hint on
    // the right with or without the button.
    if (step >= 1) {
        PillButton::Look look =
            PillButton::capsuleLook(textFont(12, QFont::DemiBold), Color::devaCream(), Qt::transparent, 0, 2);
        look.symbol = QStringLiteral("chevron.left");
        look.gap = 4;
        auto* back = new PillButton(QStringLiteral("Wstecz"), look);
        back->setObjectName(QStringLiteral("back"));
        back->setAction([this] { m_model->back(); });
        bottom->addWidget(back, 0, Qt::AlignVCenter);
    }
    bottom->addStretch(1);
    QLabel* hint =
        text(QStringLiteral("Wybierz odpowiedź, która pasuje najbardziej."), textFont(11), cream(0.6), false);
    bottom->addWidget(hint, 0, Qt::AlignVCenter);
    column->addLayout(bottom);
    return page;
}

QWidget* FocusQuizView::resultContent() {
    const FocusSphere& sphere = focusSpheres().at(m_model->sphere());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(HoverCard::bleedH, 0, HoverCard::bleedH, 8);
    column->setSpacing(14);
    column->addWidget(text(QStringLiteral("TWOJA SFERA DO PRACY"),
                           textFont(11, QFont::Bold, Design::sans, 1.2), cream(0.75)));
    QLabel* name = text(sphere.name, textFont(26, QFont::Bold, Design::serif), Qt::white);
    name->setObjectName(QStringLiteral("sphereName"));
    column->addWidget(name);
    QLabel* summary = text(sphere.summary, textFont(14), Color::white(0.92));
    summary->setObjectName(QStringLiteral("summary"));
    column->addWidget(summary);

    // Starts empty and is filled by refreshAnswer, which replaces its contents without touching
    // the sphere's texts or the buttons.
    m_answerArea = new QWidget;
    auto* area = new QVBoxLayout(m_answerArea);
    area->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_answerArea);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(10);
    m_talkButton = new PillButton(
        QStringLiteral("Porozmawiaj o tym"),
        PillButton::capsuleLook(textFont(13, QFont::DemiBold), Color::oceanInk(), Color::devaCream(), 16, 9));
    m_talkButton->setObjectName(QStringLiteral("talk"));
    m_talkButton->setAction([this] {
        if (m_talk)
            m_talk();
    });
    actions->addWidget(m_talkButton, 0, Qt::AlignVCenter);
    PillButton::Look outline =
        PillButton::capsuleLook(textFont(13, QFont::DemiBold), Color::devaCream(), Qt::transparent, 14, 8);
    outline.stroke = cream(0.7);
    auto* restart = new PillButton(QStringLiteral("Zacznij od nowa"), outline);
    restart->setObjectName(QStringLiteral("restart"));
    restart->setAction([this] { m_model->reset(); });
    actions->addWidget(restart, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    column->addLayout(actions);
    column->addStretch(1);
    // Comes last because it needs both m_answerArea and m_talkButton. It picks up a state the
    // model already has; right after the final answer no request has started yet, and the
    // following busyChanged brings the spinner.
    refreshAnswer();
    return content;
}

QWidget* FocusQuizView::buildResult() {
    // The content is handed over as a builder, and m_answerArea and m_talkButton are set only when
    // it runs.
    auto* page = new OptionalScroll(m_scrolls, [this] { return resultContent(); });
    page->setObjectName(QStringLiteral("result"));
    return page;
}

void FocusQuizView::refreshAnswer() {
    // Signals also arrive while a question is shown: back and reset clear reply and error after
    // the step has changed. There is no answer to show then.
    if (!m_answerArea || !m_model->finished())
        return;
    QLayout* area = m_answerArea->layout();
    // takeAt hands the item over to the caller, and deleting an item does not delete its widget,
    // so both are deleted. Only widgets are handled, which is why the busy row and the error box
    // are wrapped in a QWidget: a bare nested layout would leave its labels behind.
    while (QLayoutItem* item = area->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The order of the cases matters because the model keeps an earlier reply during a new request
    // and after a failed one. Busy hides both old outcomes, and an error hides the old reply. With
    // none of the three, the area stays empty.
    if (m_model->busy()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("busy"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new ActivitySpinner(Color::devaCream()), 0, Qt::AlignVCenter);
        line->addWidget(
            text(QStringLiteral("Szukam w bazie wiedzy…"), textFont(12), Color::devaCream(), false), 0,
            Qt::AlignVCenter);
        line->addStretch(1);
        area->addWidget(row);
    } else if (m_model->error()) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("error"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        QLabel* message =
            text(QStringLiteral("Silnik nie odpowiedział: ") + *m_model->error(), textFont(12), Qt::white);
        message->setObjectName(QStringLiteral("errorText"));
        column->addWidget(message);
        auto* retry = new QPushButton(QStringLiteral("Ponów"));
        retry->setObjectName(QStringLiteral("retry"));
        connect(retry, &QPushButton::clicked, this, [this] { m_model->fetch(); });
        column->addWidget(retry, 0, Qt::AlignLeft);
        area->addWidget(box);
    } else if (m_model->reply()) {
        area->addWidget(new QuizReplyCard(*m_model->reply()));
    }
    // Talking is blocked only during a request; after an error the button works again, even
    // without a reply.
    if (m_talkButton)
        m_talkButton->setEnabled(!m_model->busy());
}
