/*
 * Holds what a module defines (types, functions, operators, variables and their names) and
 * resolves names and ids across the modules it sees. Definitions are addressed by module id and
 * index; names_ maps a name to such an address, and visible_ maps ids to weak handles, so a module
 * that is gone is skipped. Compile and Run hand the work to the environment's compiler and
 * interpreter, and both need the module to be attached to an environment first. During a run the
 * interpreter appends and drops variables here, which keeps variables_ and variableNames_ equally
 * long.
 */
#include "script/xScriptModule.h"

#include "script/xScriptCompiler.h"
#include "script/xScriptInterpreter.h"
#include "script/xScriptSystemModule.h"

namespace x::script {

namespace {

// A range of operator codes, both ends included, that share one level; the higher level binds
// tighter, so multiplication at 9 goes before addition at 8.
struct Precedence {
    int32_t first, last, level;
};

// The same in every module; the compiler reads them from the module it compiles.
constexpr Precedence kPrecedences[] = {
    {opIncrement, opNot, 11},
    {opPow, opPow, 10},
    {opMul, opMod, 9},
    {opAdd, opSub, 8},
    {opLessEqual, opGreater, 7},
    {opEqual, opNotEqual, 6},
    {opXor, opXor, 5},
    {opAnd, opAnd, 4},
    {opOr, opOr, 3},
    {opAssign, opPowAssign, 2},
    {opComma, opComma, 1},
};

} // namespace

Module::Module(Environment* environment)
{
    for (const Precedence& p : kPrecedences)
        for (int32_t op = p.first; op <= p.last; ++op)
            operators_[op].precedence = p.level;
    SetEnvironment(environment);
}

Module::~Module() = default;

// Works once: a module with an id keeps it and its environment, as ids are baked into name entries
// and byte code. The id must be set before linking, because LinkModule uses it as the key.
void Module::SetEnvironment(Environment* environment)
{
    if (id_ >= 0 || !environment)
        return;
    environment_ = environment;
    id_ = environment->NextModuleId();
    LinkModule(this);
    LinkModule(environment->GetSystemModule());
}

// Accepts null, which is what the environment returns for the system module while that module is
// still being built.
void Module::LinkModule(Module* module)
{
    if (module)
        visible_[module->id_] = module;
}

// Looks only at the module's own names, so a type may share its name with one in another visible
// module. The index recorded is the type's place in types_.
bool Module::AddType(const std::u16string& name, std::unique_ptr<Type> type)
{
    if (!type || names_.count(name))
        return false;
    types_.push_back(std::move(type));
    names_[name] = {nameType, id_, static_cast<int32_t>(types_.size() - 1)};
    return true;
}

// Takes the first visible module that knows the name. If that is another module, or none, this one
// gets a new function; if it is this one, the call fails unless the system module is overloading
// its own function. Adding "min" twice there gives one function with overloads 0 and 1.
bool Module::AddFunction(const std::u16string& name, std::unique_ptr<FunctionOverload> overload)
{
    if (!overload)
        return false;
    const Module* holder = nullptr;
    NameEntry held;
    for (const auto& [id, module] : visible_) {
        if (const Module* m = module.Get()) {
            const auto found = m->names_.find(name);
            if (found != m->names_.end()) {
                holder = m;
                held = found->second;
                break;
            }
        }
    }
    if (!holder || holder != this) {
        auto function = std::make_unique<Function>();
        function->overloads.push_back(std::move(overload));
        functions_.push_back(std::move(function));
        names_[name] = {nameFunction, id_, static_cast<int32_t>(functions_.size() - 1)};
        return true;
    }
    // Only the system module overloads its own names.
    if (id_ == 0 && held.kind == nameFunction && held.moduleId == id_) {
        functions_[held.index]->overloads.push_back(std::move(overload));
        return true;
    }
    return false;
}

void Module::AddOperator(int32_t op, const OperatorOverload& overload)
{
    if (op >= 0 && op < kOperatorCount)
        operators_[op].overloads.push_back(overload);
}

// An existing entry for the same name is replaced, so the name leads to the newest variable while
// the older one keeps its index.
void Module::AddVariable(H<Var> value, const std::u16string& name, int32_t typeIndex, int32_t isConst)
{
    variables_.push_back({typeIndex, isConst, std::move(value)});
    variableNames_.push_back(name);
    names_[name] = {nameVariable, id_, static_cast<int32_t>(variables_.size() - 1)};
}

void Module::AppendLocal(H<Var> value)
{
    variables_.push_back({0, 0, std::move(value)});
    // An empty name keeps the two lists in step; DropVariables has nothing to unregister for it.
    variableNames_.emplace_back();
}

bool Module::DeclareFunction(const std::u16string& signature, NativeFunction function)
{
    Environment* environment = environment_.Get();
    if (!environment || !function)
        return false;
    return environment->GetCompiler()->DeclareFunction(*this, signature, function);
}

void Module::Compile(const std::u16string& text)
{
    Environment* environment = environment_.Get();
    if (!environment)
        return;
    source_ = text;
    // A count above one means a run still holds this code, so compilation gets a fresh stream and
    // the run's bytes stay unchanged. Otherwise the stream is used again.
    if (code_.use_count() > 1)
        code_ = std::make_shared<mStream>(1024);
    environment->GetCompiler()->Compile(*this);
}

void Module::Run(uint32_t flags)
{
    if (Environment* environment = environment_.Get())
        environment->GetInterpreter()->Run(this, flags);
}

// Keeps the first n variables and does nothing if there are no more than that. Names are
// unregistered before the lists shrink, since the loop still reads them.
void Module::DropVariables(size_t n)
{
    for (size_t i = variables_.size(); i > n; --i) {
        const std::u16string& name = variableNames_[i - 1];
        if (name.empty())
            continue;
        const auto found = names_.find(name);
        // The name is erased only if it still leads to this very variable; one that has since been
        // given to something else stays.
        if (found != names_.end() && found->second == NameEntry{nameVariable, id_, static_cast<int32_t>(i - 1)})
            names_.erase(found);
    }
    if (variables_.size() > n) {
        variables_.resize(n);
        variableNames_.resize(n);
    }
}

// With shorten set, an unknown qualified name is retried with its innermost namespace removed each
// time: "a:b:x", then "a:x", then "x". This lets code inside a namespace reach names of the
// enclosing ones.
NameEntry Module::FindOwnName(const std::u16string& name, bool shorten) const
{
    auto found = names_.find(name);
    if (found != names_.end())
        return found->second;
    const size_t last = name.rfind(u':');
    if (!shorten || last == std::u16string::npos)
        return {};
    const std::u16string_view tail = std::u16string_view(name).substr(last);   // ":x"
    std::u16string form = name.substr(0, last);
    for (;;) {
        const size_t cut = form.rfind(u':');
        if (cut == std::u16string::npos) {
            form.assign(tail.substr(1));
        } else {
            form.resize(cut);
            form.append(tail);
        }
        found = names_.find(form);
        if (found != names_.end())
            return found->second;
        if (cut == std::u16string::npos)
            return {};
        // Cuts the tail off again, leaving the enclosing namespace for the next round: "a:x" goes
        // back to "a".
        form.resize(cut);
    }
}

NameEntry Module::FindName(const std::u16string& name) const { return FindVisible(name, true); }

NameEntry Module::FindNameExact(const std::u16string& name) const { return FindVisible(name, false); }

// Tries every shortened form in one module before going on to the next, so a short match in an
// earlier module wins over a full match in a later one.
NameEntry Module::FindVisible(const std::u16string& name, bool shorten) const
{
    for (const auto& [id, module] : visible_) {
        if (const Module* m = module.Get()) {
            const NameEntry entry = m->FindOwnName(name, shorten);
            if (entry.kind != nameNone)
                return entry;
        }
    }
    return {};
}

TypeRef Module::FindType(const std::u16string& name) const
{
    const NameEntry entry = FindName(name);
    // A variable or function found under the name counts as no type; the search does not go on
    // behind it.
    if (entry.kind != nameType)
        return {-1, -1, false};
    return {entry.moduleId, entry.index, false};
}

// Matches the name as written, without shortening, so the same last part in an enclosing namespace
// does not count.
bool Module::HasName(const std::u16string& name) const { return FindNameExact(name).kind != nameNone; }

Module* Module::FindModule(int32_t moduleId) const
{
    if (moduleId < 0)
        return nullptr;
    const auto found = visible_.find(moduleId);
    return found == visible_.end() ? nullptr : found->second.Get();
}

bool Module::IsType(int32_t moduleId, int32_t index) const { return GetType(moduleId, index) != nullptr; }

Type* Module::GetType(int32_t moduleId, int32_t index) const
{
    const Module* m = FindModule(moduleId);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->types_.size())
        return nullptr;
    return m->types_[index].get();
}

