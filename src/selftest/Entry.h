#pragma once

#include "selftest/CommandLine.h"

// The program entry: runs the command-line mode the arguments name, or resets
// the test switches' user defaults and starts the application.
int runProgram(int argc, char** argv);

// Runs one mode synchronously on the main thread and returns its exit status
// (0 success, 1 failure). Needs the application object to exist.
int runMode(const CommandLine& line, CommandLine::Choice choice);
