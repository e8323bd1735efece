/*
 * Formats measured values as locale-independent text for test reports; point() and rect() build on
 * shortest(), while rectTuple() builds on number().
 */
#include "selftest/DetailText.h"

#include <QLocale>
#include <cmath>

namespace DetailText {

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString shortest(double value) {
    // Non-finite values get fixed words and skip the decimal formatting below.
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan")
               : value > 0       ? QStringLiteral("inf")
                                 : QStringLiteral("-inf");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString number(double value) {
    QString text = shortest(value);
    // 120 becomes 120.0 and 0.25 stays as it is; inf and nan are kept free of the suffix.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString point(const QPointF& p) {
    return QStringLiteral("{%1, %2}").arg(shortest(p.x()), shortest(p.y()));
}

QString rect(const QRectF& r) {
    // The size travels as a QPointF so that point() can write both pairs in the same form.
    return QStringLiteral("{%1, %2}").arg(point(r.topLeft()), point(QPointF(r.width(), r.height())));
}

QString rectTuple(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

QString list(const QStringList& items) {
    QStringList quoted;
    quoted.reserve(items.size());
    for (const QString& item : items)
        quoted << QLatin1Char('"') + item + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace DetailText
