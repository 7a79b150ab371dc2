#include "base/xStartup.h"

#include "base/xErrorTranslation.h"
#include "base/xMiniDump.h"
#include "base/xStackReport.h"

// Ahead of every ordinary static initialiser, so that a class registration that throws
// already finds the crash reports in place.
#define X_STARTUP_ORDER(n) __attribute__((init_priority(1000 + (n))))

namespace x {

std::unique_ptr<pf::SymbolTable> DebugSymbolState X_STARTUP_ORDER(1);
std::u16string CrashDumpPrefix X_STARTUP_ORDER(2) = u"crash";

namespace {

ErrorTranslationGuard gStaticGuard X_STARTUP_ORDER(3);

} // namespace

} // namespace x
