/*
 * Shows an attempt while it runs: the task, a gauge with the clock, and the buttons that end it.
 * GaugeGroup keeps no time of its own; on each paint it asks FocusScreens for a frame at the
 * model's present moment and draws ring and text from it. FocusRunningStep picks its layout from
 * the timer kind once, in the constructor, and afterwards follows the model's signals for the task
 * name and the steps done. The buttons call straight into the model, and nothing here saves a
 * time.
 */
#include "focus/FocusRunningStep.h"

#include "engine/ChatWidgets.h"
#include "focus/FocusTimerModel.h"
#include "focus/FocusWidgets.h"
#include "focus/WaterRing.h"
#include "kit/FrameTicker.h"
#include "kit/Palette.h"
#include "platform/Clock.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

using FocusWidgets::text;
using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

QColor cream(double opacity) {
    return Color::withOpacity(Color::devaCream(), opacity);
}

struct Line {
    QString text;
    QFont font;
    QColor color;
};

// A capsule of the running screens.
PillButton* capsule(const QString& title, const QString& symbol, const QFont& font, const QColor& textColor,
                    const QColor& fill, const QColor& stroke, qreal padH, qreal padV,
                    std::function<void()> action, QWidget* parent) {
    PillButton::Look look = PillButton::capsuleLook(font, textColor, fill, padH, padV);
    look.symbol = symbol;
    look.stroke = stroke;
    auto* b = new PillButton(title, look, parent);
    b->setAction(std::move(action));
    return b;
}

// Equal stretches on both sides keep the items centred. The items come in without a parent, and
// setParent hands them to the row, which then deletes them.
QWidget* centredRow(QWidget* parent, int spacing, const QList<QWidget*>& items) {
    auto* w = new QWidget(parent);
    QBoxLayout* row = FocusWidgets::row(w, spacing);
    row->addStretch(1);
    for (QWidget* item : items) {
        item->setParent(w);
        row->addWidget(item, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return w;
}

} // namespace

// The gauge group.

GaugeGroup::GaugeGroup(FocusTimerModel* model, int side, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_side(side)
    , m_ticker(new FrameTicker(this, 1.0 / 30)) {
    setFixedHeight(side);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A late or skipped paint loses only that picture: the next frame is computed from the clock, not
// counted up from the one before.
FocusScreens::RunningFrame GaugeGroup::currentFrame() const {
    return FocusScreens::frame(*m_model, m_model->clock().now());
}

void GaugeGroup::paint(QPainter& p, const QRectF& area, TimerKind kind, int side,
                       const FocusScreens::RunningFrame& f) {
    // Centred in the area: 400 by 250 with a side of 250 puts the corner at 75, 0.
    const QRectF square(area.center().x() - side / 2.0, area.center().y() - side / 2.0, side, side);
    // The ring is given only a size, hence the shift to its corner. It must be undone before the
    // text, because the lines are placed in the area's own coordinates.
    p.save();
    p.translate(square.topLeft());
    WaterRing::paint(p, square.size(), f.fraction, f.t);
    p.restore();

    QList<Line> lines;
    lines.append(
        {f.clock, textFont(kind == TimerKind::steps ? 46 : 50, QFont::Bold, Design::monoDigits), Qt::white});
    // For a race the record line decides the caption's font: with one, the caption gets the
    // heavier font with monoDigits; without one, the smaller plain font.
    if (kind == TimerKind::race && f.recordLine.isEmpty())
        lines.append({f.caption, textFont(12), f.captionColor});
    else if (kind == TimerKind::race)
        lines.append({f.caption, textFont(13, QFont::DemiBold, Design::monoDigits), f.captionColor});
    else
        lines.append(
            {f.caption, textFont(kind == TimerKind::steps ? 12 : 13, QFont::DemiBold), f.captionColor});
    if (!f.recordLine.isEmpty())
        lines.append({f.recordLine, textFont(11), cream(0.85)});

    // Gaps of 4 lie between the lines, one fewer than there are lines. Heights of 60, 16 and 14
    // make 98 in all, so the first line starts 49 above the middle of the ring.
    qreal total = 4.0 * (lines.size() - 1);
    for (const Line& l : lines)
        total += QFontMetricsF(l.font).height();
    qreal y = square.center().y() - total / 2;
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const Line& l : lines) {
        const qreal h = QFontMetricsF(l.font).height();
        p.setFont(l.font);
        p.setPen(l.color);
        // Spans the width of the area, not of the square, so a caption wider than the ring still
        // fits when the area allows.
        p.drawText(QRectF(area.left(), y, area.width(), h), Qt::AlignHCenter | Qt::AlignVCenter, l.text);
        y += h + 4;
    }
}

void GaugeGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, rect(), m_model->kind(), m_side, currentFrame());
}

// The running step.

