#pragma once
#include "script/xScriptStack.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zo {

class Environment;

// The console commands: native script functions declared in the environment's module by
// their signature texts, in a fixed order. Bodies that need the engine's devices are put
// in by the layers that own them (InstallEngineCommands) before the module is filled.
using CommandBody = void (*)(x::script::Stack& stack);

constexpr int32_t kCommandCount = 36;
constexpr int32_t kCommandsBeforeVariables = 23;

const char16_t* GetCommandSignature(int32_t index);
// False when no command has this signature.
bool SetCommandBody(std::u16string_view signature, CommandBody body);
// Declares the commands from first to last (exclusive) in the module.
void DeclareCommands(Environment& environment, int32_t first, int32_t last);

// The arguments, read last first.
std::u16string PopString(x::script::Stack& stack);
double PopReal(x::script::Stack& stack);
int32_t PopInt(x::script::Stack& stack);
bool PopBool(x::script::Stack& stack);

// A file name the commands may write: relative, and never reaching out of its folder
// through "..".
bool IsSafeFileName(const std::u16string& name);

} // namespace zo
