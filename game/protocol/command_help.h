#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace snMsg {

// The moderators' chat commands. The client keeps their help lines and interprets none
// of them: both operations answer false. Every player record makes one.
class BaseCommandControl {
public:
    BaseCommandControl();   // fills the help list on first use
    virtual ~BaseCommandControl() = default;
    BaseCommandControl(const BaseCommandControl&) = default;
    BaseCommandControl& operator=(const BaseCommandControl&) = default;

    virtual bool Command(std::u16string text, int32_t argument);
    virtual bool Command(int32_t first, int32_t second);
};

// The 24 help lines, each "^1\" and the command word first; empty until the first
// BaseCommandControl is made.
const std::vector<std::u16string>& CommandHelpLines();

} // namespace snMsg
