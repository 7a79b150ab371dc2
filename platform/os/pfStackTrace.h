#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {

// The return addresses on the calling thread's stack, innermost first, from glibc's
// backtrace; the caller's own frame comes first unless `skip` leaves out that many.
// Answers how many were written.
int CaptureStack(uintptr_t* addresses, int capacity, int skip = 0);

// What the debug information tells of one code address.
struct FrameSymbol {
    struct Local {
        std::string name;
        bool parameter = false;
    };
    // None: no debug information covers the address; Failed: it does, but its scopes
    // could not be read; Found: `locals` holds the frame's parameters and variables.
    enum class Scope { None, Failed, Found };

    std::string name;   // demangled; empty when no symbol covers the address
    std::string file;   // empty when no line information covers it
    int line = 0;
    Scope scope = Scope::None;
    std::vector<Local> locals;   // the function's own first, then those of inner blocks
};

// The symbol handler of the running process. Names come from the dynamic symbols
// (dladdr), else from the modules' own symbol tables; source lines and locals from their
// DWARF information, through libdw. Modules loaded after Load are not known to it.
// Not synchronised: one thread at a time.
class SymbolTable {
public:
    SymbolTable();
    ~SymbolTable();
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    bool Load();   // false when the process's modules cannot be read
    bool IsLoaded() const;
    // A return address is described by the call just before it; `exact` takes the
    // address itself, as for the instruction a fault stopped at.
    FrameSymbol Describe(uintptr_t address, bool exact) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Where a code address lies: the module's file and the offset of the address in it.
struct CodeLocation {
    std::string module;
    uintptr_t offset = 0;
};
CodeLocation LocateCode(uintptr_t address);

// The modules of the process with their load addresses, the program first.
struct LoadedModule {
    std::string path;
    uintptr_t base = 0;
};
std::vector<LoadedModule> GetLoadedModules();

} // namespace pf
