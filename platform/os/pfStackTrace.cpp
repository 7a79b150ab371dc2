#include "platform/os/pfStackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pf {

namespace {

constexpr int kMaxCapture = 256;
// Deeper than any namespace, class and block nesting of a real source.
constexpr int kMaxScopeNesting = 64;

std::string Demangle(const char* name)
{
    if (!name || !*name)
        return {};
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !plain)
        return name;
    std::string result(plain);
    std::free(plain);
    return result;
}

bool IsFunctionScope(int tag)
{
    return tag == DW_TAG_subprogram || tag == DW_TAG_inlined_subroutine;
}

// Entries without addresses of their own that may still hold a function's definition:
// clang writes a function defined in a namespace block inside that namespace's entry,
// where gcc refers to it from the unit's top level.
bool MayHoldDefinitions(int tag)
{
    return tag == DW_TAG_namespace || tag == DW_TAG_class_type || tag == DW_TAG_structure_type ||
           tag == DW_TAG_union_type;
}

// The scopes below `parent` that hold `pc`, outermost first. dwarf_getscopes stops at
// every entry without addresses, so it never finds what clang writes inside a namespace.
void FindScopesInward(Dwarf_Die* parent, Dwarf_Addr pc, int nesting, std::vector<Dwarf_Die>& chain)
{
    Dwarf_Die child;
    if (nesting >= kMaxScopeNesting || dwarf_child(parent, &child) != 0)
        return;
    do {
        if (MayHoldDefinitions(dwarf_tag(&child))) {
            const size_t before = chain.size();
            FindScopesInward(&child, pc, nesting + 1, chain);
            if (chain.size() > before)
                return;
        } else if (dwarf_haspc(&child, pc) > 0) {
            chain.push_back(child);
            FindScopesInward(&child, pc, nesting + 1, chain);
            return;
        }
    } while (dwarf_siblingof(&child, &child) == 0);
}

// The unit whose code holds `pc`. libdw looks it up in the address-range table, which
// clang writes only on request and then without the start of a unit's main code
// section; the units' own ranges decide.
Dwarf_Die* FindUnit(Dwfl_Module* module, Dwarf_Addr pc, Dwarf_Addr& bias)
{
    Dwarf_Die* unit = dwfl_module_addrdie(module, pc, &bias);
    if (unit && dwarf_haspc(unit, pc - bias) > 0)
        return unit;
    for (unit = dwfl_module_nextcu(module, nullptr, &bias); unit;
         unit = dwfl_module_nextcu(module, unit, &bias)) {
        if (dwarf_haspc(unit, pc - bias) > 0)
            return unit;
    }
    return nullptr;
}

// The parameters and variables declared directly in one scope, in declaration order.
void CollectLocals(Dwarf_Die* scope, std::vector<FrameSymbol::Local>& out)
{
    Dwarf_Die child;
    if (dwarf_child(scope, &child) != 0)
        return;
    do {
        const int tag = dwarf_tag(&child);
        if (tag != DW_TAG_formal_parameter && tag != DW_TAG_variable)
            continue;
        const char* name = dwarf_diename(&child);
        if (name && *name)
            out.push_back({name, tag == DW_TAG_formal_parameter});
    } while (dwarf_siblingof(&child, &child) == 0);
}

} // namespace

int CaptureStack(uintptr_t* addresses, int capacity, int skip)
{
    if (!addresses || capacity <= 0)
        return 0;
    void* frames[kMaxCapture];
    const int wanted = std::min(kMaxCapture, capacity + std::max(skip, 0) + 1);
    const int count = backtrace(frames, wanted);
    const int first = std::max(skip, 0) + 1;   // this function's own frame
    int written = 0;
    for (int i = first; i < count && written < capacity; ++i)
        addresses[written++] = reinterpret_cast<uintptr_t>(frames[i]);
    return written;
}

struct SymbolTable::State {
    char* debugInfoPath = nullptr;
    Dwfl_Callbacks callbacks = {};
    Dwfl* dwfl = nullptr;
};

SymbolTable::SymbolTable() : state_(std::make_unique<State>()) {}

SymbolTable::~SymbolTable()
{
    if (state_->dwfl)
        dwfl_end(state_->dwfl);
}

