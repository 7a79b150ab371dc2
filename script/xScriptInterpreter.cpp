/*
 * Executes a module's byte code, with operands and results passing over one value stack shared by
 * nested runs. Run sets up the code stream, the current module and the stack floor, lets Execute
 * work through the instructions, then puts the outer run's state back. Operands name things by
 * module id and index, which are looked up through the modules the running one sees. Native
 * functions may compile, run or destroy modules in the middle of a run, so the code is held by a
 * shared pointer and the module is watched through a weak handle.
 */
#include "script/xScriptInterpreter.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "base/xScopeExit.h"
#include "base/xStr.h"
#include "platform/os/pfLittleEndian.h"
#include "script/xScriptModule.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace x::script {

Interpreter::Interpreter(Environment* environment) : environment_(environment) {}

Interpreter::~Interpreter() = default;

void Interpreter::Run(Module* module, uint32_t flags)
{
    if (!module)
        return;
    // The module may be compiled anew by a native function during the run; this run
    // keeps reading the code it started with.
    const std::shared_ptr<mStream> held = module->ShareCode();
    // A separate stream over the held bytes gives this run its own read position, so a nested run
    // of the same module does not move the outer one.
    mStream code(held->buffer, held->size, false);
    WH<Module> running(module);
    const size_t variables = module->GetVariableCount();
    const size_t stackBase = stack_.Size();

    // Runs on return and on a throw alike, so an outer run finds its own module, code and floor
    // again after a nested one.
    const ScopeExit restore([this, outer = module_, outerCode = code_, floor = stack_.GetFloor()] {
        module_ = outer;
        code_ = outerCode;
        stack_.SetFloor(floor);
    });
    module_ = module;
    code_ = &code;
    // Values already on the stack belong to an outer run. With two of them there the floor becomes
    // 2, and EndStatement stops popping above them.
    stack_.SetFloor(stackBase);

    try {
        Execute((flags & kRunSilent) != 0, running);
    } catch (...) {
        // Nothing of a failed statement stays behind for a later statement to print.
        stack_.Truncate(stackBase);
        // The weak handle is asked again because the module may have been destroyed during the
        // run; the raw pointer must not be used here.
        if (Module* m = running.Get())
            m->DropVariables(variables);
        throw;
    }
    if (Module* m = running.Get())
        m->DropVariables(variables);
}

void Interpreter::RuntimeError(const std::u16string& message)
{
    // Outside a run there is no code stream, and the offset is reported as 0.
    const uint32_t position = code_ ? code_->position : 0;
    throw WinException(u"runtime error (offset = " + UIntToString(position) + u"): " + message, errno);
}

int32_t Interpreter::ReadOperand()
{
    mStream& code = *code_;
    // Compares the bytes left instead of adding 4 to the position, a sum that could wrap around.
    if (code.size - code.position < 4)
        RuntimeError(u"invalid byte-code");
    const uint8_t* p = code.buffer + code.position;
    code.position += 4;
    return static_cast<int32_t>(pf::ReadLe32(p));
}

// Reads the module id first and the type index second, the order in which the operands are stored.
H<Var> Interpreter::NewValue()
{
    const int32_t m = ReadOperand();
    const int32_t t = ReadOperand();
    const Type* type = module_->GetType(m, t);
    if (!type || !type->factory)
        RuntimeError(u"invalid byte-code");
    return type->factory();
}

// The byte code comes from the compiler of the same module; the checks below only keep
// a fault there from reading outside the tables.
void Interpreter::Execute(bool silent, const WH<Module>& running)
{
    // Stays bound to this run's stream: a nested run redirects code_, but restores it before
    // control comes back here.
    mStream& code = *code_;
    // A native function that destroyed the running module ends the run.
    while (code.position < code.size && running.Get()) {
        const uint8_t opcode = code.buffer[code.position++];
        switch (opcode) {
        case codeNop:
            break;
        // The operand is the number of variables to keep, not to drop: with five variables and n =
        // 3, indices 3 and 4 go.
        case codeEndScope: {
            const int32_t n = ReadOperand();
            if (n < 0)
                RuntimeError(u"invalid byte-code");
            module_->DropVariables(static_cast<size_t>(n));
            break;
        }
        case codeCallOperator: {
            const int32_t m = ReadOperand();
            const int32_t op = ReadOperand();
            const int32_t index = ReadOperand();
            const Module* target = module_->FindModule(m);
            if (!target || op < 0 || op >= kOperatorCount || index < 0 ||
                static_cast<size_t>(index) >= target->GetOperator(op).overloads.size())
                RuntimeError(u"invalid byte-code");
            // The call may destroy the running module, so nothing after it touches module_ before
            // the loop condition has checked the handle.
            target->GetOperator(op).overloads[index].function(stack_);
            break;
        }
        case codeCallFunction: {
            const int32_t m = ReadOperand();
            const int32_t f = ReadOperand();
            const int32_t index = ReadOperand();
            const Function* function = module_->GetFunction(m, f);
            if (!function || index < 0 || static_cast<size_t>(index) >= function->overloads.size())
                RuntimeError(u"invalid byte-code");
            function->overloads[index]->function(stack_);
            break;
        }
        case codePushConstant: {
            H<Var> value = NewValue();
            // The value's bytes follow the two operands directly; reading them from the same
            // stream leaves the position at the next opcode.
            value->ReadFrom(code);
            stack_.Push(std::move(value));
            break;
        }
        case codePushVariable: {
            const int32_t m = ReadOperand();
            const int32_t v = ReadOperand();
            const VariableEntry* variable = module_->GetVariable(m, v);
            if (!variable || !variable->value)
                RuntimeError(u"invalid byte-code");
            // Pushes the handle, so the stack and the variable share one value object.
            stack_.Push(variable->value);
            break;
        }
        case codeNewLocal:
            // The new local's index is the current variable count, so locals must be created in
            // the order the compiler numbered them.
            module_->AppendLocal(NewValue());
            break;
        case codeEndStatement: {
            H<Var> value;
            // Pops from the top down, so the last value pushed is printed first; silent runs still
            // empty the stack.
            while (stack_.TryPop(value))
                if (!silent)
                    value->Print();
            break;
        }
        default:
            RuntimeError(u"invalid byte-code");
        }
    }
}

} // namespace x::script
