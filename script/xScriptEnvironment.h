#pragma once
#include "base/xSmartPtr.h"

#include <cstdint>

namespace x::script {

class Compiler;
class Interpreter;
class SystemModule;

// The run time of the script language: one compiler, one interpreter and the system
// module (id 0), and the ids of the modules attached to it. Ids are never reused.
class Environment : public RefCount {
public:
    Environment();
    ~Environment() override;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    int32_t NextModuleId() { return nextModuleId_++; }

    Compiler* GetCompiler() const { return compiler_.GetPtr(); }
    Interpreter* GetInterpreter() const { return interpreter_.GetPtr(); }
    SystemModule* GetSystemModule() const { return systemModule_.GetPtr(); }

private:
    H<Compiler> compiler_;
    H<Interpreter> interpreter_;
    H<SystemModule> systemModule_;
    int32_t nextModuleId_ = 0;
};

} // namespace x::script
