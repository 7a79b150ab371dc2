#pragma once
#include <string>
#include <vector>

namespace pf {

// Starts the program at an absolute path with these arguments, each handed over as it
// stands: no shell, no search of PATH. The child inherits the current folder and runs on
// by itself. False with the reason when it cannot be started; `pid` receives its id.
bool StartProcess(const std::u16string& path, const std::vector<std::u16string>& arguments, std::string& error,
                  int* pid = nullptr);

// Waits for a child started above; its exit code, or -1 when it did not exit normally.
int WaitForProcess(int pid);

// The running program's executable as an absolute path; empty when it cannot be told.
std::u16string GetExecutablePath();

} // namespace pf
