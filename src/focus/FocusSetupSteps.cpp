/*
 * Builds the two first-run question pages and the setup page of the focus timer. Taps and typing
 * go straight to FocusTimerModel; on the setup page its change signals come back to refresh(),
 * which copies the model's state into the widgets. A change in the effort store goes to
 * rebuildList() instead, which makes the task rows anew and then calls refresh() to mark the
 * selected one. The callbacks hold a bare pointer to the model, so it has to outlive the pages.
 */
#include "focus/FocusSetupSteps.h"

#include "engine/ChallengeStore.h"
#include "focus/FocusScreens.h"
#include "focus/FocusTimerModel.h"
#include "focus/FocusWidgets.h"
#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SetupControls.h"
#include "kit/TextTime.h"
#include "platform/Symbols.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>

using FocusWidgets::text;
using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

QColor cream(double opacity) {
    return Color::withOpacity(Color::devaCream(), opacity);
}

QLabel* question(const QString& value, QWidget* parent) {
    return text(value, textFont(28, QFont::Bold, Design::serif), Qt::white, true, parent);
}

QLabel* lead(const QString& value, QWidget* parent) {
    QLabel* l = text(value, textFont(13), cream(0.85), true, parent);
    // Adds 8 below the text on top of the column's own spacing, setting the lead apart from the
    // cards.
    l->setContentsMargins(0, 0, 0, 8);
    return l;
}

} // namespace

// The first-run questions.

FocusRoleStep::FocusRoleStep(FocusTimerModel* model, QWidget* parent)
    : QWidget(parent) {
    QBoxLayout* col = FocusWidgets::column(this, 10);
    col->addWidget(question(QStringLiteral("Kim jesteś w pracy?"), this));
    col->addWidget(lead(QStringLiteral("Dopasuję do tego wyzwania."), this));
    // Read once, while the page is built: this constructor connects to no model signal that would
    // move the selection later.
    const QString chosen = model->store().profile().role;
    for (const RoleOption& role : roleOptions()) {
        // The callback outlives the loop, so it captures this copy of the id and not the loop's
        // reference.
        const QString id = role.id;
        auto* card = new WaveCard(
            role.symbol, role.label, FocusScreens::roleSubtitle(role), chosen == id,
            [model, id] { model->chooseRole(id); }, this);
        card->setObjectName(QStringLiteral("role-") + id);
        m_cards.append(card);
        col->addWidget(card);
    }
    col->addStretch(1);
}

FocusStyleStep::FocusStyleStep(FocusTimerModel* model, QWidget* parent)
    : QWidget(parent) {
    QBoxLayout* col = FocusWidgets::column(this, 12);
    auto* backBox = new QWidget(this);
    QBoxLayout* back = FocusWidgets::row(backBox, 0);
    back->setContentsMargins(0, 0, 0, 4);
    m_back = new BackButton([model] { model->setStep(FocusTimerModel::Step::role); }, backBox);
    back->addWidget(m_back);
    back->addStretch(1);
    col->addWidget(backBox);
    col->addWidget(question(QStringLiteral("Czy lubisz rywalizację?"), this));
    col->addWidget(
        lead(QStringLiteral("Jedni najlepiej pracują, gdy się ścigają, inni — gdy działają razem."), this));
    // Empty until the question has been answered. An empty optional compares unequal to a string,
    // so neither card starts out selected then.
    const std::optional<QString> style = model->store().profile().style;
    m_yes = new WaveCard(
        QStringLiteral("trophy.fill"), QStringLiteral("Tak"),
        QStringLiteral("Lubię się ścigać — choćby z własnym rekordem"),
        style == QStringLiteral("competition"), [model] { model->chooseStyle(true); }, this);
    m_yes->setObjectName(QStringLiteral("styleYes"));
    m_no = new WaveCard(
        QStringLiteral("person.2.fill"), QStringLiteral("Nie"),
        QStringLiteral("Wolę współpracę i wspólny cel"), style == QStringLiteral("collaboration"),
        [model] { model->chooseStyle(false); }, this);
    m_no->setObjectName(QStringLiteral("styleNo"));
    col->addWidget(m_yes);
    col->addWidget(m_no);
    col->addStretch(1);
}

// A task of the list.

namespace {

constexpr qreal rowPadH = 12;
constexpr qreal rowPadV = 8;
constexpr qreal rowBadge = 30;

// The row's fonts come from these functions so that the constructor measures with the same fonts
// that paintEvent() draws with; a size changed here alters the height as well.
QFont rowName() {
    return textFont(14, QFont::DemiBold);
}
QFont rowSub() {
    return textFont(11);
}
QFont rowBest() {
    return textFont(13, QFont::Bold, Design::monoDigits);
}

} // namespace

