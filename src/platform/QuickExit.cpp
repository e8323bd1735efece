#include "platform/QuickExit.h"

#include <cstdio>
#include <unistd.h>

void quickExit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}
