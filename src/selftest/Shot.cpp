/*
 * Renders the widget through grab(), without reading the screen, and reports success only when the
 * PNG writer returns 0.
 */
#include "selftest/Shot.h"

#include "selftest/RenderStep.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

bool shot(QWidget* window, const QString& name, const QString& folder) {
    if (!window)
        return false;
    const QImage picture = window->grab().toImage();
    if (picture.isNull())
        return false;
    return Render::writePng(picture, QDir(folder).filePath(name + QStringLiteral(".png"))) == 0;
}
