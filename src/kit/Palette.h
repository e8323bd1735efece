#pragma once

#include <QColor>

// Every custom colour is built from a 0xRRGGBB number and an opacity; the
// shared ones are named here.
struct Color {
    // Bits 24 to 31 of hex are ignored; the opacity is passed on unchanged.
    static QColor hex(quint32 hex, double opacity = 1.0);

    static const QColor& devaCream();
    static const QColor& devaPaper();
    static const QColor& devaGreen();
    static const QColor& devaDeep();
    static const QColor& devaInk();
    static const QColor& devaWarm();
    static const QColor& devaTerracotta();
    static const QColor& devaLeather();
    static const QColor& devaLeatherDark();
    static const QColor& devaBrass();
    static const QColor& oceanLight();
    static const QColor& oceanMid();
    static const QColor& oceanDeep();
    static const QColor& oceanInk();
    static const QColor& oceanAccent();
    static const QColor& winGold();
    // The accents of the activities' screens: a good sign or a goal reached,
    // a hint or a warning, a result without a record.
    static const QColor& success();
    static const QColor& warning();
    static const QColor& noRecord();

    // A colour at another opacity (the platform's white, black and clear too).
    static QColor withOpacity(const QColor& c, double opacity);
    static QColor white(double opacity = 1.0) { return withOpacity(Qt::white, opacity); }
    static QColor black(double opacity = 1.0) { return withOpacity(Qt::black, opacity); }
    static QColor clear() { return QColor(0, 0, 0, 0); }
};
