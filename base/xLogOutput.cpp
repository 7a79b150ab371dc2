/*
 * Points the hook at a no-op, so callers need no null check.
 */
#include "base/xLogOutput.h"

namespace x {

void NoLogOutput(const std::u16string&) {}

LogOutputFunc LogOutput = &NoLogOutput;

} // namespace x
