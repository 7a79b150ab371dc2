// Compiles and runs random text as a script: whatever the text, the result is a script
// error or a finished run, never a crash, a hang or a sanitizer report.
#include "base/xException.h"
#include "script/xScriptInterpreter.h"
#include "script/xScriptModule.h"
#include "script/xScriptVar.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

x::script::Module* gModule = nullptr;
int gDepth = 0;

void Discard(const std::u16string&) {}

// A command that runs a text of the script's own in the running module, as the console
// command that runs a settings file does.
void RunText(x::script::Stack& stack)
{
    x::H<x::script::Var> text = stack.Pop();
    if (gDepth >= 4)
        return;
    ++gDepth;
    try {
        gModule->Compile(static_cast<x::script::StringVar&>(*text).Get());
        gModule->Run(0);
    } catch (const x::Exception&) {
    }
    --gDepth;
}

void Take(x::script::Stack& stack)
{
    stack.Pop();
    stack.Push(new x::script::RealVar(1.5));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    x::script::PrintFunc = &Discard;
    // Bytes as UTF-16 units, two at a time, and a lone last byte as one unit: every
    // character the lexer meets, ASCII syntax included, is reachable.
    std::u16string text;
    text.reserve(size / 2 + 1);
    for (size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (size % 2)
        text += static_cast<char16_t>(data[size - 1]);
    // Inputs that are plain ASCII read better one byte to a unit.
    bool ascii = true;
    for (size_t i = 0; i < size && ascii; ++i)
        ascii = data[i] < 0x80;
    if (ascii)
        text.assign(data, data + size);

    x::script::Environment environment;
    x::script::Module console(&environment);
    x::script::Module module(&environment);
    module.LinkModule(&console);
    x::H<x::script::IntVar> variable = new x::script::IntVar(3);
    console.AddVariable(variable, u"gfx:level", x::script::typeInt, 0);
    console.DeclareFunction(u"void Exec(string);", &RunText);
    console.DeclareFunction(u"real cfg:Take(int);", &Take);
    gModule = &module;
    try {
        module.Compile(text);
        module.Run(data[0] & 1);   // silent or printing
    } catch (const x::Exception&) {
    }
    return 0;
}
