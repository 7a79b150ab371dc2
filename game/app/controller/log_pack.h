#pragma once
#include "base/xLog.h"

namespace g {

// The lines every dump of a pack opens and closes with.
inline constexpr char16_t kBeginDump[] = u"////////////////////////// BEGIN DUMP //////////////////////////";
inline constexpr char16_t kEndDump[] = u"/////////////////////////// END DUMP ///////////////////////////";

// The player's way to hand a problem to the makers: left Ctrl with R writes a log pack,
// once per press of the two keys, whatever their order.
class LogPackKeys {
public:
    // Whether the combination was pressed since the last frame.
    bool Check();

private:
    bool held_ = false;
};

} // namespace g
