#pragma once
#include <cstdint>

namespace pf {

// What the processor held when a fatal signal struck the process.
struct FaultContext {
    static constexpr int kMaxRegisters = 40;
    struct Register {
        const char* name;
        uint64_t value;
    };

    int signal = 0;
    uintptr_t faultAddress = 0;     // the address the failed access named, where it applies
    uintptr_t programCounter = 0;   // the instruction that failed
    int registerCount = 0;
    Register registers[kMaxRegisters] = {};
};

using FatalSignalFunc = void (*)(const FaultContext& context);

// Installs the function for the fatal signals SIGSEGV, SIGFPE, SIGILL, SIGBUS and
// SIGABRT, process-wide, and answers the one it replaces (null when this layer had none
// installed). The function runs on an alternate stack, which the calling thread gets
// here, so that an overflowed stack can still be reported; it is expected to end the
// process. If it returns, or a second fatal signal comes while it runs, the handlers
// from before the first installation take over. Null puts those handlers back.
// The function's report may need what the fault left broken (the allocator, a lock): it
// gets a time limit, after which the process ends with 128 + the signal's number and a
// line on the standard error output, whatever the report was doing.
FatalSignalFunc SetFatalSignalHandler(FatalSignalFunc func);
FatalSignalFunc GetFatalSignalHandler();
// The report's time limit in seconds, 30 unless set; 0 puts that back.
void SetFatalReportSeconds(unsigned seconds);

// "SIGSEGV" and the like; "signal" for any other number.
const char* FatalSignalName(int signal);

} // namespace pf
