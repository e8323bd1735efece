/*
 * Shows the meditation while it is prepared, running or paused. Two rhythms drive it:
 * BreathingBlock repaints on its own frame ticker and asks the model for the current moment, while
 * MeditationSessionView updates heading, clock, bar and buttons when the model emits changed().
 * The buttons only call the model, and the new phase comes back through that signal, so the view
 * keeps no phase of its own.
 */
#include "meditation/MeditationSessionView.h"

#include "companion/Aura.h"
#include "kit/AnimationTime.h"
#include "kit/FrameTicker.h"
#include "kit/GuardedNav.h"
#include "kit/MusicControls.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/TextTime.h"
#include "kit/WaveBlocks.h"
#include "meditation/MeditationLines.h"
#include "meditation/MeditationModel.h"
#include "meditation/MeditationWidgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

using Phase = MeditationModel::Phase;

QFont phaseFont() {
    return textFont(26, QFont::DemiBold, Design::serif);
}

QFont secondsFont() {
    return textFont(15, QFont::Bold, Design::monoDigits);
}

// Every display frame of the screen the block is on; 60 a second without one.
double frameInterval(const QWidget* widget) {
    const QScreen* screen = widget->screen();
    // A 120 Hz screen gives 1/120 s, about 8 ms. A reported rate of 1 or less is not usable as a
    // frame rate and falls back to 60, which also rules out a division by zero.
    const qreal rate = screen ? screen->refreshRate() : 60;
    return 1.0 / (rate > 1 ? rate : 60);
}

} // namespace

BreathingBlock::BreathingBlock(MeditationModel* model, bool reduceMotion, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_reduceMotion(reduceMotion) {
    // A shorter screen gets a smaller aura rather than a cut-off one.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    m_ticker = new FrameTicker(this, frameInterval(this));
}

QSize BreathingBlock::sizeHint() const {
    return {auraSide, auraSide + 2 * spacing + phaseHeight + secondsHeight};
}

// Only the aura gives way, down to 160; the two text lines and both gaps keep their full height.
// The Maximum policy lets the layout choose a height between this and sizeHint().
QSize BreathingBlock::minimumSizeHint() const {
    return {auraSide, 160 + 2 * spacing + phaseHeight + secondsHeight};
}

QRectF BreathingBlock::auraRect() const {
    // The aura gets the height left over by the texts and gaps. At the height of sizeHint() that
    // is exactly auraSide, and the clamp keeps a very low widget from producing a negative side.
    const qreal side = std::clamp<qreal>(height() - 2 * spacing - phaseHeight - secondsHeight, 0, auraSide);
    return {(width() - side) / 2, 0, side, side};
}

double BreathingBlock::radius(const QDateTime& at) const {
    const QRectF r = auraRect();
    // At scale 1 the radius is 0.3 of the side: a side of 200 gives 60, and a scale of 0.5 gives
    // 30. The rest of the square leaves room around the circle.
    return std::min(r.width(), r.height()) * 0.3 * m_model->auraScale(at);
}

double BreathingBlock::animationTime(const QDateTime& at) const {
    // Ten seconds of animation time move the drawing by 6. With reduced motion the time stands at
    // 0, but the radius still follows the breathing, so the guidance is not lost.
    return m_reduceMotion ? 0 : 0.6 * AnimationTime::at(at);
}

// Aura and breathing state are both taken at the given moment, so circle and text agree within a
// frame. The preparation countdown comes from prepLeft(), which takes no moment.
void BreathingBlock::paintFrame(QPainter& p, const QDateTime& at) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF aura = auraRect();
    drawAura(p, aura.center(), radius(at), animationTime(at), 1);

    const BreathPattern& pattern = m_model->breath();
    const auto lines = MeditationLines::breathing(m_model->phase(), m_model->prepLeft(), pattern,
                                                  pattern.state(m_model->elapsed(at)));
    // These steps add up to the height in sizeHint(): side, gap, phase line, gap, seconds line. A
    // change here must also be made in auraRect() and both size hints, or the last line gets cut
    // off.
    qreal y = aura.bottom() + spacing;
    p.setFont(phaseFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(0, y, width(), phaseHeight), Qt::AlignCenter, lines.phaseText);
    y += phaseHeight + spacing;
    if (lines.secondsShown) {
        p.setFont(secondsFont());
        p.setPen(Color::withOpacity(Color::devaCream(), 0.75));
        p.drawText(QRectF(0, y, width(), secondsHeight), Qt::AlignCenter, QString::number(lines.seconds));
    }
}

void BreathingBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The model's clock is asked directly, because its ticks are 0.2 s apart: at 60 frames a
    // second, 12 frames would otherwise show the same aura.
    paintFrame(p, m_model->currentTime());
}

