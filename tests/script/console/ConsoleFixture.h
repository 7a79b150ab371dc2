#pragma once
#include "ConsoleFakes.h"
#include "script/console/zoEnvironment.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// Collects what console variables print while no environment owns the hook.
class PrintCapture {
public:
    PrintCapture();
    ~PrintCapture();
    const std::vector<std::u16string>& Lines() const;
    std::u16string Joined() const;   // the lines joined by " | "
    void Clear();

private:
    x::script::PrintFunction previous_;
};

// An initialised environment on recording devices, as the program runs it; the program
// log (and so everything printed while no console is shown) goes to `log`.
class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override { MakeEnvironment(); }
    void TearDown() override { DropEnvironment(); }

    void MakeEnvironment();
    void DropEnvironment();

    // Compiles and runs silently in the environment's module; the error text or "".
    std::u16string Run(const std::u16string& text);
    // The printed value of an expression (its Print), "" on error.
    std::u16string Value(const std::u16string& name);
    // Everything the program log received since the last call, joined by " | ".
    std::u16string TakeLog();

    std::string ReadFile(const std::string& name) const;   // UTF-8 of a UTF-16 file
    void WriteFile(const std::string& name, const std::u16string& text) const;   // UTF-16 with FF FE

    LogCapture log;
    TempFolder folder;
    FakeDevices devices;
    x::H<zo::Environment> env;
};

} // namespace test
