// Drawing on the recording device: the viewport clip, the frames and their order.
#include "tests/engine/devices/DeviceFixture.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiClip.h"
#include "ui/uiScreenLines.h"
#include "ui/uiWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

using namespace ui;

// The lines the frames draw, one text a line: "colour: x0,y0 > x1,y1", batches marked.
class RecordingLines : public ScreenLines {
public:
    // Each window's frame arrives between its own pair of markers, so counting the "begin" entries
    // tells how many frames were drawn.
    void Begin() override { lines.push_back("begin"); }
    void AddScreenLine(const x::Vector3_<float>& a, const x::Vector3_<float>& b, const x::Color4_<float>& c) override
    {
        // Colours are told apart by exact comparison and alpha is not looked at; a near-white
        // comes out as "other" and fails the text comparison.
        const char* colour = c.r == 1 && c.g == 1 && c.b == 1 ? "white" : c.r == 1 && c.g == 1 && c.b == 0 ? "yellow" : "other";
        char text[96];
        std::snprintf(text, sizeof text, "%s: %g,%g > %g,%g", colour, a.x, a.y, b.x, b.y);
        lines.push_back(text);
        // Depth does not appear in the text, so it is checked here: frames lie at z = 0.
        EXPECT_EQ(a.z, 0);
        EXPECT_EQ(b.z, 0);
    }
    void End() override { lines.push_back("end"); }
    std::vector<std::string> lines;
};

// A window that notes the device viewport it is drawn in.
class Probe : public Window {
public:
    void RenderSelf(int32_t) override
    {
        // The viewport is noted before the throw, so a draw that fails still leaves its entry for
        // the test to read.
        seen.push_back(zo::GetGfxDevice()->currentViewport);
        if (throws)
            throw std::runtime_error("draw failed");
    }
    std::vector<zo::Viewport> seen;
    bool throws = false;
};

// Gives the tests a window of 800 by 600 pixels over a screen of 640 by 480 units, so that units
// and pixels differ and a missing scale shows up. The focus, the line renderer, the image renderer
// and DrawAllFrames are globals, which is why SetUp and TearDown both put them in a known state.
class UiRender : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        OpenWindow(true, 800, 600);
        MakeGfx();
        MakeDevice();
        renderer = new zo::ImageRenderer;
        zo::SetImageRenderer(renderer.GetPtr());
        // The renderer takes its scale from the back buffer, so this has to follow the making of
        // the device: 800 / 640 gives 1.25 pixels a unit.
        renderer->SetScreenRect(Device().backBufferRect);
        SetScreenLines(&lines);
        Window::ResetFocusAndCapture();
        DrawAllFrames = false;
    }
    void TearDown() override
    {
        // The global holds a plain pointer to the member lines, so it is cleared before the
        // fixture is destroyed.
        SetScreenLines(nullptr);
        DrawAllFrames = false;
        Window::ResetFocusAndCapture();
        // The global is emptied and the handle dropped while the device still exists; the base
        // class takes the device down last.
        zo::SetImageRenderer(nullptr);
        renderer = nullptr;
        DeviceFixture::TearDown();
    }
    static std::string Text(const zo::Viewport& v)
    {
        return std::to_string(v.X) + "," + std::to_string(v.Y) + " " + std::to_string(v.Width) + "x" +
               std::to_string(v.Height);
    }
    x::H<zo::ImageRenderer> renderer;
    RecordingLines lines;
};