// Heading and clock start with empty texts, and the closing refresh() fills them, so it has to
// come after all the widgets are made.
MeditationSessionView::MeditationSessionView(MeditationModel* model, std::function<void()> back,
                                             std::function<void()> close, bool reduceMotion, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(12);

    auto* middle = new QWidget;
    auto* middleRow = new QHBoxLayout(middle);
    middleRow->setContentsMargins(0, 0, 0, 0);
    middleRow->setSpacing(8);
    m_heading =
        new SymbolLabel(QStringLiteral("leaf.fill"), QString(), textFont(11, QFont::Bold, Design::sans, 1),
                        Color::withOpacity(Color::devaCream(), 0.85));
    middleRow->addWidget(m_heading, 0, Qt::AlignVCenter);
    middleRow->addStretch(1);
    middleRow->addWidget(new MusicControls(&m_model->music()), 0, Qt::AlignVCenter);
    middleRow->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    m_nav = new GuardedNav(std::move(back), std::move(close), middle);
    column->addWidget(m_nav);

    column->addStretch(1);
    m_breathing = new BreathingBlock(m_model, reduceMotion);
    column->addWidget(m_breathing, 0, Qt::AlignHCenter);

    // Clock and bar share one box, so hiding the clock takes both away with a single call.
    m_clockBox = new QWidget;
    auto* clockColumn = new QVBoxLayout(m_clockBox);
    clockColumn->setContentsMargins(0, 0, 0, 0);
    clockColumn->setSpacing(12);
    m_clock = WaveStyle::label(QString(), textFont(22, QFont::Bold, Design::monoDigits), Color::devaCream());
    m_clock->setAlignment(Qt::AlignHCenter);
    clockColumn->addWidget(m_clock, 0, Qt::AlignHCenter);
    m_bar = new GoalBar(0, 6);
    m_bar->setFixedWidth(260);
    clockColumn->addWidget(m_bar, 0, Qt::AlignHCenter);
    column->addWidget(m_clockBox, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 6);
    buttons->setSpacing(12);
    buttons->addStretch(1);
    PillButton::Look pauseLook =
        PillButton::capsuleLook(textFont(14, QFont::DemiBold), Color::devaCream(), Color::clear(), 18, 9);
    pauseLook.stroke = Color::withOpacity(Color::devaCream(), 0.7);
    m_pause = new PillButton(QStringLiteral("Pauza"), pauseLook);
    // Pausing and resuming are the same call; the model decides which by its phase.
    m_pause->setAction([this] { m_model->togglePause(); });
    PillButton::Look finishLook =
        PillButton::capsuleLook(textFont(14, QFont::DemiBold), Color::oceanInk(), Color::devaCream(), 20, 9);
    finishLook.symbol = QStringLiteral("checkmark");
    m_finish = new PillButton(QStringLiteral("Zakończ"), finishLook);
    m_finish->setAction([this] { m_model->finish(); });
    buttons->addWidget(m_pause);
    buttons->addWidget(m_finish);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(m_model, &MeditationModel::changed, this, &MeditationSessionView::refresh);
    refresh();
}

// Runs on every model change, ticks included, so about five times a second during a meditation.
// The back and close confirmations are renewed each time because they depend on the elapsed time.
void MeditationSessionView::refresh() {
    const MeditationModel& m = *m_model;
    m_heading->setText(MeditationLines::sessionHeading(m.soundName()));
    m_nav->setConfirmBack(MeditationLines::sessionBack(m.elapsed()));
    m_nav->setConfirmClose(MeditationLines::sessionClose(m.elapsed()));

    const bool prep = m.phase() == Phase::prep;
    m_clockBox->setVisible(!m.hideClock());
    m_clock->setText(clockText(m.remaining()));
    WaveStyle::setTextColor(m_clock, Color::withOpacity(Color::devaCream(), prep ? 0.5 : 0.85));
    m_bar->setProgress(m.progress());

    const bool paused = m.phase() == Phase::paused;
    PillButton::Look look = m_pause->look();
    const QString symbol = paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
    // The look is set again only when the symbol really changes, which spares the button that work
    // on each tick.
    if (look.symbol != symbol) {
        look.symbol = symbol;
        m_pause->setLook(look);
    }
    m_pause->setText(paused ? QStringLiteral("Wznów") : QStringLiteral("Pauza"));
    for (PillButton* b : {m_pause, m_finish}) {
        // During the preparation there is nothing to pause or finish yet, so both buttons are off
        // and faded; the navigation row remains the way out.
        b->setEnabled(!prep);
        WaveStyle::setOpacity(b, prep ? 0.4 : 1);
    }
}
