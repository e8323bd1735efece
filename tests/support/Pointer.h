#pragma once

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QWidget>

namespace Pointer {

// The pointer entering a widget at a point of it, or leaving it.
inline void hover(QWidget* w, bool inside, const QPointF& at = QPointF(5, 5)) {
    if (inside) {
        QEnterEvent enter(at, w->mapToGlobal(at), w->mapToGlobal(at));
        QCoreApplication::sendEvent(w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
    }
}

} // namespace Pointer
