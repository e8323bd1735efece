/*
 * Keeps a small text input and a bound number in step. Each text change runs through textEdited(),
 * which strips forbidden characters, parses the rest and writes it to the binding. If the bound
 * value changed, refresh() compares it with the text and rewrites the text only where the two
 * disagree, so half-typed input survives. Rewriting raises the same signal again, and the chain
 * ends once the text is clean and the value settles.
 */
#include "kit/NumberField.h"

#include "kit/Palette.h"
#include "kit/WaveStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The clamp comes before the cast, because casting a double outside the range of int is undefined.
// So 2.5 is stored as 3, 1e12 as INT_MAX, and NaN, which clamping would not catch, as 0.
Binding<double> asDouble(Binding<int> value) {
    return {[get = value.get] { return double(get()); },
            [set = value.set](double v) {
                const double r = std::round(v);
                if (std::isnan(r))
                    return set(0);
                set(int(std::clamp(r, double(INT_MIN), double(INT_MAX))));
            }};
}

namespace {

// The input with its faint rounded background painted behind the text.
class NumberInput : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // The inner block ends the background painter before QLineEdit opens its own, since a widget
    // can have only one active painter at a time.
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(WaveStyle::continuousRect(QRectF(rect()), 8), Color::white(0.12));
        }
        QLineEdit::paintEvent(event);
    }
};

} // namespace

// The negated comparison also catches NaN, which fails every ordering test.
QString NumberField::format(double value, bool decimal) {
    if (!(value > 0) || !std::isfinite(value))
        return {};
    double whole;
    if (decimal && std::modf(value, &whole) != 0) {
        // Six significant digits like "%g", but always in fixed notation:
        // exponent notation would be cleaned into a different number.
        char buf[64];
        // The exponent is read after rounding to six digits, so a carry counts: 9.999999 prints as
        // 1.00000e+01, gets 4 decimals and ends as "10". Likewise 12.345678 has exponent 1 and
        // becomes "12,3457". From exponent 5 on no decimals are left, and 123456.7 falls through
        // to the whole-number case as "123457".
        std::snprintf(buf, sizeof buf, "%.5e", value);
        const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
        const int decimals = std::max(0, 5 - exponent);
        if (decimals > 0) {
            QString text = QString::number(value, 'f', decimals);
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
            return text.replace(QLatin1Char('.'), QLatin1Char(','));
        }
    }
    return QString::number(std::round(value), 'f', 0);
}

// The whole text must parse, so "1,5" gives 1.5 but "1,2,3" and a lone comma give 0. The check of
// the first character keeps out signs and words such as "inf", which from_chars would accept.
double NumberField::number(const QString& text) {
    const QByteArray s = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toLatin1();
    if (s.isEmpty() || !(std::isdigit(uchar(s.front())) || s.front() == '.'))
        return 0;
    double v = 0;
    const char* end = s.constData() + s.size();
    const auto [ptr, ec] = std::from_chars(s.constData(), end, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end)
        return 0;
    return v;
}

// The limit counts kept characters, not typed ones. Separators are dropped without decimal mode,
// so "1,5" becomes "15". Cleaning an already clean text returns it unchanged, which textEdited()
// needs in order to stop.
QString NumberField::clean(const QString& text, bool decimal) {
    QString out;
    for (QChar c : text) {
        if (out.size() == maxLength)
            break;
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (decimal && (c == QLatin1Char(',') || c == QLatin1Char('.'))))
            out.append(c);
    }
    return out;
}

NumberField::NumberField(Binding<double> value, const NumberFieldOptions& options, QWidget* parent)
    : QWidget(parent)
    , m_value(std::move(value))
    , m_options(options) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_input = new NumberInput(this);
    m_input->setObjectName(QStringLiteral("input"));
    m_input->setFrame(false);
    m_input->setAlignment(Qt::AlignCenter);
    m_input->setPlaceholderText(options.placeholder);
    const QFont font = WaveStyle::textFont(options.size, QFont::Bold, WaveStyle::Design::monoDigits);
    m_input->setFont(font);
    QPalette pal = m_input->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, Color::white(0.4));
    pal.setColor(QPalette::Highlight, Color::withOpacity(Color::devaCream(), 0.35));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    m_input->setPalette(pal);
    const int margin = options.size > 24 ? 2 : 4;
    m_input->setTextMargins(0, margin, 0, margin);
    m_input->setFixedSize(int(std::lround(options.width)),
                          int(std::ceil(QFontMetricsF(font).height())) + 2 * margin + 2);
    row->addWidget(m_input, 0, Qt::AlignVCenter);

    if (options.unit) {
        // The unit is 0.6 of the digit size but at least 11: size 17 would give 10.2 and uses 11,
        // while size 30 gives 18.
        m_unit = WaveStyle::label(*options.unit,
                                  WaveStyle::textFont(std::max(0.6 * options.size, 11.0), QFont::DemiBold),
                                  Color::withOpacity(Color::devaCream(), 0.85), this);
        m_unit->setObjectName(QStringLiteral("unit"));
        row->addWidget(m_unit, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);

    // Connected before the first text is set, so a non-empty start text passes through
    // textEdited() just as typing does.
    connect(m_input, &QLineEdit::textChanged, this, &NumberField::textEdited);
    m_input->setText(format(m_value.get(), m_options.decimal));
}

QString NumberField::text() const {
    return m_input->text();
}

void NumberField::textEdited(const QString& text) {
    const QString cleaned = clean(text, m_options.decimal);
    if (cleaned != text) {
        // Raises this step again with the clean text.
        m_input->setText(cleaned);
        return;
    }
    // The setter may round or limit what it gets, so the value is read back. With asDouble() in
    // decimal mode, typing "2,5" over a stored 2 stores 3 and the text turns into "3". If the
    // stored value stays the same, the text is left as typed.
    const double before = m_value.get();
    m_value.set(number(text));
    if (m_value.get() != before)
        refresh();
}

void NumberField::refresh() {
    const double value = m_value.get();
    // Comparing numbers instead of strings keeps "2," while the bound value is 2. The tolerance
    // also lets "0,33333" stand for one third.
    if (std::abs(number(m_input->text()) - value) > 0.0001)
        m_input->setText(format(value, m_options.decimal));
}
