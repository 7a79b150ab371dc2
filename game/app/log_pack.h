#pragma once
#include "base/xLog.h"

#include <functional>
#include <string>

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

// Writes "game.dmp" into a new "Log pack <date  time>" folder of the documents folder:
// the dump between its opening and closing lines. Any failure ends the writing
// silently; what was written stays. Answers the folder, or "" when it failed.
std::u16string WriteGameDump(const std::u16string& documentsFolder, const std::function<void(x::file::Log&)>& dump);

} // namespace g
