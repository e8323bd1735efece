#pragma once

#include "platform/StoreFile.h"

#include <QStringList>

// Every store write fails while `failing` is set, as on a full disk; the
// writer of the real helper takes over again when it is cleared.
struct FailingDisk {
    bool failing = true;
    int attempts = 0;
    FailingDisk() {
        StoreWrites::setFileWriter([this](const QString& path, const QByteArray& bytes) {
            ++attempts;
            if (failing)
                return std::optional<QString>(QStringLiteral("No space left on device"));
            return StoreWrites::writeAtomically(path, bytes);
        });
    }
    ~FailingDisk() { StoreWrites::setFileWriter(nullptr); }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;
};

// Keeps every failure the helper reports, as "<name>: <reason>".
struct WriteNotices {
    QStringList told;
    WriteNotices() {
        StoreWrites::setFailureHandler([this](const QString& name, const QString& reason) {
            told << name + QStringLiteral(": ") + reason;
        });
    }
    ~WriteNotices() { StoreWrites::setFailureHandler(nullptr); }
    WriteNotices(const WriteNotices&) = delete;
    WriteNotices& operator=(const WriteNotices&) = delete;
};