// Narrow works on the values passed in and returns the result. In the first row the edges round to
// 10, 21, 100 and 300. The left edge is 12.5 pixels and goes to 12, the top 26.25 to 26. The width
// is 90 units, 112.5 pixels, drawn as 112 and not as 125 - 12 = 113; the height is 279 units,
// 348.75 pixels, so 349. A turned rectangle gets size 0, not a negative one.
TEST_F(UiRender, ViewportClipClampsRoundsScalesAndIntersects)
{
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        Rect rect;
        zo::Viewport current;
        bool scaled;
        const char* viewport;
    } cases[] = {
        // 800 by 600 pixels: 1.25 pixels a unit, each edge rounded first (ties to even).
        {"rounded, then scaled", {10.4f, 20.6f, 100.5f, 300}, {}, true, "12,26 112x349"},
        {"clamped to the screen", {-50, -10, 700, 500}, {}, true, "0,0 800x600"},
        // The vertical scale is a hair above 1.25, so 12.5 pixels round up.
        {"wholly off the screen", {700, 10, 800, 20}, {}, true, "800,13 0x13"},
        {"inside the viewport in force", {0, 0, 640, 480}, {}, true, "100,100 200x200"},
        {"turned over", {100, 100, 50, 50}, {}, true, "125,125 0x0"},
        {"not a number", {nan, nan, nan, nan}, {}, true, "0,0 0x0"},
        {"without a renderer: units are pixels", {10, 20, 30, 40}, {}, false, "10,20 20x20"},
    };
    // The rows leave the current viewport empty and it is filled in by index, so a row inserted or
    // moved in the table needs these indices changed too.
    cases[0].current = cases[1].current = cases[2].current = cases[4].current = cases[5].current = cases[6].current =
        zo::Viewport(pf::D3DVIEWPORT9{0, 0, 800, 600, 0, 1});
    cases[3].current = zo::Viewport(pf::D3DVIEWPORT9{100, 100, 200, 200, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no renderer set there is no scale to apply, and 10 to 30 units stay 20 pixels wide.
        zo::SetImageRenderer(c.scaled ? renderer.GetPtr() : nullptr);
        EXPECT_EQ(Text(ViewportClip::Narrow(c.rect, c.current)), c.viewport);
    }
}

TEST_F(UiRender, ViewportClipRestoresAlsoWhenTheDrawThrows)
{
    const zo::Viewport full = Device().currentViewport;
    {
        ViewportClip clip;
        // 320 by 240 units at 1.25 are 400 by 300 pixels. Push changes the device's viewport at
        // once.
        clip.Push({0, 0, 320, 240});
        EXPECT_EQ(Text(Device().currentViewport), "0,0 400x300");
        clip.Restore();
        EXPECT_EQ(Text(Device().currentViewport), Text(full));
        clip.Restore();   // once only
    }
    // A clipping window whose child fails to draw leaves the viewport as it was.
    x::H<Window> root(new Window);
    root->size.SetOffset({320, 240});
    root->clipChildren = true;
    x::H<Probe> child(new Probe);
    child->throws = true;
    root->AddChild(child.GetPtr());
    // The exception must reach the caller, and the viewport must be put back while the stack
    // unwinds.
    EXPECT_THROW(root->Render(0), std::runtime_error);
    ASSERT_EQ(child->seen.size(), 1u);
    // The child already saw the narrowed viewport, so the parent's clip is in force before its
    // children draw.
    EXPECT_EQ(Text(child->seen[0]), "0,0 400x300");
    EXPECT_EQ(Text(Device().currentViewport), Text(full));
    // Nested clips narrow each other.
    child->throws = false;
    child->clipChildren = true;
    child->pos.SetOffset({160, 120});
    // The child reaches from 160 to 480 across, but its parent ends at 320. What is left is 160 by
    // 120 units at (160, 120), or 200 by 150 pixels at (200, 150).
    child->size.SetOffset({320, 240});
    x::H<Probe> inner(new Probe);
    child->AddChild(inner.GetPtr());
    ui::EventList list;
    // The child has been moved, and the update carries the new place to the screen positions that
    // drawing uses.
    root->Update(list);
    root->Render(0);
    ASSERT_EQ(inner->seen.size(), 1u);
    EXPECT_EQ(Text(inner->seen[0]), "200,150 200x150");
    EXPECT_EQ(Text(Device().currentViewport), Text(full));
}

