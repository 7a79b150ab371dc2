#pragma once
#include "base/xSmartPtr.h"
#include "script/xScriptModule.h"

#include <cstdint>
#include <string>

namespace zo {

// The events a key's scripts answer to, in the order a key holds its scripts.
enum KeyCondition : int32_t {
    kKeyPressed = 0,
    kKeyUnpressed = 1,
    kKeyHolding = 2,
    kKeyNonHolding = 3,
};
constexpr int32_t kKeyConditionCount = 4;

// "pressed", "unpressed", "holding", "non holding"; "unknown condition" for any other.
std::u16string KeyConditionName(int32_t condition);
// The exact, case-sensitive word; -1 for a word that names no condition.
int32_t KeyConditionFromName(const std::u16string& name);

// A script bound to a key event: its text and its own compiled module, which sees every
// console variable and command. A copy shares the compiled module.
class Script : public x::RefCount {
public:
    // Keeps the text even when it does not compile, and the error reaches the caller.
    void SetScript(const std::u16string& text);
    // Runs the compiled text; values print unless the console exists and is closed.
    void Run();
    // Releases the compiled module and empties the text.
    void Clear();

    const std::u16string& GetText() const { return text_; }
    bool IsCompiled() const { return compiled_.GetPtr() != nullptr; }
    // Whether the last text set did not compile.
    bool HasCompileError() const { return compileError_; }

private:
    std::u16string text_;
    x::H<x::script::Module> compiled_;
    bool compileError_ = false;
};

} // namespace zo
