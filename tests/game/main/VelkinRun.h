#pragma once
#include <string>

namespace velkintest {

// The exit code once the process ended (128 + the signal after a signal), or -1 when it
// did not end within the time; then it is killed when killAfter.
int ExitCodeWithin(int pid, int milliseconds, bool killAfter = true);

// What a shell command prints, without its last line break.
std::string CommandOutput(const std::string& command);

} // namespace velkintest
