#pragma once
#include "script/xScriptOperatorId.h"
#include "script/xScriptStack.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace x::script {

// Type indexes of the system module (module id 0).
enum TypeId : int32_t {
    typeVoid = 0,
    typeInt = 1,
    typeBool = 2,
    typeReal = 3,
    typeString = 4,
};

// A static type: the type index inside the module that defines it. Module id -1 and
// type index -1 name no type (an empty expression, the missing operand of a unary
// operator). A const type takes only a value that nobody may assign.
struct TypeRef {
    int32_t moduleId = -1;
    int32_t typeIndex = -1;
    bool isConst = false;

    bool IsNone() const { return moduleId < 0 && typeIndex < 0; }
    bool SameType(const TypeRef& o) const { return moduleId == o.moduleId && typeIndex == o.typeIndex; }
};

inline TypeRef NoType() { return {-1, -1, true}; }
inline TypeRef SystemType(TypeId type, bool isConst = true) { return {0, type, isConst}; }

// What a module knows of a type: how to make a value of it. Void has no factory.
using VarFactory = H<Var> (*)();
struct Type {
    VarFactory factory = nullptr;
};

// For a conversion (operator 1) the result is the target type, the first operand the
// source; unary operators and conversions leave the second operand as NoType.
struct OperatorOverload {
    TypeRef result;
    TypeRef first;
    TypeRef second = NoType();
    NativeFunction function = nullptr;
};

struct FunctionOverload {
    TypeRef result;
    std::vector<TypeRef> parameters;
    NativeFunction function = nullptr;
};

struct Function {
    std::vector<std::unique_ptr<FunctionOverload>> overloads;   // in the order of addition
};

// A variable's type is always a type of the system module, so an index is enough.
struct VariableEntry {
    int32_t typeIndex = 0;
    int32_t isConst = 0;
    H<Var> value;   // empty while the compiler holds the entry
};

enum NameKind : int32_t {
    nameNone = 0,
    nameType = 1,
    nameFunction = 2,
    nameVariable = 3,
};

struct NameEntry {
    NameKind kind = nameNone;
    int32_t moduleId = -1;
    int32_t index = -1;

    bool operator==(const NameEntry&) const = default;
};

} // namespace x::script
