/*
 * Drives a window tree one frame at a time with scripted input and turns what the root reports
 * into values a test can compare. Input queued in the hub and a position given to MoveMouse take
 * effect at the next Step, which advances the clock, polls the devices, updates the root and names
 * each event's sender. SetUp and TearDown clear the input, focus and capture state that the whole
 * process shares, so one test does not reach into the next.
 */
#include "UiFixture.h"

#include "ui/uiClip.h"

#include <functional>
#include <ostream>

namespace test {

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{" << seen.code << ", " << seen.id << ", " << seen.sender << "}";
}

void UiFixture::SetUp()
{
    Hub().Reset();
    host.hasDevice = true;
    host.backBuffer = {0, 0, 640, 480};
    zo::CreateInput(false, false);
    Ms().mode = 1;
    ui::Window::ResetFocusAndCapture();
    ui::ClipRect = {};
    ui::DrawAllFrames = false;
    Step();   // the devices acquire at their first read
}

void UiFixture::TearDown()
{
    // The tree goes first, so the checks see whether its dying windows gave up the focus and the
    // capture.
    root = nullptr;
    EXPECT_EQ(ui::FocusWindow, nullptr) << "a dead window still holds the focus";
    EXPECT_EQ(ui::CaptureWindow, nullptr) << "a dead window still holds the capture";
    ui::Window::ResetFocusAndCapture();
    zo::DestroyInput();
    Hub().Reset();
}

// Widens the name byte by byte, so it must be plain ASCII.
x::H<ui::Window> UiFixture::Make(const char* name, int32_t id, float left, float top, float width, float height)
{
    x::H<ui::Window> w(new ui::Window);
    w->name = std::u16string(name, name + std::char_traits<char>::length(name));
    w->id = id;
    w->pos.SetOffset({left, top});
    w->size.SetOffset({width, height});
    return w;
}

// The local handle ends with the call, so the returned pointer is good for as long as the parent
// keeps the child.
ui::Window* UiFixture::Add(ui::Window* parent, const char* name, int32_t id, float left, float top, float width,
                           float height)
{
    x::H<ui::Window> w = Make(name, id, left, top, width, height);
    parent->AddChild(w.GetPtr());
    return w.GetPtr();
}

void UiFixture::MoveMouse(float x, float y)
{
    mouseX_ = x;
    mouseY_ = y;
}

std::vector<Seen> UiFixture::Step()
{
    clock.AdvanceSeconds(1.0 / 60);
    zo::UpdateInput();
    // Written after the poll, which would otherwise decide the position.
    Ms().x = mouseX_;
    Ms().y = mouseY_;
    std::vector<Seen> seen;
    if (!root)
        return seen;
    ui::EventList list;
    root->Update(list);
    for (const ui::Event& e : list)
        seen.push_back({e.code, e.id, NameOf(e.sender)});
    return seen;
}

std::string UiFixture::Focus()
{
    if (!ui::FocusWindow)
        return "-";
    return std::string(ui::FocusWindow->name.begin(), ui::FocusWindow->name.end());
}

std::string UiFixture::NameOf(const ui::BaseObject* sender) const
{
    if (!sender)
        return "-";
    // Compared with the windows of the tree, never read through.
    std::string found = "?";
    // Follows modalChild as well as childs, so a modal window's events get a name too.
    std::function<void(ui::Window*)> walk = [&](ui::Window* w) {
        if (static_cast<const ui::BaseObject*>(w) == sender)
            found = std::string(w->name.begin(), w->name.end());
        for (const x::H<ui::Window>& child : w->childs)
            if (child)
                walk(child.GetPtr());
        if (w->modalChild)
            walk(w->modalChild.GetPtr());
    };
    if (root)
        walk(root.GetPtr());
    return found;
}

std::vector<Seen> UiFixture::Only(const std::vector<Seen>& events, int32_t code)
{
    std::vector<Seen> out;
    for (const Seen& e : events)
        if (e.code == code)
            out.push_back(e);
    return out;
}

std::vector<Seen> UiFixture::WithoutMouseOver(const std::vector<Seen>& events)
{
    std::vector<Seen> out;
    for (const Seen& e : events)
        if (e.code != ui::kEventMouseOver)
            out.push_back(e);
    return out;
}

} // namespace test
