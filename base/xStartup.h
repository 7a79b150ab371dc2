#pragma once

namespace x {

// What the base library sets up before the program's entry runs, before every other
// static initialiser of the program, and in this order:
//
//   1. the debug-symbol state (x::DebugSymbolState), empty until first used;
//   2. the crash-dump prefix (x::CrashDumpPrefix) = "crash";
//   3. a static x::ErrorTranslationGuard, in force from here to the process's end.
//
// The run-time's exit list takes them down newest first, after everything that was
// made later: the guard (whose translation stays, as nothing was there before it),
// then the prefix, then the symbol state. The other process-wide objects of the
// library are made on first use and released in the reverse order of their first use:
// the class registry with its id counter, the clone table, x::CPU_Info, the shared
// x::Rand; the block pools belong to their threads and go when the thread ends.

} // namespace x
