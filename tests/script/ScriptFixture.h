#pragma once
#include "ScriptTestUtil.h"
#include "script/xScriptInterpreter.h"
#include "script/xScriptModule.h"
#include "script/xScriptVar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// One environment and one module, as the console keeps them, with everything the
// scripts print collected: each printed value one entry.
class ScriptFixture : public ::testing::Test {
protected:
    ScriptFixture() : module(&environment) {}

    void SetUp() override
    {
        savedPrint_ = x::script::PrintFunc;
        x::script::PrintFunc = &Collect;
        Printed().clear();
    }
    void TearDown() override { x::script::PrintFunc = savedPrint_; }

    static std::vector<std::u16string>& Printed()
    {
        static std::vector<std::u16string> printed;
        return printed;
    }
    static void Collect(const std::u16string& text) { Printed().push_back(text); }

    // Compiles and runs with printing; answers the printed values joined by blanks,
    // or the error text.
    std::u16string Run(const std::u16string& text, uint32_t flags = 0)
    {
        Printed().clear();
        try {
            module.Compile(text);
            module.Run(flags);
        } catch (const x::Exception& e) {
            return e.GetText();
        }
        return Joined();
    }

    // A table of texts and what each prints (or its error), each run in a printing run.
    struct Case {
        const char16_t* text;
        const char16_t* printed;
    };
    void ExpectRuns(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(Narrow(c.text));
            EXPECT_EQ(Run(c.text), c.printed);
        }
    }

    static std::u16string Joined()
    {
        std::u16string out;
        for (const std::u16string& p : Printed())
            out += (out.empty() ? u"" : u" ") + p;
        return out;
    }

    x::script::Environment environment;
    x::script::Module module;

private:
    x::script::PrintFunction savedPrint_ = nullptr;
};

} // namespace test
