#pragma once
// Header-only: the suites that use it link the program frame themselves.
#include "base/xMiniDump.h"
#include "engine/frame/zoProgram.h"
#include "tests/support/TempFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace test {

// Sets an environment variable while it lives and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A process-wide program for one test, its per-user folders in a fresh temporary folder.
// P is zo::Program or a test's own derived class constructed from the name.
template <class P = zo::Program>
class ScopedProgram {
public:
    explicit ScopedProgram(const std::u16string& name = u"Test")
        : data_("XDG_DATA_HOME", home_.Native("data")), runtime_("XDG_RUNTIME_DIR", home_.Native("run")),
          prefix_(x::CrashDumpPrefix)
    {
        home_.MakeFolder("run");
        chmod(home_.Native("run").c_str(), 0700);
        program_ = new P(name);   // it makes itself the process's program
    }
    ~ScopedProgram()
    {
        if (zo::GetProgram() == program_)
            zo::SetProgram(nullptr);
        x::SetCrashPrefix(prefix_);
    }
    ScopedProgram(const ScopedProgram&) = delete;
    ScopedProgram& operator=(const ScopedProgram&) = delete;

    P* operator->() const { return program_; }
    P& operator*() const { return *program_; }
    P* Get() const { return program_; }
    const TempFolder& Home() const { return home_; }
    // The per-user folder of the program, native.
    std::string DataFolder(const std::string& name) const { return home_.Native("data/" + name); }

private:
    TempFolder home_;
    ScopedEnv data_;
    ScopedEnv runtime_;
    std::u16string prefix_;
    P* program_ = nullptr;
};

} // namespace test
