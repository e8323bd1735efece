#pragma once

#include <QCoreApplication>
#include <QSize>
#include <QWidget>

// Screens built in a test exactly as the program builds them, to find where
// their controls stand.
namespace TestScreens {

// Lays a screen out at a panel's size without showing it.
inline void layOut(QWidget& screen, QSize size = QSize(540, 720)) {
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(size);
    screen.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Where the middle of a child stands in its screen.
inline QPoint centreIn(const QWidget* screen, const QWidget* child) {
    return child->mapTo(screen, child->rect().center());
}

} // namespace TestScreens
