#pragma once
#include "script/xScriptVar.h"

#include <cstddef>
#include <vector>

namespace x::script {

// The value stack through which byte code, operators and native functions pass
// values; used at its back only.
class Stack {
public:
    void Push(H<Var> value) { values_.push_back(std::move(value)); }
    // The compiler pushes every operand a native pops; popping below the floor (what
    // an outer run left there) is a fault of a native and fails the assertion.
    H<Var> Pop();
    bool TryPop(H<Var>& value);   // false at the floor

    size_t Size() const { return values_.size(); }
    bool Empty() const { return values_.empty(); }
    void Truncate(size_t size);   // drops the values above size

    size_t GetFloor() const { return floor_; }
    void SetFloor(size_t floor) { floor_ = floor; }

private:
    std::vector<H<Var>> values_;
    size_t floor_ = 0;
};

// Every operator, conversion and function body, built-in or bound by a signature: it
// pops its operands, the last one first, and pushes its result unless that is void.
using NativeFunction = void (*)(Stack& stack);

} // namespace x::script
