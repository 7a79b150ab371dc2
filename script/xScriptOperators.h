#pragma once
#include "script/xScriptTypes.h"

#include <span>

namespace x::script {

// One built-in operator overload or conversion, as the system module enters it in its
// operator table. Every type is a system type and const, except a first operand marked
// var: only a variable that is not const fits it (the left side of an assignment, the
// operand of "++" and "--"). A unary operator or a conversion has no second operand.
struct BuiltinOperator {
    int32_t op;
    TypeId result;
    TypeId first;
    int32_t second;   // a TypeId, or -1 for none
    bool firstIsVar;
    NativeFunction body;
};

// The conversions (operator 1) first, then the operators by id, each id's overloads in
// the order the compiler's exact pass tries them.
std::span<const BuiltinOperator> BuiltinOperators();

// Joining strings stops here, so that a few lines of script cannot double a text until
// memory runs out.
constexpr size_t kMaxStringLength = 65536;

// Raised by the bodies; ends the run and reaches whoever ran the script.
[[noreturn]] void ScriptRuntimeError(const std::u16string& text);

} // namespace x::script
