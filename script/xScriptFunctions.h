#pragma once
#include "script/xScriptTypes.h"

#include <span>
#include <string_view>

namespace x::script {

// One overload of a built-in function of the system module; every parameter and the
// result are const system types.
struct BuiltinFunction {
    std::u16string_view name;
    TypeId result;
    int32_t parameterCount;
    TypeId parameters[2];
    NativeFunction body;
};

// In the order the system module adds them: min, max, abs (int before real), the
// functions of one real up to sqrt, then random.
std::span<const BuiltinFunction> BuiltinFunctions();

} // namespace x::script
