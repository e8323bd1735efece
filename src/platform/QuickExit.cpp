#include "platform/QuickExit.h"

#include "platform/ChildProcess.h"
#include "platform/VoiceRecorder.h"

#include <cstdio>
#include <unistd.h>

void quickExit(int status) {
    // A request still running would otherwise go on without its limit.
    endAllChildren(std::chrono::milliseconds(500));
    // A voice note being finished would be left without its index.
    VoiceRecorder::finishPending(std::chrono::seconds(6));
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}
