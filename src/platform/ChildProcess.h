#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>

// One run of a child program with pipes, blocking the calling thread. The
// child gets exactly the environment given, its own process group and the
// input followed by end of file. The limit counts from the start of the call;
// when it runs out the whole group is asked to end, then killed after the
// grace, so that neither the child nor a grandchild holding a pipe can keep
// the caller waiting. Whatever is left of the group when the child has ended
// is killed too: nothing a call started outlives it.
struct ChildSpec {
    QString program; // absolute path: never resolved on PATH
    QStringList arguments;
    QString workingDirectory;
    QProcessEnvironment environment{QProcessEnvironment::InheritFromParent};
    QByteArray input;
    std::chrono::milliseconds limit{30000};
    std::chrono::milliseconds grace{500};
    // Standard output past this many bytes ends the group: a runaway child
    // cannot exhaust the caller's memory.
    qsizetype outputLimit = 16 * 1024 * 1024;
    // Of standard error only the last bytes are kept.
    qsizetype errorTail = 64 * 1024;
};

struct ChildResult {
    enum class End { Exited, Crashed, TimedOut, NotStarted, TooMuchOutput };
    End end = End::NotStarted;
    // The exit status, or the signal number when the child crashed or was ended.
    int exitCode = 0;
    // What came before the child ended; for TooMuchOutput the first outputLimit bytes.
    QByteArray standardOutput;
    // The end of standard error, starting on a character boundary.
    QByteArray standardError;
    // The platform's description when the child could not be started.
    QString startError;
};

ChildResult runChild(const ChildSpec& job);

// Ends every child still running in any thread (the ordinary termination
// request, the grace, then kill) and lets no new one start. Called as the
// process ends.
void endAllChildren(std::chrono::milliseconds grace);
