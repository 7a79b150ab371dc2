#pragma once
#include "script/xScriptStack.h"

// The shapes of the built-in bodies, shared by the operators and the system functions.
namespace x::script::bodies {

template <class V>
V& As(const H<Var>& value)
{
    return static_cast<V&>(*value.GetPtr());
}

// The right operand comes off the stack first.
template <class Result, class Operand, auto F>
void BinaryBody(Stack& stack)
{
    H<Var> right = stack.Pop();
    H<Var> left = stack.Pop();
    stack.Push(H<Var>(new Result(F(As<Operand>(left).Get(), As<Operand>(right).Get()))));
}

template <class Result, class Operand, auto F>
void UnaryBody(Stack& stack)
{
    H<Var> operand = stack.Pop();
    stack.Push(H<Var>(new Result(F(As<Operand>(operand).Get()))));
}

} // namespace x::script::bodies
