#pragma once

#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

// The worker threads on which engine calls block. Never destroyed, so that
// quitting does not wait for a child still at work.
QThreadPool* enginePool();

// Runs work on an engine thread and applies its result on the receiver's
// thread through a queued call; nothing is applied once the receiver is gone.
template <typename Work, typename Apply> void runEngineTask(QObject* receiver, Work work, Apply apply) {
    QtConcurrent::run(enginePool(), std::move(work)).then(receiver, std::move(apply));
}
