#pragma once
#include <cstdint>

namespace x::script {

// The operator codes index every module's operator table and travel in the byte code.
// The lexer gives "+" and "-" as opAdd and opSub; the compiler makes them opPlus and
// opMinus where they stand before an operand. 0 and 7 are no operator.
enum OperatorId : int32_t {
    opConversion = 1,
    opIncrement = 2,
    opDecrement = 3,
    opPlus = 4,
    opMinus = 5,
    opNot = 6,
    opEqual = 8,
    opNotEqual = 9,
    opLessEqual = 10,
    opGreaterEqual = 11,
    opLess = 12,
    opGreater = 13,
    opAssign = 14,
    opSubAssign = 15,
    opAddAssign = 16,
    opMulAssign = 17,
    opDivAssign = 18,
    opModAssign = 19,
    opOrAssign = 20,
    opAndAssign = 21,
    opXorAssign = 22,
    opPowAssign = 23,
    opAdd = 24,
    opSub = 25,
    opMul = 26,
    opDiv = 27,
    opMod = 28,
    opOr = 29,
    opAnd = 30,
    opXor = 31,
    opPow = 32,
    opComma = 33,
};

constexpr int32_t kOperatorCount = 34;

} // namespace x::script