bool SymbolTable::Load()
{
    if (state_->dwfl)
        return true;
    state_->callbacks.find_elf = dwfl_linux_proc_find_elf;
    state_->callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
    state_->callbacks.debuginfo_path = &state_->debugInfoPath;
    Dwfl* dwfl = dwfl_begin(&state_->callbacks);
    if (!dwfl)
        return false;
    dwfl_report_begin(dwfl);
    const int rc = dwfl_linux_proc_report(dwfl, getpid());
    if (rc != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
        dwfl_end(dwfl);
        return false;
    }
    state_->dwfl = dwfl;
    return true;
}

bool SymbolTable::IsLoaded() const { return state_->dwfl != nullptr; }

FrameSymbol SymbolTable::Describe(uintptr_t address, bool exact) const
{
    FrameSymbol symbol;
    if (address == 0)
        return symbol;
    // A return address points after its call, which may be the next line or function.
    const uintptr_t pc = exact ? address : address - 1;

    Dl_info info = {};
    if (dladdr(reinterpret_cast<void*>(pc), &info) != 0 && info.dli_sname)
        symbol.name = Demangle(info.dli_sname);
    if (!state_->dwfl)
        return symbol;
    Dwfl_Module* module = dwfl_addrmodule(state_->dwfl, pc);
    if (!module)
        return symbol;
    if (symbol.name.empty())
        symbol.name = Demangle(dwfl_module_addrname(module, pc));

    Dwarf_Addr bias = 0;
    Dwarf_Die* unit = FindUnit(module, pc, bias);
    if (!unit)
        return symbol;
    if (Dwarf_Line* line = dwarf_getsrc_die(unit, pc - bias)) {
        int lineNumber = 0;
        const char* file = dwarf_linesrc(line, nullptr, nullptr);
        if (file && dwarf_lineno(line, &lineNumber) == 0) {
            symbol.file = file;
            symbol.line = lineNumber;
        }
    }
    Dwarf_Die* scopes = nullptr;
    const int count = dwarf_getscopes(unit, pc - bias, &scopes);
    if (count < 0) {
        symbol.scope = FrameSymbol::Scope::Failed;
        return symbol;
    }
    // Innermost first; the frame's own function ends the walk outwards, so the
    // unit's globals never count as locals.
    std::vector<Dwarf_Die> inward;   // the frame's function, then its blocks holding pc
    for (int i = 0; i < count; ++i) {
        inward.insert(inward.begin(), scopes[i]);
        if (IsFunctionScope(dwarf_tag(&scopes[i])))
            break;
    }
    std::free(scopes);
    if (inward.empty() || !IsFunctionScope(dwarf_tag(&inward.front()))) {
        inward.clear();
        std::vector<Dwarf_Die> chain;
        FindScopesInward(unit, pc - bias, 0, chain);
        for (size_t i = chain.size(); i-- > 0 && inward.empty();) {
            if (IsFunctionScope(dwarf_tag(&chain[i])))
                inward.assign(chain.begin() + static_cast<std::ptrdiff_t>(i), chain.end());
        }
    }
    if (!inward.empty()) {
        symbol.scope = FrameSymbol::Scope::Found;
        for (Dwarf_Die& scope : inward)
            CollectLocals(&scope, symbol.locals);
    }
    return symbol;
}

CodeLocation LocateCode(uintptr_t address)
{
    CodeLocation location;
    Dl_info info = {};
    if (dladdr(reinterpret_cast<void*>(address), &info) != 0) {
        if (info.dli_fname)
            location.module = info.dli_fname;
        location.offset = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    return location;
}

std::vector<LoadedModule> GetLoadedModules()
{
    std::vector<LoadedModule> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& list = *static_cast<std::vector<LoadedModule>*>(data);
            std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (list.empty() && path.empty()) {
                // The program itself is listed first, without a name.
                char buffer[4096];
                const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
                if (length > 0)
                    path.assign(buffer, static_cast<size_t>(length));
            }
            if (!path.empty())
                list.push_back({path, static_cast<uintptr_t>(info->dlpi_addr)});
            return 0;
        },
        &modules);
    return modules;
}

} // namespace pf
