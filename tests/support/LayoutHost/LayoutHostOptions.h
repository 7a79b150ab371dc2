#pragma once
// The layout host's console: an environment the key scripts compile in, and a few
// console variables the option controls of a layout can be bound to.
//     bind <id> <variable>     the control's variable handle set to the named variable
//     var <name>               "var <text>": the variable's value as text; for "key.<key
//                              name>", the keyboard key's pressed script
// Variables: "flag" (bool, false), "quality" (low, mid, high; low), "number" (int, 0),
// "name" (text, empty), "level" (0 to 2, 0).
#include "ui/uiWindow.h"

#include <memory>
#include <sstream>
#include <string>

namespace test {

class HostOptions {
public:
    HostOptions();
    ~HostOptions();
    // After the input exists; Stop after it is gone, since the keys' scripts hold the
    // environment's modules.
    void Start();
    void Stop();
    // Whether the command was one of these; answers go to the printer.
    bool Run(const std::string& command, std::istringstream& words, ui::Window* root,
             void (*print)(const std::string&));

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace test
