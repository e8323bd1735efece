/*
 * Supplies the fixed list of conditions and paints each as a tile, and builds the card that quotes
 * one story. The texts and tints come from static lists; a tile copies its condition and its
 * ticked state when it is made and paints from these alone. Clicks leave through the callbacks
 * handed to the constructors, so neither widget changes its own content. To show another state or
 * story, the owner has to build a new widget.
 */
#include "solo/DevaCheck.h"

#include "guidance/Inspiration.h"
#include "kit/Palette.h"
#include "platform/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using WaveStyle::textFont;

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The order here is the order of the list.
const QList<DevaCheck>& DevaCheck::all() {
    static const QList<DevaCheck> checks{
        {QStringLiteral("goals"), QStringLiteral("Cel"), QStringLiteral("Wiesz, kiedy koniec?"),
         QStringLiteral("scope"), 0xFFB86B},
        {QStringLiteral("feedback"), QStringLiteral("Informacja\nzwrotna"), QStringLiteral("Widzisz postęp?"),
         QStringLiteral("waveform.path.ecg"), 0x7FE0C2},
        {QStringLiteral("balance"), QStringLiteral("Wyzwanie"), QStringLiteral("O krok ponad?"),
         QStringLiteral("chart.line.uptrend.xyaxis"), 0xFF8FA3},
        {QStringLiteral("focus"), QStringLiteral("Uwaga"), QStringLiteral("Bez rozpraszaczy?"),
         QStringLiteral("eye.fill"), 0x9CC8FF},
    };
    return checks;
}

const QStringList& DevaCheck::principles() {
    static const QStringList list{QStringLiteral("jasny cel"),
                                  QStringLiteral("informacja zwrotna"),
                                  QStringLiteral("wyzwanie na miarę umiejętności"),
                                  QStringLiteral("pełna uwaga"),
                                  QStringLiteral("poczucie kontroli"),
                                  QStringLiteral("działanie zlewa się ze świadomością"),
                                  QStringLiteral("znika troska o siebie"),
                                  QStringLiteral("utrata poczucia czasu")};
    return list;
}

QString DevaCheck::tooltip() const {
    // Works on a copy, so the line break stays in the name that the tile paints.
    // "Informacja\nzwrotna" becomes "Informacja zwrotna: Widzisz postęp?".
    QString oneLine = name;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return oneLine + QStringLiteral(": ") + question;
}

namespace {

// At least 96 points; room for a two-line name and a two-line question.
constexpr qreal tileMinHeight = 110;

} // namespace

DevaCheckTile::DevaCheckTile(const DevaCheck& check, bool on, std::function<void()> toggle, QWidget* parent)
    : PlainButton(std::move(toggle), parent)
    , m_check(check)
    , m_on(on) {
    setToolTip(m_check.tooltip());
    setAccessibleName(m_check.tooltip());
    // The button must not keep a checked state of its own beside m_on, which is set once in the
    // constructor.
    setCheckable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DevaCheckTile::sizeHint() const {
    // The height is fixed by the size policy, so this hint decides it; only the width follows the
    // layout, down to the 60 points of the minimum hint.
    return QSize(120, int(tileMinHeight));
}

QSize DevaCheckTile::minimumSizeHint() const {
    return QSize(60, int(tileMinHeight));
}

void DevaCheckTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor tint = Color::hex(m_check.tint);
    const QRectF bounds = QRectF(rect());
    // Moving the centre to the origin before scaling, and back afterwards, keeps the tile in
    // place. All that follows is painted in these scaled coordinates.
    if (m_on) {
        // Grown by 3 % about the centre.
        p.translate(bounds.center());
        p.scale(1.03, 1.03);
        p.translate(-bounds.center());
    }
    const qreal stroke = m_on ? 2.5 : 1.2;
    // Half of the pen falls outside the path it draws, so the shape is inset by a full stroke
    // width. A ticked tile has the thicker border and therefore slightly less room inside.
    const QRectF shape = bounds.adjusted(stroke, stroke, -stroke, -stroke);
    const QPainterPath path = WaveStyle::continuousRect(shape, 14);
    p.fillPath(path, m_on ? Color::devaCream() : Color::white(0.1));
    p.setPen(QPen(m_on ? tint : Color::withOpacity(tint, 0.45), stroke));
    p.drawPath(path);

    // The state mark, 6 points in from the top right.
    const qreal mark = 13 * 1.2;
    Symbols::draw(p, QRectF(shape.right() - 6 - mark, shape.top() + 6, mark, mark),
                  m_on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                  m_on ? tint : Color::white(0.4), mark);

    // From here y runs down the tile. Unticked at height 110, the shape spans 1.2 to 108.8, the
    // disc 8.2 to 40.2 and the name 44.2 to 72.2, which leaves the question 76.2 to 101.8. Making
    // one part taller takes that room from the question.
    qreal y = shape.top() + 7;
    const QRectF disc(shape.center().x() - 16, y, 32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? tint : Color::withOpacity(tint, 0.22));
    p.drawEllipse(disc);
    Symbols::draw(p, disc.adjusted(7, 7, -7, -7), m_check.symbol, m_on ? Color::oceanInk() : tint, 15 * 1.2);
    y = disc.bottom() + 4;

    const QRectF inner(shape.left() + 4, y, shape.width() - 8, 28);
    QFont nameFont = textFont(11.5, QFont::Bold);
    // Two lines at most; the name shrinks to 80 % before it is cut.
    for (qreal scale = 1.0; scale >= 0.8; scale -= 0.05) {
        nameFont = textFont(11.5 * scale, QFont::Bold);
        const QRectF need =
            QFontMetricsF(nameFont).boundingRect(inner, Qt::AlignHCenter | Qt::TextWordWrap, m_check.name);
        // Half a point of slack in both directions lets a name that overshoots by a fraction keep
        // its size. If no size fits, the smallest one tried stays in use.
        if (need.width() <= inner.width() + 0.5 && need.height() <= inner.height() + 0.5)
            break;
    }
    p.setFont(nameFont);
    p.setPen(m_on ? Color::oceanInk() : QColor(Qt::white));
    p.drawText(inner, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, m_check.name);
    y = inner.bottom() + 4;

    p.setFont(textFont(10));
    p.setPen(m_on ? Color::withOpacity(Color::oceanInk(), 0.8) : Color::white(0.8));
    // A tile squeezed below its hint could leave less than nothing for the question; the height
    // then stops at 0 instead of turning negative.
    const QRectF question(shape.left() + 4, y, shape.width() - 8, std::max<qreal>(0, shape.bottom() - 7 - y));
    p.drawText(question, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_check.question);
}

