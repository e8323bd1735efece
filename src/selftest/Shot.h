#pragma once

#include <QString>

class QWidget;

// A scripted test's picture of a window: its content, without frame or
// shadow, at the window's own pixel ratio, written as name + ".png" into
// folder. False, and nothing written, for a missing window or a picture that
// cannot be made or written.
bool shot(QWidget* window, const QString& name, const QString& folder);
