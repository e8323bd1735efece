#include "platform/MicAccess.h"

#include <atomic>

namespace {
std::atomic<int> g_status{MicAccess::notDetermined};
}

namespace MicAccess {

Status status() {
    return Status(g_status.load());
}

void captureOpened(bool opened) {
    if (opened) {
        g_status.store(authorized);
        return;
    }
    // A stream that opened once proves access; a later failure is the device's.
    int expected = notDetermined;
    g_status.compare_exchange_strong(expected, denied);
}

void reset() {
    g_status.store(notDetermined);
}

} // namespace MicAccess
