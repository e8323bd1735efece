/*
 * Builds colours from packed numbers and defines the named ones through a macro, each as a
 * function holding one shared QColor.
 */
#include "kit/Palette.h"

QColor Color::hex(quint32 hex, double opacity) {
    QColor c;
    // Each shift brings one byte down to the low 8 bits and the mask drops the rest. 0xF4EBD9
    // splits into 244, 235 and 217, which become about 0.957, 0.922 and 0.851.
    c.setRgbF(static_cast<float>(((hex >> 16) & 0xFF) / 255.0),
              static_cast<float>(((hex >> 8) & 0xFF) / 255.0), static_cast<float>((hex & 0xFF) / 255.0),
              static_cast<float>(opacity));
    return c;
}

QColor Color::withOpacity(const QColor& c, double opacity) {
    QColor r = c;
    // The new alpha replaces the old one and is not multiplied by it: a colour at 0.5 asked for
    // 0.8 ends at 0.8.
    r.setAlphaF(static_cast<float>(opacity));
    return r;
}

// The static inside the function is built on the first call, so use does not depend on the order
// in which source files are initialised.
#define ORVO_NAMED_COLOR(name, value)                                                                        \
    const QColor& Color::name() {                                                                            \
        static const QColor c = hex(value);                                                                  \
        return c;                                                                                            \
    }

ORVO_NAMED_COLOR(devaCream, 0xF4EBD9)
ORVO_NAMED_COLOR(devaPaper, 0xFBF6EC)
ORVO_NAMED_COLOR(devaGreen, 0x1F4D3A)
ORVO_NAMED_COLOR(devaDeep, 0x143326)
ORVO_NAMED_COLOR(devaInk, 0x1B2620)
ORVO_NAMED_COLOR(devaWarm, 0xD9822B)
ORVO_NAMED_COLOR(devaTerracotta, 0xC4583A)
ORVO_NAMED_COLOR(devaLeather, 0x8A5A35)
ORVO_NAMED_COLOR(devaLeatherDark, 0x5E3B22)
ORVO_NAMED_COLOR(devaBrass, 0xE3B34C)
ORVO_NAMED_COLOR(oceanLight, 0x8CC4E3)
ORVO_NAMED_COLOR(oceanMid, 0x4A90C2)
ORVO_NAMED_COLOR(oceanDeep, 0x1D4E7A)
ORVO_NAMED_COLOR(oceanInk, 0x173F66)
ORVO_NAMED_COLOR(oceanAccent, 0x2B6CA3)
ORVO_NAMED_COLOR(winGold, 0xFFC94D)
ORVO_NAMED_COLOR(success, 0xB9F3D0)
ORVO_NAMED_COLOR(warning, 0xFFE3B0)
ORVO_NAMED_COLOR(noRecord, 0xFFE4B0)

#undef ORVO_NAMED_COLOR