Function* Module::GetFunction(int32_t moduleId, int32_t index) const
{
    const Module* m = FindModule(moduleId);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->functions_.size())
        return nullptr;
    // Functions are held by pointer, so this address survives later additions to the list.
    return m->functions_[index].get();
}

VariableEntry* Module::GetVariable(int32_t moduleId, int32_t index) const
{
    Module* m = FindModule(moduleId);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->variables_.size())
        return nullptr;
    // Points into the vector itself, so it is good only until a variable is added or dropped.
    return &m->variables_[index];
}

std::u16string Module::GetName(NameKind kind, int32_t moduleId, int32_t index) const
{
    const NameEntry wanted{kind, moduleId, index};
    const std::u16string* first = nullptr;
    // Several names may lead to one entry; taking the smallest makes the answer independent of the
    // map's order. Only this module's own names are searched.
    for (const auto& [name, entry] : names_)
        if (entry == wanted && (!first || name < *first))
            first = &name;
    return first ? *first : std::u16string();
}

std::u16string Module::GetTypeName(int32_t moduleId, int32_t index) const { return GetName(nameType, moduleId, index); }

std::u16string Module::GetVariableName(int32_t moduleId, int32_t index) const
{
    return GetName(nameVariable, moduleId, index);
}

std::u16string Module::TypeText(const TypeRef& type) const
{
    std::u16string text = type.isConst ? u"const " : u"";
    const Module* m = FindModule(type.moduleId);
    if (!m || !IsType(type.moduleId, type.typeIndex))
        return text + u"unknown";
    // Asks the module that owns the type, because GetName does not look beyond its own names.
    return text + m->GetTypeName(type.moduleId, type.typeIndex);
}

void Module::CollectNames(NameMap& names) const
{
    names.clear();
    for (const auto& [id, module] : visible_)
        if (const Module* m = module.Get())
            for (const auto& [name, entry] : m->names_)
                names[name] = entry;
}

} // namespace x::script