TEST_F(UiRender, FramesAreDrawnAfterTheChildrenInTheirColours)
{
    x::H<Window> root(new Window);
    root->size.SetOffset({100, 50});
    root->drawFrame = true;
    x::H<Window> child(new Window);
    child->pos.SetOffset({10, 20});
    child->size.SetOffset({30, 40});
    child->drawFocusFrame = true;
    root->AddChild(child.GetPtr());
    x::H<Window> plain(new Window);
    // This window asks for no frame of its own, so it shows up once DrawAllFrames is set and not
    // before.
    root->AddChild(plain.GetPtr());
    ui::EventList list;
    root->Update(list);

    struct Case {
        const char* name;
        bool childFocused;
        bool allFrames;
        int32_t pass;
        std::vector<std::string> lines;
    } cases[] = {
        {"the focus frame only while focused", false, false, 0,
         {"begin", "white: 0,0 > 100,0", "white: 100,0 > 100,50", "white: 100,50 > 0,50", "white: 0,50 > 0,0", "end"}},
        {"focused: yellow, clockwise from the top left", true, false, 0,
         {"begin", "yellow: 10,20 > 40,20", "yellow: 40,20 > 40,60", "yellow: 40,60 > 10,60", "yellow: 10,60 > 10,20",
          "end", "begin", "white: 0,0 > 100,0", "white: 100,0 > 100,50", "white: 100,50 > 0,50", "white: 0,50 > 0,0",
          "end"}},
        {"other passes draw no frames", true, false, 1, {}},
    };
    // The expected lists put the child's batch before the root's: a parent's frame is drawn last
    // and lies over its children.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.lines.clear();
        // The focus is global and would otherwise carry over from the row before.
        Window::ResetFocusAndCapture();
        if (c.childFocused) {
            ASSERT_TRUE(child->SetFocus());
        }
        DrawAllFrames = c.allFrames;
        root->Render(c.pass);
        EXPECT_EQ(lines.lines, c.lines);
    }

    // Every visible window draws its frame while all frames are asked for; a hidden one
    // draws nothing of itself or its children.
    Window::ResetFocusAndCapture();
    DrawAllFrames = true;
    lines.lines.clear();
    root->Render(0);
    // The root, the child and the plain window, which has neither frame flag set.
    EXPECT_EQ(std::count(lines.lines.begin(), lines.lines.end(), std::string("begin")), 3);
    child->SetVisible(false);
    plain->SetVisible(false);
    lines.lines.clear();
    root->Render(0);
    EXPECT_EQ(std::count(lines.lines.begin(), lines.lines.end(), std::string("begin")), 1);
    root->SetVisible(false);
    lines.lines.clear();
    root->Render(0);
    EXPECT_TRUE(lines.lines.empty());
    // Without the line renderer there are no frames.
    root->SetVisible(true);
    SetScreenLines(nullptr);
    // DrawAllFrames is still true and the root visible again, so the missing line renderer is the
    // one reason for the empty result.
    root->Render(0);
    EXPECT_TRUE(lines.lines.empty());
}

TEST(UiRect, OperationsTable)
{
    const Rect r{10, 20, 30, 40};
    // All four edges belong to the rectangle, the right and bottom ones included.
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_TRUE(r.Contains({30, 40}));
    EXPECT_FALSE(r.Contains({30.01f, 40}));
    // The axes are held separately: 0 rises to the left edge 10 and 100 falls to the bottom edge
    // 40.
    EXPECT_EQ(r.Clamp({0, 100}), (x::Vector2_<float>{10, 40}));
    EXPECT_EQ(r.Clamp({15, 25}), (x::Vector2_<float>{15, 25}));
    struct Case {
        Rect a, b, intersection;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {20, 30, 40, 50}, {20, 30, 20, 30}},   // no overlap: empty at the larger corner
        {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        Rect a = c.a;
        // Intersect changes its object, hence the copy. For the separate rectangles the larger
        // left is 20 and the smaller right 10; the right is raised to 20, so the result has no
        // width and is not turned over.
        a.Intersect(c.b);
        EXPECT_EQ(a, c.intersection);
    }
    Rect turned{30, 40, 10, 20};
    turned.Normalize();
    EXPECT_EQ(turned, (Rect{10, 20, 30, 40}));
    // The axes are put in order independently: x stays at 5 and 5 while 5 and 1 swap in y.
    Rect flat{5, 5, 5, 1};
    flat.Normalize();
    EXPECT_EQ(flat, (Rect{5, 1, 5, 5}));
}

} // namespace
