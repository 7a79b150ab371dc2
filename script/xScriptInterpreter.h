#pragma once
#include "base/xSmartPtr.h"
#include "script/xScriptStack.h"

#include <cstdint>
#include <string>

namespace x {
class mStream;
}

namespace x::script {

class Environment;
class Module;

// Byte code: an opcode byte, then its operands, each a signed 32-bit little-endian
// integer. Built in memory by every compilation; never stored or exchanged.
enum OpCode : uint8_t {
    codeNop = 0,            // start of a block
    codeEndScope = 1,       // n: drop the running module's variables from n on
    codeCallOperator = 2,   // module, operator, overload (operator 1 is a conversion)
    codeCallFunction = 3,   // module, function, overload
    codePushConstant = 5,   // module, type, then the value in the type's stream form
    codePushVariable = 6,   // module, variable
    codeNewLocal = 7,       // module, type: a new value appended to the module's variables
    codeEndStatement = 8,   // pop every value of the statement, printing unless silent
};

// Bit 0 of the run flags: EndStatement discards instead of printing.
constexpr uint32_t kRunSilent = 1;

// Runs a module's byte code on the value stack.
class Interpreter : public RefCount {
public:
    explicit Interpreter(Environment* environment);
    ~Interpreter() override;

    // A native function may compile and run a script while a run is in progress, even
    // in the same module: each run reads its own copy of the code and uses the stack
    // only above the values it found there, and the outer run goes on where it was.
    // When a run fails, what it left on the stack is dropped with its variables.
    void Run(Module* module, uint32_t flags);

    // "runtime error (offset = N): message", N the position after the failing instruction.
    [[noreturn]] void RuntimeError(const std::u16string& message);

    Stack& GetStack() { return stack_; }
    Environment* GetEnvironment() const { return environment_; }

private:
    void Execute(bool silent, const WH<Module>& running);
    int32_t ReadOperand();
    H<Var> NewValue();   // of the type the next two operands name

    Stack stack_;
    mStream* code_ = nullptr;
    Module* module_ = nullptr;
    Environment* environment_ = nullptr;
};

} // namespace x::script
