/*
 * Declares the commands that main dispatches to and the exit codes they share.
 */
#pragma once
#include <iosfwd>

#include "cli/options.h"

// Each returns the process's exit code.
int RunAnalyze(const CliOptions& options, std::ostream& out, std::ostream& err);
int RunClean(const CliOptions& options, std::ostream& out, std::ostream& err);
int RunRestore(const CliOptions& options, std::ostream& out, std::ostream& err);

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
// Also returned by clean when the settings file gives no cut-off date.
constexpr int kExitUsage = 2;
// The shell convention for an interrupted process: 128 plus 2, the number of SIGINT.
constexpr int kExitInterrupted = 130;
