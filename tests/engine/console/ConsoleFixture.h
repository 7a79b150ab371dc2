/*
 * Gives the console tests a console that runs without a screen: a canvas that records drawing
 * calls in vectors, and fixtures that feed the console keys. Press is the base of the rest: it
 * queues key events, runs a frame and updates the console, and Open, Enter and Output are built on
 * it. SetUp makes the console current after the input fixture is ready, and TearDown undoes this
 * in reverse.
 */
#pragma once
#include "InputFixture.h"
#include "engine/console/zoConsol.h"
#include "engine/console/zoEngineCommands.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoScene.h"
#include "platform/input/pfKeyCodes.h"
#include "tests/support/TestProgram.h"

#include <string>
#include <vector>

namespace test {

// Records what the console draws, one text a call.
class RecordingCanvas : public zo::ConsoleCanvas {
public:
    bool IsReady() const override { return ready; }
    void Begin() override { calls.push_back("begin"); }
    void End() override { calls.push_back("end"); }
    float GetScreenWidth() const override { return width; }
    float GetScreenHeight() const override { return height; }
    float GetLineSpacing() const override { return lineSpacing; }
    float GetCharHeight() const override { return 16; }
    // Every character 8 pixels wide.
    float GetTextWidth(const std::u16string& text) const override { return 8.0f * static_cast<float>(text.size()); }
    void DrawText(float x, float y, const std::u16string& text, const x::Color4_<float>&, bool right) override
    {
        texts.push_back({x, y, text, right});
    }
    void DrawRect(float x0, float y0, float x1, float y1, const x::Color4_<float>&) override
    {
        rects.push_back({x0, y0, x1, y1});
    }
    void DrawBackground(float, float, float x1, float y1, float, float tv0, float, float tv1,
                        const x::Color4_<float>&) override
    {
        // Keeps the right and bottom edges and the two vertical texture coordinates; the other
        // arguments are dropped, so a test cannot check them.
        backgrounds.push_back({x1, y1, tv0, tv1});
    }

    struct Text {
        float x, y;
        std::u16string text;
        bool right;
    };
    bool ready = true;
    float width = 640, height = 480, lineSpacing = 20;
    std::vector<std::string> calls;
    std::vector<Text> texts;
    std::vector<std::vector<float>> rects;
    std::vector<std::vector<float>> backgrounds;
};

// A program in "/debuginfo", the scripted keyboard, the environment and the console.
class ConsoleFixture : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        // Without this the grave key would not open the console, and Open would have no effect.
        program->debugInfo = true;
        console = new zo::Consol;
        zo::SetConsol(console.GetPtr());
    }
    void TearDown() override
    {
        // The current console is cleared before the handle lets go, so nothing can reach the
        // console through it while the rest is taken down.
        zo::SetConsol(nullptr);
        console = nullptr;
        InputFixture::TearDown();
    }
    // One key pressed in a frame, then the console's frame.
    void Press(int32_t code, const std::vector<int32_t>& held = {})
    {
        for (int32_t h : held)
            Hub().Key(h, true);
        // Down and up are both queued before the frame, so one frame sees the whole press. Held
        // keys go down earlier and are released only after the console's update, and the last
        // frame takes in their release before the next Press.
        Hub().Key(code, true);
        Hub().Key(code, false);
        Frame();
        console->Update();
        for (int32_t h : held)
            Hub().Key(h, false);
        Frame();
    }
    void Open()
    {
        // The key toggles, so pressing it on an open console would close it.
        if (!console->open)
            Press(pf::kKeyGrave);
    }
    void Enter(const std::u16string& text)
    {
        console->GetEdit().text = text;
        console->GetEdit().SetCursor(static_cast<int32_t>(text.size()), true);
        Press(pf::kKeyEnter);
    }
    // The lines the typed text printed, after its echo.
    std::vector<std::u16string> Output(const std::u16string& text)
    {
        // With the old lines gone, the first line left is the echo, which is cut off below. A line
        // that is not echoed would lose its first real output instead.
        console->Clear();
        Enter(text);
        std::vector<std::u16string> lines = console->GetLines();
        EXPECT_FALSE(lines.empty());
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }

    ScopedProgram<> program;
    x::H<zo::Consol> console;
};

// The engine's commands installed and the console open; the scene and the camera a test
// made current are let go after it.
class EngineCommandsFixture : public ConsoleFixture {
protected:
    void SetUp() override
    {
        zo::InstallEngineCommands();
        ConsoleFixture::SetUp();
        Open();
    }
    void TearDown() override
    {
        // These are static and outlast the test, so a scene or camera left here would reach the
        // next one.
        zo::Scene::current = nullptr;
        zo::Camera::current = nullptr;
        ConsoleFixture::TearDown();
    }
};

} // namespace test
