#pragma once

// Whether this run may use the microphone, in the numbers the microphone
// probes print: 0 not determined, 2 denied, 3 authorized. Linux asks the user
// nothing per application, so the answer is what this process saw: nothing
// until a capture stream was opened, authorized once one opened, denied when
// opening failed and none had opened before. Any thread.
namespace MicAccess {

enum Status { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

Status status();
// The voice recorder reports each attempt to open its capture stream.
void captureOpened(bool opened);
// Back to "not determined", for tests.
void reset();

} // namespace MicAccess
