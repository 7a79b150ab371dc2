#pragma once
#include "platform/os/pfFatalSignal.h"

#include <new>

namespace x {

// Turns the failures that no code can catch into the library's error handling. While a
// guard lives, a fatal signal (an access violation, a division by zero, an illegal
// instruction, a bus error, an abort) ends the program through TranslateWin32Exception,
// and running out of memory goes through OnOutOfMemory. A signal cannot become an
// exception on this system, so the program ends with the report instead of unwinding.
// Destroying a guard puts back what it replaced; where nothing was there before, its
// own translation stays in force. A static guard is in force from before the program's
// entry until its exit (base/xStartup.h).
class ErrorTranslationGuard {
public:
    ErrorTranslationGuard();
    ~ErrorTranslationGuard();
    ErrorTranslationGuard(const ErrorTranslationGuard&) = delete;
    ErrorTranslationGuard& operator=(const ErrorTranslationGuard&) = delete;

private:
    pf::FatalSignalFunc previousTranslator_ = nullptr;
    std::new_handler previousNewHandler_ = nullptr;
};

// Reports "WIN32 exception" as a fatal error: the stack from the failing instruction on
// and a dump (while dumps are enabled) are recorded as an exception records them, the
// report goes to the run log, and the program ends with 128 + the signal's number.
[[noreturn]] void TranslateWin32Exception(const pf::FaultContext& context);

// The new-handler: records the stack of the failed allocation, then lets it fail with
// the standard std::bad_alloc.
[[noreturn]] void OnOutOfMemory();

} // namespace x