QString InspirationQuote::quoteText(const Inspiration& item) {
    return QStringLiteral("„") + item.lesson + QStringLiteral("”");
}

QString InspirationQuote::sourceText(const Inspiration& item) {
    return QStringLiteral("— ") + item.title;
}

InspirationQuote::InspirationQuote(const Inspiration& item, std::function<void()> next, QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(6);

    // The row has no parent yet. Its widgets get theirs when addLayout() below joins it to the
    // card's column.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* badge = new QLabel;
    badge->setFixedSize(22, 22);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(Symbols::font(11 * 1.2));
    badge->setText(Symbols::glyph(item.symbol));
    // A radius of 11 is half of the fixed 22, which makes the badge a circle. Change both
    // together.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 11px; }")
                             .arg(Color::winGold().name(), Color::oceanInk().name()));
    header->addWidget(badge, 0, Qt::AlignVCenter);
    header->addWidget(WaveStyle::label(QStringLiteral("MYŚL NA TO ZADANIE"),
                                       textFont(9.5, QFont::Black, WaveStyle::Design::sans, 0.9),
                                       Color::hex(0xFFE3B0)),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    // Tested before the callback is moved into the button. Without one there is no button and
    // nextButton() returns null, so callers must check it.
    if (next) {
        PillButton::Look look = PillButton::capsuleLook(textFont(10.5, QFont::DemiBold), Color::devaCream(),
                                                        Color::clear(), 0, 2);
        look.symbol = QStringLiteral("arrow.triangle.2.circlepath");
        m_next = new PillButton(QStringLiteral("Inna"), look);
        m_next->setAction(std::move(next));
        header->addWidget(m_next, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    QFont serif = textFont(17, QFont::DemiBold, WaveStyle::Design::serif);
    serif.setItalic(true);
    m_quote = WaveStyle::wrappingLabel(quoteText(item), serif, Qt::white);
    m_quote->setObjectName(QStringLiteral("quote"));
    column->addWidget(m_quote);
    auto* source =
        WaveStyle::label(sourceText(item), textFont(11), Color::withOpacity(Color::devaCream(), 0.75));
    source->setObjectName(QStringLiteral("source"));
    column->addWidget(source);
}

void InspirationQuote::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half point inset puts a pen of width 1 wholly inside the widget; on the bare rect its
    // outer half would be cut off.
    const QPainterPath path = WaveStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
    p.fillPath(path, Color::white(0.12));
    p.setPen(QPen(Color::withOpacity(Color::devaCream(), 0.3), 1));
    p.drawPath(path);
}
