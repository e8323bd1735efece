/*
 * Builds the small widgets that chat-like screens are assembled from: literal text labels, painted
 * shapes, a text field that grows with its content and a spinner. The painted pieces keep their
 * colours and sizes as members and draw from them in paintEvent, so a setter stores the value and
 * calls update(). In the text field, a change of document size or widget size leads to fitHeight,
 * which counts the visual lines and fixes the height. Clicks on links go through one process-wide
 * handler, which setLinkOpener swaps and openLink calls.
 */
#include "engine/ChatWidgets.h"

#include "engine/WrappedText.h"
#include "kit/WaveStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTimerEvent>
#include <cmath>

namespace ChatWidgets {

namespace {
// The handler sits in a function-local static, created on first use, and is returned by reference
// so that setLinkOpener can assign to it.
std::function<void(const QUrl&)>& opener() {
    static std::function<void(const QUrl&)> f = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return f;
}
} // namespace

QLabel* text(const QString& text, const QFont& font, const QColor& color, bool wrap, bool selectable,
             QWidget* parent) {
    if (wrap) {
        auto* w = new WrappedText(text, parent);
        w->setFont(font);
        WaveStyle::setTextColor(w, color);
        w->setSelectable(selectable);
        return w;
    }
    QLabel* l = WaveStyle::label(text, font, color, parent);
    // By default QLabel guesses the format and would render text that looks like rich text.
    l->setTextFormat(Qt::PlainText);
    if (selectable) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        l->setCursor(Qt::IBeamCursor);
    }
    return l;
}

void setLinkOpener(std::function<void(const QUrl&)> f) {
    // An empty function puts the browser handler back, so openLink still has something to call.
    opener() = f ? std::move(f) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void openLink(const QUrl& url) {
    opener()(url);
}

} // namespace ChatWidgets

RoundedBox::RoundedBox(qreal radius, const QColor& fill, const QColor& stroke, qreal strokeWidth,
                       QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_stroke(stroke)
    , m_strokeWidth(strokeWidth) {}

void RoundedBox::setStroke(const QColor& stroke) {
    m_stroke = stroke;
    update();
}

void RoundedBox::setCapsule(bool capsule) {
    m_capsule = capsule;
    update();
}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const auto shape = [this](const QRectF& box) {
        return m_capsule ? WaveStyle::capsule(box) : WaveStyle::continuousRect(box, m_radius);
    };
    if (m_fill.alpha() > 0)
        p.fillPath(shape(r), m_fill);
    if (m_stroke.isValid() && m_stroke.alpha() > 0) {
        // A pen is centred on its path, so the outline is drawn half its width further in. With a
        // width of 2 on a 100 by 40 box the path is 98 by 38, and the outer edge of the line meets
        // the widget's edge instead of being clipped.
        const qreal half = m_strokeWidth / 2;
        p.setPen(QPen(m_stroke, m_strokeWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape(r.adjusted(half, half, -half, -half)));
    }
}

AccentBar::AccentBar(const QColor& color, qreal width, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_radius(radius) {
    // Widget widths are whole pixels; rounding turns 2.6 into 3, where a plain cast would give 2.
    setFixedWidth(int(std::lround(width)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void AccentBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(WaveStyle::continuousRect(QRectF(rect()), m_radius), m_color);
}

LinkText::LinkText(const QString& text, const QUrl& url, const QFont& font, QWidget* parent)
    : WrappedText(text, parent)
    , m_url(url) {
    setFont(font);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WaveStyle::setTextColor(this, palette().color(QPalette::Link));
    setCursor(Qt::PointingHandCursor);
    setToolTip(url.toString());
}

// The link opens when the left button is released inside the label, so dragging off it first
// cancels the click.
void LinkText::mouseReleaseEvent(QMouseEvent* event) {
    WrappedText::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ChatWidgets::openLink(m_url);
}

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, bool submitOnReturn, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_minLines(minLines)
    , m_maxLines(maxLines)
    , m_submitOnReturn(submitOnReturn) {
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    document()->setDocumentMargin(0);
    // The layout reports a new size when text is typed, removed or wrapped differently, and the
    // height follows from there.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    fitHeight();
}

void GrowingTextEdit::setTextIfChanged(const QString& text) {
    // setPlainText would reset the cursor and the undo history even for identical text.
    if (toPlainText() == text)
        return;
    setPlainText(text);
    // A question put back after a failure is ready to be finished or sent.
    moveCursor(QTextCursor::End);
}

// Counts lines after wrapping, not paragraphs. A block that has not been laid out yet counts as
// one: blocks with 2, 0 and 1 laid-out lines give 4.
int GrowingTextEdit::lineCount() const {
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    return std::max(lines, 1);
}

// Adds 2 spare pixels to the text and margins: 3 lines with a spacing of 17 and no margins give
// 53.
int GrowingTextEdit::heightForLines(int lines) const {
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    return lines * fm.lineSpacing() + m.top() + m.bottom() + 2;
}

void GrowingTextEdit::fitHeight() {
    const int lines = std::clamp(lineCount(), m_minLines, m_maxLines);
    const int h = heightForLines(lines);
    // resizeEvent calls this method again, so setting the height just when it differs lets that
    // cycle end.
    if (height() != h)
        setFixedHeight(h);
}

QSize GrowingTextEdit::sizeHint() const {
    return {200, heightForLines(std::clamp(lineCount(), m_minLines, m_maxLines))};
}

QSize GrowingTextEdit::minimumSizeHint() const {
    return {60, heightForLines(m_minLines)};
}

void GrowingTextEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Covers Return and the keypad's Enter. The base class does not see the key here, so no line
    // break is inserted before submitted() is handled.
    if (m_submitOnReturn && enter && !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrowingTextEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    emit focusChanged(true);
}

void GrowingTextEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    emit focusChanged(false);
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width can wrap the text into a different number of lines.
    fitHeight();
}

ActivitySpinner::ActivitySpinner(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setFixedSize(16, 16);
}

void ActivitySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    constexpr int spokes = 8;
    for (int i = 0; i < spokes; ++i) {
        // Adding spokes keeps the remainder from going negative. At step 2, spoke 2 has age 0 and
        // full opacity, while spoke 1 has age (1 - 2 + 8) % 8 = 7 and an opacity of about 0.26.
        const int age = (i - m_step + spokes) % spokes;
        QColor col = m_color;
        col.setAlphaF(float(1.0 - age / double(spokes) * 0.85));
        const double a = 2 * M_PI * i / spokes;
        // Angle 0 points up and the spokes run clockwise, since y grows downwards: spoke 2 of 8
        // has the direction (1, 0), to the right.
        const QPointF dir(std::sin(a), -std::cos(a));
        p.setPen(QPen(col, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + dir * 3.5, c + dir * 7);
    }
}

void ActivitySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A timer id of 0 means no timer is running; the check keeps a repeated show event from
    // starting a second one.
    if (!m_timer)
        m_timer = startTimer(90);
}

void ActivitySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void ActivitySpinner::timerEvent(QTimerEvent*) {
    // The 8 must stay equal to spokes in paintEvent, or the bright spoke would skip or repeat
    // positions.
    m_step = (m_step + 1) % 8;
    update();
}

FitLabel::FitLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : WrappedText(text, parent) {
    setFont(font);
    WaveStyle::setTextColor(this, color);
}

QSize FitLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    // The height is asked for this same width, spare pixels included, so both halves of the hint
    // describe one layout.
    const int w = naturalWidth() + m.left() + m.right() + 2;
    return {w, heightForWidth(w)};
}

Dot::Dot(const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setFixedSize(size, size);
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()));
}
