#pragma once
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfInput.h"
#include "platform/input/pfKeyCodes.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingInputHost.h"
#include "ui/uiWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// One reported event as the owner sees it: the code, the id and the name of the window
// whose interface sent it ("-" for none, "?" for a window outside the tree).
struct Seen {
    int32_t code;
    int32_t id;
    std::string sender;
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& seen);

// A window tree over the process's keyboard and mouse, fed through the scripted input
// hub, with a clock the test moves. Each Step polls the devices, puts the mouse where the
// test asked, runs the root's Update with a fresh event list and records what it got.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static pf::InputHub& Hub() { return pf::GetInputHub(); }
    static zo::Mouse& Ms() { return *zo::GetMouse(); }

    // A window of the tree: absolute rectangle, id and name.
    static x::H<ui::Window> Make(const char* name, int32_t id, float left, float top, float width, float height);
    // A child appended to the parent (returns the child).
    static ui::Window* Add(ui::Window* parent, const char* name, int32_t id, float left = 0, float top = 0,
                           float width = 10, float height = 10);

    void MoveMouse(float x, float y);
    // Key presses and releases within the next step.
    void Press(int32_t code) { Hub().Key(code, true); }
    void Release(int32_t code) { Hub().Key(code, false); }
    void Tap(int32_t code)
    {
        Press(code);
        Release(code);
    }
    void Click(int32_t button = 0)
    {
        Hub().MouseButton(button, true);
        Hub().MouseButton(button, false);
    }

    std::vector<Seen> Step();
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // The name of the focus holder, "-" for none.
    static std::string Focus();
    std::string NameOf(const ui::BaseObject* sender) const;
    // Only the events of one code, or all but the mouse-over ones.
    static std::vector<Seen> Only(const std::vector<Seen>& events, int32_t code);
    static std::vector<Seen> WithoutMouseOver(const std::vector<Seen>& events);

    ManualClock clock{1'000'000, 1'000'000'000};
    RecordingInputHost host;
    x::H<ui::Window> root;
    float mouseX_ = -100, mouseY_ = -100;
};

} // namespace test
