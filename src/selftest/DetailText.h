#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

// How the scripted tests write what they measured into a step's detail.
namespace DetailText {

QString boolText(bool value);
// The shortest decimal that reads back to the same value, without exponent:
// 66, 1085.5.
QString shortest(double value);
// The same, always with a decimal point: 120.0, 0.25.
QString number(double value);
// {1085.5, 66}
QString point(const QPointF& p);
// {{x, y}, {w, h}}
QString rect(const QRectF& r);
// (x, y, w, h), each value with its decimal point: (665.0, 380.0, 182.0, 238.0)
QString rectTuple(const QRectF& r);
// ["a", "b"]
QString list(const QStringList& items);

} // namespace DetailText
