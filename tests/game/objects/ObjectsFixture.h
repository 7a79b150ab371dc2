#pragma once
// What the game-object suites share: the console with its variables, a program whose
// "/debuginfo" switch a test sets, the lines the program log receives, and nodes with
// their game objects.
#include "base/xMatrix.h"
#include "engine/frame/zoProgram.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoScene.h"
#include "game/objects/game_object.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace objtest {

using V3 = x::Vector3_<float>;

inline x::Matrix4x4 Translate(float x, float y, float z)
{
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// Every line given to the program log while it lives.
class ProgramLogLines {
public:
    ProgramLogLines()
    {
        Lines().clear();
        zo::SetProgramLog([](const std::u16string& text) { Lines().push_back(text); });
    }
    ~ProgramLogLines() { zo::SetProgramLog(nullptr); }
    ProgramLogLines(const ProgramLogLines&) = delete;
    ProgramLogLines& operator=(const ProgramLogLines&) = delete;

    static std::vector<std::u16string>& Lines()
    {
        static std::vector<std::u16string> lines;
        return lines;
    }
    std::vector<std::u16string> Take() { return std::exchange(Lines(), {}); }
};

// The console environment and the program, "/debuginfo" on unless a test turns it off.
class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_ = new zo::Environment;
        zo::SetEnvironment(env_.GetPtr());
        env_->Init();
        program_->debugInfo = true;
        programLog_.emplace();   // after the environment, which takes the hook for itself
    }
    void TearDown() override
    {
        zo::Scene::current = nullptr;
        programLog_.reset();
        zo::SetEnvironment(nullptr);
        env_ = nullptr;
    }
    void SetBool(const char16_t* name, bool value)
    {
        auto* var = env_->FindVar<x::script::BoolVar>(name);
        ASSERT_NE(var, nullptr);
        var->Set(value);
    }

    // What the program log received since the last take.
    std::vector<std::u16string> TakeProgramLog() { return programLog_ ? programLog_->Take() : std::vector<std::u16string>{}; }

    test::ScopedProgram<> program_;
    x::H<zo::Environment> env_;
    std::optional<ProgramLogLines> programLog_;
};

// A free node named by its maxName, carrying a plain game object.
inline x::H<zo::Node> NodeWithObject(const std::u16string& maxName, g::GameObject* object = nullptr)
{
    x::H<zo::Node> node(new zo::Node);
    node->maxName = maxName;
    node->name = maxName;
    node->SetNodeControl(object ? object : new g::GameObject);
    return node;
}

inline g::GameObject* ObjectOf(zo::Node* node) { return static_cast<g::GameObject*>(node->GetNodeControl()); }

} // namespace objtest

