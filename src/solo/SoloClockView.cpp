/*
 * Draws the small floating clock of a running solo task and passes its controls on to the model.
 * The model holds the task's state: refresh turns one reading of it into a Face and hands that to
 * the countdown, the first button and the agent button, both when the model reports a change and
 * every half second. The wave runs apart from this, on a frame ticker that repaints only the area
 * the wave can change, so the widgets above it keep their pictures as images and put them back on
 * each frame. Leaving goes through ask and answer, and the owner's callback runs only once the
 * user confirms.
 */
#include "solo/SoloClockView.h"

#include "kit/FrameTicker.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/TextTime.h"
#include "kit/VectorLayer.h"
#include "kit/WaveDrawings.h"
#include "platform/ReduceMotion.h"
#include "platform/Symbols.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using WaveStyle::textFont;
using Phase = SoloTimerModel::Phase;

namespace {

// The wave's time under reduced motion, and also the time it starts from when it moves, so both
// begin with the same picture.
constexpr double stillTime = 3.2;
// The wave is drawn at half scale into a rectangle twice the view's less its margins.
constexpr double waveScale = 0.5;

// Works in the units that hold after painting is scaled by waveScale. For the 336 by 134 panel it
// gives 660 by 256 at (6, 6), which lands on 330 by 128 points with 3 points free on each side.
// paintWave and movingArea must both use it, or the repainted area would no longer match the wave.
QRectF waveTarget(const QSizeF& size) {
    return QRectF(6, 6, size.width() / waveScale - 12, size.height() / waveScale - 12);
}

QColor cream(double opacity) {
    return Color::withOpacity(Color::devaCream(), opacity);
}

// The button shows a symbol alone, so the title serves as both tooltip and accessible name. A
// prominent one swaps the colours: dark ink on cream instead of cream on faint white.
PillButton* control(const QString& symbol, const QString& title, bool prominent,
                    std::function<void()> action) {
    PillButton::Look look = PillButton::circleLook(symbol, 10.5);
    look.font = textFont(10.5, QFont::Bold);
    look.frame = QSizeF(25, 25);
    look.fill = prominent ? Color::devaCream() : Color::white(0.12);
    look.textColor = prominent ? Color::oceanInk() : Color::devaCream();
    auto* b = new PillButton(QString(), look);
    b->setToolTip(title);
    b->setAccessibleName(title);
    b->setAction(std::move(action));
    return b;
}

// Paints a widget's own picture from kept, drawn anew by draw when kept was
// made for another size or scale: the wave under the content repaints every
// frame, the content rarely. Drawn straight for the reference drawing and
// where the device would not take the kept pixels one for one.
void paintKept(QWidget* widget, QImage& kept, const std::function<void(QPainter&)>& draw) {
    // The device transform holds the screen's scale and the widget's offset inside its window. The
    // kept image lines up with device pixels only if the offset and the scaled size are whole: at
    // ratio 1.25 a width of 100 gives 125 pixels and can be kept, while 101 gives 126.25 and is
    // drawn straight.
    QPainter p(widget);
    const QTransform device = p.deviceTransform();
    const qreal ratio = device.m11();
    const QSize pixels = (QSizeF(widget->size()) * ratio).toSize();
    // Compares with a small tolerance, because a product such as width times ratio can miss a
    // whole number by a rounding error.
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-9; };
    if (VectorLayer::isBypassed() || device.type() > QTransform::TxScale || device.m22() != ratio ||
        !whole(device.dx()) || !whole(device.dy()) || !whole(widget->width() * ratio) ||
        !whole(widget->height() * ratio)) {
        draw(p);
        return;
    }
    // A null image has size 0 by 0, so a caller that resets its kept image to QImage() forces a
    // new drawing here. The inner painter ends with this block, before the image is drawn to the
    // widget.
    if (kept.size() != pixels || kept.devicePixelRatio() != ratio) {
        kept = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        kept.setDevicePixelRatio(ratio);
        kept.fill(Qt::transparent);
        QPainter kp(&kept);
        draw(kp);
    }
    p.drawImage(QPointF(0, 0), kept);
}

// Compares every field of Face. A field added to Face has to be added here too, or a change in it
// alone would leave the old picture on screen.
bool sameFace(const SoloClockView::Face& a, const SoloClockView::Face& b) {
    return a.name == b.name && a.label == b.label && a.symbol == b.symbol && a.clock == b.clock &&
           a.gold == b.gold && a.used == b.used && a.stateText == b.stateText;
}

} // namespace