FocusRunningStep::FocusRunningStep(FocusTimerModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    const TimerKind kind = model->kind();
    QBoxLayout* col = FocusWidgets::column(this, kind == TimerKind::steps ? 14 : 16);
    m_task = text(model->task(), textFont(21, QFont::Bold, Design::serif), Qt::white, true, this);
    m_task->setObjectName(QStringLiteral("runningTask"));
    m_task->setAlignment(Qt::AlignHCenter);
    col->addWidget(m_task);
    connect(model, &FocusTimerModel::taskChanged, this, [this] { m_task->setText(m_model->task()); });

    switch (kind) {
    case TimerKind::race: {
        m_gauge = new GaugeGroup(model, 250, this);
        col->addWidget(m_gauge);
        QLabel* hint = text(QStringLiteral("Jedna rzecz, pełne skupienie. Stop, gdy skończysz."),
                            textFont(13), cream(0.9), true, this);
        hint->setAlignment(Qt::AlignHCenter);
        col->addWidget(hint);
        // Made without a parent, as centredRow adopts both buttons below.
        PillButton* cancel = capsule(
            QStringLiteral("Anuluj"), QString(), textFont(14, QFont::DemiBold), Color::devaCream(),
            Color::clear(), cream(0.7), 18, 11, [model] { model->cancel(); }, nullptr);
        cancel->setObjectName(QStringLiteral("cancel"));
        cancel->setToolTip(QStringLiteral("Odrzuć tę próbę (nie zapisuje czasu)"));
        PillButton* stop = capsule(
            QStringLiteral("Stop"), QStringLiteral("stop.fill"), textFont(17, QFont::DemiBold),
            Color::oceanInk(), Color::devaCream(), QColor(), 30, 12, [model] { model->stop(); }, nullptr);
        stop->setObjectName(QStringLiteral("stop"));
        col->addWidget(centredRow(this, 12, {cancel, stop}));
        break;
    }
    case TimerKind::zone: {
        m_gauge = new GaugeGroup(model, 250, this);
        col->addWidget(m_gauge);
        QLabel* hint = text(
            QStringLiteral("Bez presji. Sprawy pilne zapisz na później. Zatrzymaj, gdy poczujesz koniec."),
            textFont(13), cream(0.9), true, this);
        hint->setAlignment(Qt::AlignHCenter);
        col->addWidget(hint);
        col->addWidget(runningButtons(QStringLiteral("Zakończ")));
        break;
    }
    case TimerKind::steps: {
        m_stepLabel = text(QString(), textFont(14, QFont::Bold), Color::devaCream(), false, this);
        m_stepLabel->setObjectName(QStringLiteral("stepNumber"));
        m_stepLabel->setAlignment(Qt::AlignHCenter);
        col->addWidget(m_stepLabel);
        m_gauge = new GaugeGroup(model, 230, this);
        col->addWidget(m_gauge);
        m_dotRow = new QWidget(this);
        QBoxLayout* dots = FocusWidgets::row(m_dotRow, 6);
        // Two stretches with nothing between them yet; refreshSteps inserts the dots there, from
        // index 1.
        dots->addStretch(1);
        dots->addStretch(1);
        col->addWidget(m_dotRow);
        PillButton* restart = capsule(
            QStringLiteral("Nowy odcinek"), QString(), textFont(13, QFont::DemiBold), Color::devaCream(),
            Color::clear(), cream(0.7), 14, 10, [model] { model->restartStep(); }, nullptr);
        restart->setObjectName(QStringLiteral("restartStep"));
        restart->setToolTip(QStringLiteral("Zacznij odcinek od nowa z mniejszym krokiem"));
        PillButton* done = capsule(
            QStringLiteral("Krok zrobiony"), QStringLiteral("checkmark"), textFont(15, QFont::DemiBold),
            Color::oceanInk(), Color::devaCream(), QColor(), 20, 11, [model] { model->completeStep(); },
            nullptr);
        done->setObjectName(QStringLiteral("completeStep"));
        col->addWidget(centredRow(this, 10, {restart, done}));
        col->addWidget(runningButtons(QStringLiteral("Koniec")));
        // Connected and then called once by hand, since the number and the dots are empty until
        // the first call.
        connect(model, &FocusTimerModel::stepsDoneChanged, this, &FocusRunningStep::refreshSteps);
        refreshSteps();
        break;
    }
    }
    col->addStretch(1);
}

// Shared by zone and steps, which differ in the stop title; a race builds its own, larger pair.
// The lambdas copy the model pointer rather than capture this.
QWidget* FocusRunningStep::runningButtons(const QString& stopTitle) {
    PillButton* cancel = capsule(
        QStringLiteral("Anuluj"), QString(), textFont(13, QFont::DemiBold), Color::devaCream(),
        Color::clear(), cream(0.6), 16, 9, [m = m_model] { m->cancel(); }, nullptr);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setToolTip(QStringLiteral("Odrzuć tę sesję (nie zapisuje czasu)"));
    PillButton* stop = capsule(
        stopTitle, QStringLiteral("stop.fill"), textFont(14, QFont::DemiBold), Color::devaCream(),
        Color::white(0.18), QColor(), 16, 9, [m = m_model] { m->stop(); }, nullptr);
    stop->setObjectName(QStringLiteral("stop"));
    return centredRow(this, 12, {cancel, stop});
}

// The number names the step under way, the dots the steps behind it. With 3 done it reads 4 and
// shows three cream dots; with 0 done it reads 1 and shows a single faint dot, which keeps the row
// from being empty.
void FocusRunningStep::refreshSteps() {
    const int done = m_model->stepsDone();
    m_stepLabel->setText(QStringLiteral("Krok ") + QString::number(done + 1));
    // Deleting the dots also takes them out of the layout, which brings the stretches back to
    // indexes 0 and 1, where the inserts below expect them.
    qDeleteAll(m_dots);
    m_dots.clear();
    auto* dots = static_cast<QBoxLayout*>(m_dotRow->layout());
    for (int i = 0; i < std::max(done, 1); ++i) {
        auto* dot = new Dot(i < done ? Color::devaCream() : Color::white(0.2), 10, m_dotRow);
        m_dots.append(dot);
        dots->insertWidget(1 + i, dot);
        // A dot added to a row already on screen needs this to appear at once.
        dot->show();
    }
}
