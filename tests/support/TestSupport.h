#pragma once

#include "platform/QuickExit.h"

#include <QString>

namespace TestSupport {

// Fails loudly unless HOME and the XDG folders point into a private test
// folder, so that no test can touch the user's own files.
void requirePrivateHome();

// The repository's fixture folder.
QString fixture(const QString& relative);

// A size in kB from /proc/<pid>/status ("VmRSS:", "VmHWM:"); pid 0 is this
// process. -1 when it cannot be read.
qint64 memoryKb(qint64 pid, const char* field);

} // namespace TestSupport

// QTEST_MAIN for tests that play or record through the sound server: the test
// ends without exit-time destructors (see platform/QuickExit.h).
#define ORVO_SOUND_TEST_MAIN(TestObject, AppClass)                                                           \
    int main(int argc, char** argv) {                                                                        \
        AppClass app(argc, argv);                                                                            \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        quickExit(QTest::qExec(&tc, argc, argv));                                                            \
    }
