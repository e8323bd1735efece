#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <type_traits>
#include <utility>

// The worker threads on which engine calls block. Never destroyed, so that
// quitting does not wait for a child still at work.
QThreadPool* enginePool();

// Runs work on an engine thread and applies its result on the main thread
// through a queued call; nothing is applied once the receiver is gone. The
// receiver is only looked at on the main thread, so it may go at any time.
template <typename Work, typename Apply> void runEngineTask(QObject* receiver, Work work, Apply apply) {
    QPointer<QObject> guard(receiver);
    enginePool()->start([guard, work = std::move(work), apply = std::move(apply)]() mutable {
        using Result = std::invoke_result_t<Work&>;
        auto deliver = [guard, apply = std::move(apply)](auto&&... result) mutable {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, apply = std::move(apply), result...]() mutable {
                    if (guard)
                        apply(std::move(result)...);
                },
                Qt::QueuedConnection);
        };
        if constexpr (std::is_void_v<Result>) {
            work();
            deliver();
        } else {
            deliver(work());
        }
    });
}
