#pragma once

// Ends the process at once, without exit-time destructors. Qt Multimedia
// 6.4's PulseAudio engine is a global whose destructor races its own mainloop
// thread and can abort the process after everything is done ("Assertion 'pd'
// failed" in pa_pdispatch_run). Every store writes synchronously, so skipping
// the teardown loses nothing; standard output and error are flushed first.
// Every child process still running ends first (see endAllChildren).
[[noreturn]] void quickExit(int status);