SegmentRow::SegmentRow(const TaskSegment& segment, bool selected, std::function<void()> action,
                       QWidget* parent)
    : PlainButton(std::move(action), parent)
    , m_segment(segment)
    , m_selected(selected) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QFontMetricsF name(rowName());
    const QFontMetricsF sub(rowSub());
    // The taller of the badge and the two text lines decides, and the result is rounded up so that
    // nothing is cut. Lines of 17 and 14 make 32 with the gap of 1, so the row is 48 high; with
    // smaller text the badge keeps it at 46.
    setFixedHeight(int(std::ceil(2 * rowPadV + std::max(rowBadge, name.height() + 1 + sub.height()))));
    setToolTip(QString());
}

// refresh() calls this for each row on every change of the task, so the early return spares a
// repaint of the rows whose state stays the same.
void SegmentRow::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QString SegmentRow::racesText() const {
    return FocusScreens::attempts(m_segment.raceCount()) + QStringLiteral(" na czas");
}

// Empty when the task has no best time; paintEvent() then leaves out the trophy too and gives the
// space to the name.
QString SegmentRow::bestText() const {
    const auto best = m_segment.best();
    return best ? clockText(*best) : QString();
}

void SegmentRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The half-pixel inset puts the 1-wide outline on pixel centres and keeps it inside the
    // widget, where its outer half would otherwise be clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = WaveStyle::continuousRect(r, 12);
    p.fillPath(shape, Color::white(m_selected ? 0.24 : 0.12));
    p.setPen(QPen(cream(m_selected ? 0.6 : 0.2), 1));
    p.drawPath(shape);

    qreal x = rowPadH;
    const qreal cy = height() / 2.0;
    // Without this the badge would get the outline pen of the card.
    p.setPen(Qt::NoPen);
    p.setBrush(cream(0.9));
    p.drawEllipse(QRectF(x, cy - rowBadge / 2, rowBadge, rowBadge));
    Symbols::draw(p, QRectF(x, cy - rowBadge / 2, rowBadge, rowBadge), QStringLiteral("flag.checkered"),
                  Color::oceanInk(), 12 * 1.25);
    x += rowBadge + 10;

    // x moves in from the left and right from the other side; the name and the count get what
    // remains between them. In a row 300 wide, x is 52 after the badge. A best time 30 wide moves
    // right from 288 to 227.4, which leaves 175.4 for the text.
    qreal right = width() - rowPadH;
    const QString best = bestText();
    if (!best.isEmpty()) {
        const QFontMetricsF fm(rowBest());
        const qreal w = fm.horizontalAdvance(best);
        p.setFont(rowBest());
        p.setPen(Color::hex(0xFFE3B0));
        p.drawText(QRectF(right - w - 1, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignRight, best);
        const qreal glyph = 13 * 1.2;
        Symbols::draw(p, QRectF(right - w - 5 - glyph, cy - glyph / 2, glyph, glyph),
                      QStringLiteral("trophy.fill"), Color::hex(0xFFE3B0), glyph);
        right -= w + 5 + glyph + 10;
    }

    const QFontMetricsF name(rowName());
    const QFontMetricsF sub(rowSub());
    const qreal top = cy - (name.height() + 1 + sub.height()) / 2;
    // In a very narrow row right can fall below x; the text then gets no width instead of a
    // negative one.
    const qreal textW = std::max(0.0, right - x);
    p.setFont(rowName());
    p.setPen(Qt::white);
    p.drawText(QRectF(x, top, textW, name.height()), Qt::AlignLeft | Qt::AlignVCenter,
               name.elidedText(m_segment.name, Qt::ElideRight, textW));
    p.setFont(rowSub());
    p.setPen(cream(0.8));
    p.drawText(QRectF(x, top + name.height() + 1, textW, sub.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sub.elidedText(racesText(), Qt::ElideRight, textW));
}

// The setup.

FocusSetupStep::FocusSetupStep(FocusTimerModel* model, EffortStore* efforts, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_efforts(efforts) {
    QBoxLayout* col = FocusWidgets::column(this, 12);
    col->addWidget(
        text(QStringLiteral("Co robisz?"), textFont(30, QFont::Bold, Design::serif), Qt::white, true, this));

    auto* kinds = new QWidget(this);
    QBoxLayout* kindRow = FocusWidgets::row(kinds, 6);
    // Chips are added in the order of allCases, and refresh() pairs them with the kinds by index,
    // so the two must stay in step. They are made unselected, since refresh() sets the selection.
    // The step chips below depend on stepChoices in the same way.
    for (TimerKind kind : TimerKinds::allCases) {
        auto* chip = new Chip(
            title(kind), false, [model, kind] { model->setKind(kind); }, kinds);
        chip->setObjectName(QStringLiteral("kind-") + rawValue(kind));
        m_kindChips.append(chip);
        kindRow->addWidget(chip);
    }
    kindRow->addStretch(1);
    col->addWidget(kinds);

    m_principle = text(QString(), textFont(13), cream(0.9), true, this);
    m_principle->setObjectName(QStringLiteral("principle"));
    col->addWidget(m_principle);

    m_stepRow = new QWidget(this);
    QBoxLayout* steps = FocusWidgets::row(m_stepRow, 6);
    steps->addWidget(text(QStringLiteral("KROK"), textFont(10, QFont::Bold, Design::sans, 0.8), cream(0.8),
                          false, m_stepRow));
    for (int minutes : stepChoices) {
        auto* chip = new Chip(
            QString::number(minutes) + QStringLiteral(" min"), false,
            [model, minutes] { model->setStepMinutes(minutes); }, m_stepRow);
        m_stepChips.append(chip);
        steps->addWidget(chip);
    }
    steps->addStretch(1);
    col->addWidget(m_stepRow);

    auto* fieldBox = new QWidget(this);
    fieldBox->setObjectName(QStringLiteral("taskBox"));
    fieldBox->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the sheet to the box itself; a bare background rule would pass down
    // to the field inside.
    fieldBox->setStyleSheet(
        QStringLiteral("#taskBox { background: rgba(255, 255, 255, 0.94); border-radius: 10px; }"));
    QBoxLayout* fieldLayout = FocusWidgets::column(fieldBox, 0);
    fieldLayout->setContentsMargins(11, 11, 11, 11);
    m_field = new QLineEdit(fieldBox);
    m_field->setObjectName(QStringLiteral("task"));
    m_field->setFrame(false);
    m_field->setFont(textFont(15));
    m_field->setPlaceholderText(QStringLiteral("Np. mail do inwestora, przegląd pipeline’u…"));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #173F66; }"));
    m_field->setText(model->task());
    // textEdited fires for the user's typing only, not for setText(), so the text that refresh()
    // writes into the field does not come back to the model as an edit.
    connect(m_field, &QLineEdit::textEdited, this, [model](const QString& typed) { model->setTask(typed); });
    connect(m_field, &QLineEdit::returnPressed, this, [model] { model->start(); });
    fieldLayout->addWidget(m_field);
    col->addWidget(fieldBox);

    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("recordBanner"));
    QBoxLayout* banner = FocusWidgets::row(m_banner, 8);
    const QFont bannerFont = textFont(13, QFont::DemiBold);
    m_bannerSymbol = WaveStyle::label(QString(), Symbols::font(13 * 1.2), Color::hex(0xFFD27A), m_banner);
    m_bannerText = text(QString(), bannerFont, Qt::white, false, m_banner);
    m_bannerLimit = text(QString(), bannerFont, cream(0.8), false, m_banner);
    banner->addWidget(m_bannerSymbol);
    banner->addWidget(m_bannerText);
    banner->addWidget(m_bannerLimit);
    banner->addStretch(1);
    col->addWidget(m_banner);

    m_listBox = new QWidget(this);
    m_listBox->setObjectName(QStringLiteral("taskList"));
    // Keeps the box at the height its content asks for, so spare room goes to the spacer above
    // Start and not into the list.
    m_listBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QBoxLayout* list = FocusWidgets::column(m_listBox, 0);
    QLabel* heading = FocusWidgets::heading(QStringLiteral("TWOJE ZADANIA"), 0.8, m_listBox);
    heading->setContentsMargins(0, 4, 0, 12);
    list->addWidget(heading);
    m_scroll = new QScrollArea(m_listBox);
    FocusWidgets::styleScrollBar(m_scroll);
    // Lets the content follow the width of the viewport, so the rows stretch across it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->addWidget(m_scroll);
    col->addWidget(m_listBox);

    col->addItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* startRow = new QWidget(this);
    QBoxLayout* start = FocusWidgets::row(startRow, 0);
    PillButton::Look look =
        PillButton::capsuleLook(textFont(17, QFont::DemiBold), Color::oceanInk(), Color::devaCream(), 30, 13);
    look.symbol = QStringLiteral("play.fill");
    m_start = new PillButton(QStringLiteral("Start"), look, startRow);
    m_start->setObjectName(QStringLiteral("start"));
    m_start->setAction([model] { model->start(); });
    start->addStretch(1);
    start->addWidget(m_start);
    start->addStretch(1);
    col->addWidget(startRow);

    // Connected last, because refresh() touches nearly all the widgets made above. The
    // rebuildList() call at the end does the first fill, as it finishes with refresh().
    connect(model, &FocusTimerModel::taskChanged, this, &FocusSetupStep::refresh);
    connect(model, &FocusTimerModel::kindChanged, this, &FocusSetupStep::refresh);
    connect(model, &FocusTimerModel::stepMinutesChanged, this, &FocusSetupStep::refresh);
    connect(model, &FocusTimerModel::limitMinutesChanged, this, &FocusSetupStep::refresh);
    connect(efforts, &EffortStore::segmentsChanged, this, &FocusSetupStep::rebuildList);
    rebuildList();
}

// Runs at construction and whenever the store's segments change. taskChanged leads to refresh()
// and not here, so that signal does not delete a row while its own click is still being handled.
void FocusSetupStep::rebuildList() {
    // The rows are children of m_listContent and go with it, so the list of pointers is emptied
    // first and none is left dangling.
    m_rows.clear();
    delete m_listContent;
    m_listContent = new QWidget;
    QBoxLayout* rows = FocusWidgets::column(m_listContent, 8);
    const QVector<TaskSegment> recent = m_efforts->recent();
    for (qsizetype i = 0; i < recent.size() && i < listedTasks; ++i) {
        // The callback needs its own copy of the name, as recent is gone when this method returns.
        const QString name = recent.at(i).name;
        auto* row = new SegmentRow(
            recent.at(i), false, [this, name] { m_model->setTask(name); }, m_listContent);
        m_rows.append(row);
        rows->addWidget(row);
    }
    // The scroll area takes ownership here. The layout is already in place at this point, which
    // QScrollArea requires for the content to show.
    m_scroll->setWidget(m_listContent);
    // The scroll view paints its content's background unless told not to.
    m_listContent->setAutoFillBackground(false);
    // As tall as its rows, but never above 250 points: then it scrolls.
    const int contentHeight = m_listContent->sizeHint().height();
    m_scroll->setFixedHeight(std::min(250, contentHeight));
    m_listBox->setVisible(!recent.isEmpty());
    // The new rows are all unselected; this marks the one that matches the current task again.
    refresh();
}

// Reads everything from the model and writes nothing back, so it can run after any change and any
// number of times. It expects the widgets and m_rows to be in place.
void FocusSetupStep::refresh() {
    const TimerKind kind = m_model->kind();
    for (qsizetype i = 0; i < m_kindChips.size(); ++i)
        m_kindChips.at(i)->setSelected(TimerKinds::allCases.at(size_t(i)) == kind);
    m_principle->setText(::principle(kind));
    m_stepRow->setVisible(kind == TimerKind::steps);
    for (qsizetype i = 0; i < m_stepChips.size(); ++i)
        m_stepChips.at(i)->setSelected(stepChoices[i] == m_model->stepMinutes());
    // Calling setText() moves the cursor to the end and clears the undo history. While the user
    // types, the texts already match and the field is left alone; a tap on a row makes them
    // differ.
    if (m_field->text() != m_model->task())
        m_field->setText(m_model->task());

    const auto banner = FocusScreens::recordBanner(*m_model);
    m_banner->setVisible(bool(banner));
    if (banner) {
        m_bannerSymbol->setText(Symbols::glyph(banner->symbol));
        m_bannerText->setText(banner->text);
        // The limit has a visibility of its own, because a banner can show without one; once
        // hidden, the label takes no room in the row.
        m_bannerLimit->setVisible(bool(banner->limit));
        m_bannerLimit->setText(banner->limit.value_or(QString()));
    }

    // Both sides go through key(), so a typed name selects a row when the keys agree, even if the
    // spelling differs.
    const QString typed = EffortStore::key(m_model->task());
    for (SegmentRow* row : std::as_const(m_rows))
        row->setSelected(EffortStore::key(row->segment().name) == typed);
    WaveStyle::setEnabledLook(m_start, m_model->canStart());
}
