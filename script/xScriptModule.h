#pragma once
#include "base/xMemoryStream.h"
#include "script/xScriptEnvironment.h"
#include "script/xScriptTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace x::script {

// A compiled script unit, and at the same time a namespace of types, functions and
// variables that other modules may see. Native code adds variables it shares with the
// scripts and functions described by a signature text; a script sees its own module,
// the system module and whatever was linked to it.
class Module : public RefCount {
public:
    struct OperatorEntry {
        int32_t precedence = 0;
        std::vector<OperatorOverload> overloads;
    };
    using NameMap = std::map<std::u16string, NameEntry>;

    explicit Module(Environment* environment = nullptr);
    ~Module() override;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Once only: takes the next id of the environment and sees itself and the system
    // module.
    void SetEnvironment(Environment* environment);
    void LinkModule(Module* module);

    bool AddType(const std::u16string& name, std::unique_ptr<Type> type);
    // Outside the system module a name this module already holds as a function is
    // refused; a name that the system module holds gets a function of this module.
    bool AddFunction(const std::u16string& name, std::unique_ptr<FunctionOverload> overload);
    void AddOperator(int32_t op, const OperatorOverload& overload);
    // No test for a name already held: the new variable takes the name over.
    void AddVariable(H<Var> value, const std::u16string& name, int32_t typeIndex, int32_t isConst);
    // "void Bind(string, string, string);": a native function bound by its signature.
    // Errors are thrown as compile errors placed in the signature text.
    bool DeclareFunction(const std::u16string& signature, NativeFunction function);

    // Both do nothing without an environment; errors reach the caller.
    void Compile(const std::u16string& text);
    void Run(uint32_t flags);

    // Drops the variables from index n on, with the names that point to them.
    void DropVariables(size_t n);

    // Name lookup over the visible modules in ascending id: in each the name whole,
    // then with its next-to-last component cut, one at a time (a:b:x, a:x, x).
    NameEntry FindName(const std::u16string& name) const;
    NameEntry FindNameExact(const std::u16string& name) const;
    TypeRef FindType(const std::u16string& name) const;   // module id -1 when none
    bool HasName(const std::u16string& name) const;
    bool IsType(int32_t moduleId, int32_t index) const;

    // Null for a module that is not visible or an index outside its table.
    Type* GetType(int32_t moduleId, int32_t index) const;
    Function* GetFunction(int32_t moduleId, int32_t index) const;
    VariableEntry* GetVariable(int32_t moduleId, int32_t index) const;
    Module* FindModule(int32_t moduleId) const;

    std::u16string GetName(NameKind kind, int32_t moduleId, int32_t index) const;
    std::u16string GetTypeName(int32_t moduleId, int32_t index) const;
    std::u16string GetVariableName(int32_t moduleId, int32_t index) const;
    // "const int"; "unknown" for a type that is not found. For compile error messages.
    std::u16string TypeText(const TypeRef& type) const;
    // Every name of every visible module; a later module's entry replaces an earlier one.
    void CollectNames(NameMap& names) const;

    int32_t GetId() const { return id_; }
    Environment* GetEnvironment() const { return environment_.Get(); }
    const std::u16string& GetSource() const { return source_; }
    mStream& GetCode() { return *code_; }
    // What a run holds while it reads the code, so that compiling the module meanwhile
    // writes a new stream instead of the one being run.
    std::shared_ptr<mStream> ShareCode() const { return code_; }
    size_t GetVariableCount() const { return variables_.size(); }
    size_t GetTypeCount() const { return types_.size(); }
    size_t GetFunctionCount() const { return functions_.size(); }
    const OperatorEntry& GetOperator(int32_t op) const { return operators_[op]; }
    // A value the byte code creates: it has no name and lives until the run ends.
    void AppendLocal(H<Var> value);

    const std::map<int32_t, WH<Module>>& GetVisibleModules() const { return visible_; }
    // This module's own entry of a name, whole or (when shortening) in its shorter forms.
    NameEntry FindOwnName(const std::u16string& name, bool shorten) const;

private:
    NameEntry FindVisible(const std::u16string& name, bool shorten) const;

    WH<Environment> environment_;
    std::map<int32_t, WH<Module>> visible_;
    std::u16string source_;
    std::shared_ptr<mStream> code_ = std::make_shared<mStream>(1024);
    std::array<OperatorEntry, kOperatorCount> operators_;
    std::vector<std::unique_ptr<Type>> types_;
    std::vector<std::unique_ptr<Function>> functions_;
    std::vector<VariableEntry> variables_;
    std::vector<std::u16string> variableNames_;   // the name each variable was added under
    std::unordered_map<std::u16string, NameEntry> names_;
    int32_t id_ = -1;
};

} // namespace x::script