// The name, the clock and the bar; its whole rectangle takes the drag.
class SoloCountdown : public QWidget {
public:
    explicit SoloCountdown(SoloClockView::Drag drag, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_drag(std::move(drag)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // Runs at least twice a second, so an equal face returns early and the kept picture stays. For
    // a changed face the kept image is dropped first, since its size and scale still match and
    // paintKept would otherwise show the old text.
    void setFace(const SoloClockView::Face& face) {
        if (sameFace(face, m_face))
            return;
        m_face = face;
        m_kept = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        paintKept(this, m_kept, [this](QPainter& p) { paintFace(p); });
    }

    void paintFace(QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const qreal w = width();
        // Name row, the clock below it and the 4-point bar, 4 points apart, centred vertically.
        const QFont labelFont = textFont(10, QFont::Bold, WaveStyle::Design::sans, 0.65);
        const QFontMetricsF lm(labelFont);
        // The fitting font is searched again only when the clock text or the width changes. The
        // starting width of -1 matches no real width, so the first paint does the search.
        if (m_fontFor != qMakePair(m_face.clock, w)) {
            m_fontFor = qMakePair(m_face.clock, w);
            // Shrinks to 70 % at most when the space is short.
            for (qreal s = 1.0; s > 0.7; s -= 0.05) {
                // Tries 42, 39.9, 37.8 and so on, in steps of 5 % of the full size, and stops at
                // the first that fits. If none fits, the last size tried stays in use.
                m_clockFont = textFont(42 * s, QFont::Bold, WaveStyle::Design::monoDigits);
                if (QFontMetricsF(m_clockFont).horizontalAdvance(m_face.clock) <= w)
                    break;
            }
        }
        const QFont& clockFont = m_clockFont;
        const QFontMetricsF cm(clockFont);
        // Label row, gap, clock row, gap and bar. The same sum is walked again by y below, so a
        // changed gap has to be changed in both places to keep the block centred.
        const qreal total = lm.height() + 4 + cm.height() + 4 + 4;
        qreal y = (height() - total) / 2;

        const QColor tint = cream(0.85);
        const qreal glyph = 10 * 1.2;
        Symbols::draw(p, QRectF(0, y + (lm.height() - glyph) / 2, glyph, glyph), m_face.symbol, tint, glyph);
        p.setFont(labelFont);
        p.setPen(tint);
        p.drawText(QRectF(glyph + 4, y, w - glyph - 4, lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   lm.elidedText(m_face.label, Qt::ElideRight, w - glyph - 4));
        y += lm.height() + 4;

        p.setFont(clockFont);
        p.setPen(m_face.gold ? Color::winGold() : QColor(Qt::white));
        p.drawText(QRectF(0, y, w, cm.height()), Qt::AlignLeft | Qt::AlignVCenter, m_face.clock);
        y += cm.height() + 4;

        const QRectF track(0, y, w, 4);
        p.fillPath(WaveStyle::capsule(track), Color::white(0.18));
        const double fraction = GoalBar::fillFraction(m_face.used);
        // Skips the fill at zero, so an unused bar shows the bare track and no capsule without
        // width is drawn.
        if (fraction > 0) {
            QRectF fill = track;
            fill.setWidth(track.width() * fraction);
            p.fillPath(WaveStyle::capsule(fill), GoalBar::fillColor(m_face.used));
        }
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        // Remembers where the press began; until the release a set m_press also marks that the
        // left button went down here.
        m_press = e->scenePosition();
        m_dragging = false;
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Moves that did not start with a left press on this widget are ignored.
        if (!m_press)
            return;
        const QPointF at = windowPoint(e);
        if (!m_dragging) {
            const QPointF d = e->scenePosition() - *m_press;
            // Movement under 3 points counts as a click that shook a little. Once the limit is
            // passed m_dragging stays set, so coming back near the start does not stop the drag.
            if (std::hypot(d.x(), d.y()) < 3)
                return;
            m_dragging = true;
        }
        if (m_drag)
            m_drag(at, false);
    }
    // Reports the end only if a drag had started, so a plain click sends the owner nothing. The
    // state is cleared either way, ready for the next press.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (m_dragging && m_drag)
            m_drag(windowPoint(e), true);
        m_press.reset();
        m_dragging = false;
    }

private:
    QPointF windowPoint(const QMouseEvent* e) const {
        // The mapping is done on a whole point and the lost fraction is added back. With x at
        // 10.75 and the widget 22 points from the window's left edge, 11 maps to 33 and the
        // remaining -0.25 gives 32.75.
        return mapTo(window(), e->position().toPoint()) + (e->position() - e->position().toPoint());
    }

    SoloClockView::Drag m_drag;
    SoloClockView::Face m_face;
    QImage m_kept;
    QFont m_clockFont;
    QPair<QString, qreal> m_fontFor{QString(), -1};
    std::optional<QPointF> m_press;
    bool m_dragging = false;
};

SoloAgentButton::SoloAgentButton(std::function<void()> action, QWidget* parent)
    : PlainButton(std::move(action), parent) {
    setFixedSize(132, 33);
}

void SoloAgentButton::setState(bool running, const QString& text) {
    // The view calls this on each refresh, so unchanged input must not throw away the kept
    // picture.
    if (running == m_running && text == m_text)
        return;
    m_running = running;
    m_text = text;
    // The tip names what a click will do, not the present state; the running time goes into the
    // accessible description.
    const QString tip =
        running ? QStringLiteral("Zatrzymaj stoper agenta") : QStringLiteral("Włącz stoper agenta");
    setToolTip(tip);
    setAccessibleName(tip);
    setAccessibleDescription(text);
    m_kept = QImage();
    update();
}

void SoloAgentButton::paintEvent(QPaintEvent*) {
    paintKept(this, m_kept, [this](QPainter& p) { paintFace(p); });
}

void SoloAgentButton::paintFace(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = QRectF(rect());
    p.fillPath(WaveStyle::capsule(r), m_running ? Color::hex(0xB9F3D0) : Color::white(0.14));
    p.setPen(QPen(cream(0.4), 1));
    // The outline is 1 point wide and centred on its path, so the path is moved in by half a point
    // to keep the whole line inside the button.
    p.drawPath(WaveStyle::capsule(r.adjusted(0.5, 0.5, -0.5, -0.5)));
    const QColor ink = m_running ? Color::oceanInk() : Color::devaCream();
    qreal x = 10;
    const qreal play = 10 * 1.2, chip = 12 * 1.2;
    Symbols::draw(p, QRectF(x, (r.height() - play) / 2, play, play),
                  m_running ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"), ink, play);
    x += play + 7;
    Symbols::draw(p, QRectF(x, (r.height() - chip) / 2, chip, chip), QStringLiteral("cpu"), ink, chip);
    x += chip + 7;
    // What is left for the text after both symbols and a 10-point right margin. At a width of 132,
    // x has reached 10 + 12 + 7 + 14.4 + 7 = 50.4, which leaves 71.6 points.
    const qreal room = r.width() - 10 - x;
    QFont font = textFont(13, QFont::DemiBold, WaveStyle::Design::monoDigits);
    // Shrinks the text in steps of 5 % until it fits the room, as the countdown does for its
    // clock.
    for (qreal s = 1.0; s > 0.7; s -= 0.05) {
        font = textFont(13 * s, QFont::DemiBold, WaveStyle::Design::monoDigits);
        if (QFontMetricsF(font).horizontalAdvance(m_text) <= room)
            break;
    }
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(x, 0, room, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

SoloClockView::Face SoloClockView::face(const SoloTimerModel& model, const QDateTime& at) {
    Face f;
    const double r = model.remaining(at);
    const double total = model.total();
    const Phase phase = model.phase();
    // Past the plan the clock counts up from the planned total: 1565 seconds worked on a plan of
    // 1500 shows 65 seconds with a plus sign. Before that the time left is rounded up, so 0.4
    // seconds left still shows as one second and zero appears only when nothing remains.
    f.clock = phase == Phase::overtime
                  ? QStringLiteral("+") + clockText(std::max(0.0, model.worked(at) - total))
                  : clockText(std::ceil(r));
    f.name = model.task().isEmpty() ? QStringLiteral("Własne zadanie") : model.task();
    f.label = f.name.toUpper();
    f.symbol = phase == Phase::timeUp ? QStringLiteral("bell.fill") : QStringLiteral("flag.checkered");
    f.gold = phase == Phase::timeUp || phase == Phase::overtime;
    // Share of the time left, held between 0 and 1. With 375 of 1500 seconds left it is 0.25, so
    // the bar shows 0.75 used. A total under one second is not divided by, which also covers a
    // total of zero.
    const double left = std::clamp(total >= 1 ? r / total : r, 0.0, 1.0);
    f.used = 1 - left;
    f.stateText = phase == Phase::overtime ? QStringLiteral("Czas ponad plan")
                  : phase == Phase::timeUp ? QStringLiteral("Czas minął")
                                           : QStringLiteral("Pozostały czas");
    return f;
}

// Time can be taken off only while the countdown runs or is paused; once it is up it can still be
// extended. In overtime and when done just the two ways of leaving remain. buildMenu recognises
// the items by these exact texts, so both places must change together.
QStringList SoloClockView::menuItems(Phase phase) {
    QStringList items;
    if (phase == Phase::running || phase == Phase::paused)
        items << QStringLiteral("Odejmij 5 minut");
    if (phase == Phase::running || phase == Phase::paused || phase == Phase::timeUp)
        items << QStringLiteral("Dodaj 5 minut");
    items << QString() << QStringLiteral("Wróć do ustawień…") << QStringLiteral("Anuluj zadanie…");
    return items;
}

void SoloClockView::paintWave(QPainter& painter, const QSizeF& size, double t) {
    painter.save();
    // All units after this are halved on the way to the view, which is why waveTarget returns a
    // rectangle of about twice the size. The save and restore around it keep the caller's painter
    // as it was.
    painter.scale(waveScale, waveScale);
    drawWaveMorph(painter, 1, t, waveTarget(size));
    painter.restore();
}

QRegion SoloClockView::movingArea(const QSize& size, qreal ratio) {
    // The area comes in the drawing's units, where a device pixel is
    // 1 / (scale · ratio) of them; each rectangle is widened to whole points.
    const QRegion drawn = WaveMorph::movingArea(1, 1, waveTarget(QSizeF(size)), 1.0 / (waveScale * ratio));
    QRegion area;
    // Brings each rectangle back to view points and rounds it outwards. One from 13 to 18 in
    // drawing units becomes 6.5 to 9 and then 6 to 9, so no edge pixel is left with an old frame.
    for (const QRect& r : drawn)
        area += QRectF(r.x() * waveScale, r.y() * waveScale, r.width() * waveScale, r.height() * waveScale)
                    .toAlignedRect();
    return area & QRect(QPoint(0, 0), size);
}

SoloClockView::SoloClockView(SoloTimerModel* model, Drag drag, std::function<void()> back,
                             std::function<void()> close, ReduceMotionSetting* motion, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_back(std::move(back))
    , m_close(std::move(close))
    , m_motion(motion ? motion : &ReduceMotionSetting::system()) {
    // Must come before the confirmation is laid out below, which takes its geometry from rect()
    // once and is not in the layout.
    setFixedSize(panelSize);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* row = new QHBoxLayout(this);
    // The content is the size less 10 each way; 17 points of inset at the sides.
    row->setContentsMargins(5 + 17, 5, 5 + 17, 5);
    row->setSpacing(16);
    m_countdown = new SoloCountdown(std::move(drag));
    m_countdown->setObjectName(QStringLiteral("countdown"));
    row->addWidget(m_countdown, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    right->addStretch(1);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addStretch(1);
    // One button serves pause, resume and going on past the plan. The phase is read at the click,
    // and refresh sets the symbol and title to match, so the two must agree on what each phase
    // means.
    m_first = control(QStringLiteral("pause.fill"), QStringLiteral("Pauza"), false, [this] {
        if (m_model->phase() == Phase::timeUp)
            m_model->continueOvertime();
        else
            m_model->togglePause();
    });
    m_first->setObjectName(QStringLiteral("first"));
    controls->addWidget(m_first);
    m_finish = control(QStringLiteral("checkmark"), QStringLiteral("Zadanie wykonane"), true,
                       [this] { m_model->done(); });
    m_finish->setObjectName(QStringLiteral("finish"));
    controls->addWidget(m_finish);
    PillButton::Look dots = PillButton::circleLook(QStringLiteral("ellipsis"), 12);
    dots.fill = Color::clear();
    dots.frame = QSizeF(22, 26);
    dots.textColor = Color::devaCream();
    m_menuButton = new PillButton(QString(), dots);
    m_menuButton->setObjectName(QStringLiteral("options"));
    m_menuButton->setAccessibleName(QStringLiteral("Opcje zadania"));
    m_menuButton->setToolTip(QStringLiteral("Zmiana czasu i anulowanie"));
    m_menuButton->setAction([this] {
        // A new menu is built for each opening, so its items suit the present phase. popup returns
        // at once, so the menu has to delete itself on closing; otherwise each opening would leave
        // one more child in the view.
        QMenu* menu = buildMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    });
    controls->addWidget(m_menuButton);
    right->addLayout(controls);
    m_agent = new SoloAgentButton([this] { m_model->toggleAgent(m_model->clock().now()); });
    m_agent->setObjectName(QStringLiteral("agent"));
    right->addWidget(m_agent, 0, Qt::AlignRight);
    right->addStretch(1);
    row->addLayout(right);

    // The inline confirmation covers the content while it asks.
    m_confirm = new QWidget(this);
    m_confirm->setObjectName(QStringLiteral("confirmation"));
    m_confirm->setGeometry(rect().adjusted(5, 5, -5, -5));
    m_confirm->setAttribute(Qt::WA_StyledBackground);
    // The selector is the object name set above, so the background stays on the cover and does not
    // pass down to its label and buttons.
    m_confirm->setStyleSheet(
        QStringLiteral("#confirmation { background: rgba(23, 63, 102, 0.92); border-radius: 18px; }"));
    auto* ask = new QVBoxLayout(m_confirm);
    ask->setContentsMargins(16, 12, 16, 12);
    ask->setSpacing(10);
    ask->addStretch(1);
    ask->addWidget(
        WaveStyle::label(QStringLiteral("Przerwać zadanie?"), textFont(15, QFont::Bold), Qt::white), 0,
        Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_leave = new PillButton(
        QStringLiteral("Przerwij bez zapisu"),
        PillButton::capsuleLook(textFont(12.5, QFont::DemiBold), Qt::white, Color::hex(0xD9534F), 12, 7));
    m_leave->setAction([this] { answer(true); });
    m_stay = new PillButton(QStringLiteral("Kontynuuj zadanie"),
                            PillButton::capsuleLook(textFont(12.5, QFont::DemiBold), Color::oceanInk(),
                                                    Color::devaCream(), 12, 7));
    m_stay->setAction([this] { answer(false); });
    buttons->addStretch(1);
    buttons->addWidget(m_leave);
    buttons->addWidget(m_stay);
    buttons->addStretch(1);
    ask->addLayout(buttons);
    ask->addStretch(1);
    m_confirm->hide();

    // The shadow, the water inside the rim and the content stand still
    // between frames; the content's widgets repaint themselves as they change.
    m_ticker = new FrameTicker(this, 1.0 / 30, [this] {
        const qreal ratio = devicePixelRatioF();
        // The moving area depends on just the size and the pixel ratio, so it is worked out again
        // only when one of them changes, for example when the panel goes to a screen with another
        // scale.
        if (m_movingFor != qMakePair(size(), ratio)) {
            m_movingFor = qMakePair(size(), ratio);
            m_moving = movingArea(size(), ratio);
        }
        update(m_moving);
    });
    connect(m_motion, &ReduceMotionSetting::changed, this, &SoloClockView::applyMotion);
    applyMotion();

    connect(m_model, &SoloTimerModel::changed, this, &SoloClockView::refresh);
    // Time passes without a change in the model, so the clock texts need this regular reading as
    // well. The refresh after it fills the widgets before the first paint.
    m_redraw = m_model->clock().every(0.5, [this] { refresh(); });
    refresh();
}

SoloClockView::~SoloClockView() = default;

QWidget* SoloClockView::countdown() const {
    return m_countdown;
}

bool SoloClockView::confirming() const {
    // Asks whether the cover itself was hidden. isVisible would also be false while the panel as a
    // whole is not on screen.
    return !m_confirm->isHidden();
}

bool SoloClockView::waveAnimating() const {
    return m_ticker->isRunning();
}

void SoloClockView::applyMotion() {
    // Pausing stops the frames, and the full update after it paints one more picture, the still
    // one or the current one, as waveTime now returns it.
    m_ticker->setPaused(m_motion && m_motion->reduceMotion());
    update();
}

double SoloClockView::waveTime() const {
    if (m_motion && m_motion->reduceMotion())
        return stillTime;
    // The wave's time comes from the task's start and not from a counter of frames. Ten seconds
    // after the start it is 13.2, also in a view opened just then, and after reduced motion is
    // switched off the wave goes on from where it would have been. A start later than now counts
    // as zero.
    const double since = m_model->startedAt().msecsTo(m_model->clock().now()) / 1000.0;
    return stillTime + std::max(0.0, since);
}

void SoloClockView::refresh() {
    // Both the countdown and the agent's time are read at this one moment, so they cannot disagree
    // within a refresh.
    const QDateTime at = m_model->clock().now();
    m_face = face(*m_model, at);
    m_countdown->setFace(m_face);
    m_countdown->setToolTip(m_model->task().isEmpty() ? QStringLiteral("Przeciągnij, aby przesunąć zegar")
                                                      : m_model->task());
    m_countdown->setAccessibleName(m_face.name + QStringLiteral(". ") + m_face.stateText);
    m_countdown->setAccessibleDescription(m_face.clock);

    const Phase phase = m_model->phase();
    const bool done = phase == Phase::done;
    // In overtime there is nothing to pause or continue, so the button goes; the stretch before
    // the controls takes up its room.
    m_first->setVisible(phase != Phase::overtime);
    PillButton::Look look = m_first->look();
    QString title;
    if (phase == Phase::running) {
        look.symbol = QStringLiteral("pause.fill");
        title = QStringLiteral("Pauza");
    } else if (phase == Phase::timeUp) {
        look.symbol = QStringLiteral("play.fill");
        title = QStringLiteral("Kontynuuj ponad plan");
    } else {
        look.symbol = QStringLiteral("play.fill");
        title = QStringLiteral("Wznów");
    }
    // The look is replaced only when the symbol differs, since this code runs every half second.
    // The initial symbol set in the constructor takes part in the same comparison.
    if (look.symbol != m_first->symbol())
        m_first->setLook(look);
    m_first->setToolTip(title);
    m_first->setAccessibleName(title);
    m_first->setEnabled(!done);
    m_finish->setEnabled(!done);
    m_agent->setEnabled(!done);
    m_agent->setState(m_model->agentRunning(),
                      QStringLiteral("Agent ") + clockText(m_model->agentSeconds(at)));
}

QMenu* SoloClockView::buildMenu() {
    auto* menu = new QMenu(this);
    // The last branch takes every text not matched before it, so a new item without a branch of
    // its own would ask to cancel the task.
    for (const QString& item : menuItems(m_model->phase())) {
        if (item.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item);
        if (item == QStringLiteral("Odejmij 5 minut"))
            connect(action, &QAction::triggered, this, [this] { m_model->add(-300); });
        else if (item == QStringLiteral("Dodaj 5 minut"))
            connect(action, &QAction::triggered, this, [this] { m_model->add(300); });
        else if (item == QStringLiteral("Wróć do ustawień…"))
            connect(action, &QAction::triggered, this, [this] { ask(CancelTarget::settings); });
        else
            connect(action, &QAction::triggered, this, [this] { ask(CancelTarget::close); });
    }
    return menu;
}

// Notes where to go and shows the question over the controls. Nothing leaves yet, and the task
// keeps running behind it.
void SoloClockView::ask(CancelTarget target) {
    m_cancelTarget = target;
    m_confirm->show();
    m_confirm->raise();
}

void SoloClockView::answer(bool leave) {
    // The question is hidden before any callback runs. The owner's callback comes last because it
    // may take this view away, so no member should be used after it.
    m_confirm->hide();
    if (!leave)
        return;
    if (m_cancelTarget == CancelTarget::close) {
        if (m_close)
            m_close();
    } else if (m_back) {
        m_back();
    }
}

void SoloClockView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = waveTime();
    // A soft shadow, 2 points down, under the wave; it never moves, so it is
    // drawn once.
    if (m_shadow.size() != size() * devicePixelRatioF()) {
        m_shadow = QImage(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        m_shadow.setDevicePixelRatio(devicePixelRatioF());
        m_shadow.fill(Qt::transparent);
        QPainter sp(&m_shadow);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.translate(0, 2);
        sp.setPen(Qt::NoPen);
        // Three stacked shapes give the soft edge: insets of 0, 1 and 2 points with radii 23, 22
        // and 21. Each has an opacity of 0.08, so where all three overlap it adds up to about
        // 0.22.
        for (int i = 3; i >= 1; --i) {
            sp.setBrush(Color::black(0.24 / 3));
            sp.drawPath(
                WaveStyle::continuousRect(QRectF(rect()).adjusted(3 - i, 3 - i, i - 3, i - 3), 20 + i));
        }
    }
    p.drawImage(QPointF(0, 0), m_shadow);
    paintWave(p, QSizeF(size()), t);
}
