// Every harness's start: the program's own translation of fatal signals (a static guard
// of the base library, in force before any harness code runs) would end a crash with the
// program's report, before the sanitizers and the fuzzer could record the input. The
// handlers it replaced go back, so a fault is reported and its input kept.
#include "platform/os/pfFatalSignal.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pf::SetFatalSignalHandler(nullptr);
    return 0;
}
