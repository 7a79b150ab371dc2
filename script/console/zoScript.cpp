/*
 * Compiles a key's text into a module linked with the console's and runs it on demand, and
 * converts key conditions between numbers and words. SetScript has to come before Run, which does
 * nothing without a module.
 */
#include "script/console/zoScript.h"

#include "base/xException.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptInterpreter.h"

namespace zo {

namespace {
const char16_t* const kConditionNames[kKeyConditionCount] = {u"pressed", u"unpressed", u"holding", u"non holding"};
} // namespace

std::u16string KeyConditionName(int32_t condition)
{
    if (condition < 0 || condition >= kKeyConditionCount)
        return u"unknown condition";
    return kConditionNames[condition];
}

int32_t KeyConditionFromName(const std::u16string& name)
{
    for (int32_t i = 0; i < kKeyConditionCount; ++i) {
        if (name == kConditionNames[i])
            return i;
    }
    return -1;
}

void Script::SetScript(const std::u16string& text)
{
    // Stored before the steps that can throw, so the text survives a failure.
    text_ = text;
    Environment* environment = GetEnvironment();
    if (!environment)
        throw x::Exception(u"Script::SetScript() - env == NULL");
    if (!compiled_.GetPtr()) {
        compiled_ = new x::script::Module(&environment->GetScriptEnvironment());
        compiled_->LinkModule(&environment->GetModule());
    }
    // Raised first and lowered after Compile, so an exception from Compile leaves it true.
    compileError_ = true;
    compiled_->Compile(text);
    compileError_ = false;
}

void Script::Run()
{
    if (!compiled_.GetPtr())
        return;
    const ConsoleOutput* console = GetConsoleOutput();
    compiled_->Run(console && !console->IsShown() ? x::script::kRunSilent : 0);
}

void Script::Clear()
{
    // Drops only this reference; a copy sharing the module keeps it.
    compiled_ = nullptr;
    text_.clear();
    compileError_ = false;
}

} // namespace zo
