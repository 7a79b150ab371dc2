// The texture-region editor on the recording device at one pixel a unit: fitting,
// centring, the mapping of screen points, zoom keys, selections drawn, moved and read
// back in texels, the menu's scales and the stage-0 filters around the picture.
#include "ControlDrawFixture.h"

#include "base/xException.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "platform/input/pfInput.h"
#include "platform/input/pfKeyCodes.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingInputHost.h"
#include "ui/uiGfxTexRegionEditor.h"

#include <array>

namespace {

using namespace ui;
using V2 = x::Vector2_<float>;
using V4 = x::Vector4_<float>;

// Puts a 64 by 32 texture into a 200 by 100 editor at (100, 100) under a 640 by 480 root. At scale
// 1 the centred picture has the offset ((200 - 64) / 2, (100 - 32) / 2) = (68, 34), so its corner
// is at (168, 134) on the screen; the screen points in the tests are worked out from that corner.
class RegionEditor : public test::ControlDrawFixture {
protected:
    void SetUp() override
    {
        ControlDrawFixture::SetUp();
        pf::GetInputHub().Reset();
        host.hasDevice = true;
        host.backBuffer = {0, 0, 640, 480};
        zo::CreateInput(false, false);
        zo::GetMouse()->mode = 1;
        root = new Window;
        root->size.SetOffset({640, 480});
        texture = new zo::Texture(64, 32, pf::D3DFMT_A8R8G8B8, pf::D3DPOOL_MANAGED, false);
        editor = new GfxTexRegionEditor(texture.GetPtr());
        root->AddChild(editor.GetPtr());
        editor->SetPos({100, 100}, false);
        editor->SetSize({200, 100});
        editor->UpdateScreenPositions();
        editor->CenterOn({0.5f, 0.5f});
        Step();
    }
    void TearDown() override
    {
        editor = nullptr;
        root = nullptr;
        Window::ResetFocusAndCapture();
        zo::DestroyInput();
        pf::GetInputHub().Reset();
        ControlDrawFixture::TearDown();
    }
    // Runs one frame of a sixtieth of a second. The test's mouse position is written after the
    // device poll, so it overrides whatever the poll left there; the deltas are taken before x and
    // y are overwritten, as they need the previous position.
    void Step()
    {
        clock.AdvanceSeconds(1.0 / 60);
        zo::UpdateInput();
        zo::Mouse& m = *zo::GetMouse();
        m.dx = mouse_.x - m.x;
        m.dy = mouse_.y - m.y;
        m.x = mouse_.x;
        m.y = mouse_.y;
        EventList list;
        root->Update(list);
    }
    void MoveTo(float x, float y)
    {
        mouse_ = {x, y};
        Step();
    }
    // Press and release are both queued before the one Step, so the editor meets the whole
    // keystroke in a single frame.
    void Tap(int32_t key)
    {
        pf::GetInputHub().Key(key, true);
        pf::GetInputHub().Key(key, false);
        Step();
    }

    test::ManualClock clock{1'000'000, 1'000'000'000};
    test::RecordingInputHost host;
    x::H<Window> root;
    x::H<zo::Texture> texture;
    x::H<GfxTexRegionEditor> editor;
    V2 mouse_{-100, -100};
};

TEST_F(RegionEditor, AFlatTextureIsRefused)
{
    x::H<zo::Texture> none(new zo::Texture);
    try {
        GfxTexRegionEditor bad(none.GetPtr());
        FAIL() << "no exception";
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"invalid texture size");
    }
    for (const char16_t* outside : {u"/etc/hostname", u"..\\..\\pic.*"}) {
        try {
            GfxTexRegionEditor far(outside);
            ADD_FAILURE() << "a file outside the data roots was shown";
        } catch (const x::Exception& e) {
            EXPECT_EQ(e.GetText(), u"invalid texture size");
        }
    }
}

TEST_F(RegionEditor, FitCenterAndTheMappingOfScreenPoints)
{
    EXPECT_FLOAT_EQ(editor->GetScale(), 1) << "one texel a pixel at the start";
    EXPECT_EQ(editor->offset, (V2{68, 34}));
    // The picture keeps its 2 to 1 shape and the spare room is split evenly. In 300 by 100 the
    // height limits it to 200 by 100, which leaves 100 across and an offset of 50; in 100 by 100
    // the width limits it to 100 by 50, with 25 above.
    struct Fit {
        V2 window;
        V2 image, offset;
    } fits[] = {{{200, 100}, {200, 100}, {0, 0}}, {{300, 100}, {200, 100}, {50, 0}}, {{100, 100}, {100, 50}, {0, 25}}};
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.window.x);
        editor->SetSize(f.window);
        editor->FitWindow();
        EXPECT_EQ((V2{editor->imageWidth, editor->imageHeight}), f.image);
        EXPECT_EQ(editor->offset, f.offset);
    }
    editor->SetSize({200, 100});
    editor->SetScale(8);   // 512 by 256 in 200 by 100
    // The offset is half the window minus the point's place in the picture: for 0.5 it is 100 -
    // 256 = -156. It is kept between window minus picture and 0, so (1, 1) asks for 100 - 512 =
    // -412 and gets 200 - 512 = -312. The view centre then reads (100 + 312) / 512 and not 1.
    struct Centre {
        V2 point, offset, centre;
    } centres[] = {{{0.5f, 0.5f}, {-156, -78}, {0.5f, 0.5f}},
                   {{0, 0}, {0, 0}, {100.0f / 512, 50.0f / 256}},
                   {{1, 1}, {-312, -156}, {412.0f / 512, 206.0f / 256}},
                   {{2, -1}, {-312, 0}, {412.0f / 512, 50.0f / 256}}};
    for (const Centre& c : centres) {
        SCOPED_TRACE(c.point.x);
        editor->CenterOn(c.point);
        EXPECT_EQ(editor->offset, c.offset);
        EXPECT_FLOAT_EQ(editor->GetViewCenter().x, c.centre.x);
        EXPECT_FLOAT_EQ(editor->GetViewCenter().y, c.centre.y);
    }
    editor->SetScale(1);
    editor->CenterOn({0.5f, 0.5f});
    // Editor position and offset are taken off before dividing by the picture's size: (200 - 100 -
    // 68) / 64 = 0.5. Points outside the picture are clamped to 0 or 1.
    struct Map {
        V2 screen, texture;
    } maps[] = {{{168, 134}, {0, 0}}, {{200, 150}, {0.5f, 0.5f}}, {{0, 0}, {0, 0}}, {{1000, 1000}, {1, 1}}};
    for (const Map& m : maps) {
        SCOPED_TRACE(m.screen.x);
        EXPECT_EQ(editor->ScreenToTexture(m.screen), m.texture);
    }
}

TEST_F(RegionEditor, PageKeysZoomAndTheMenuScales)
{
    editor->SetFocus();
    Tap(pf::kKeyPageUp);
    EXPECT_FLOAT_EQ(editor->imageWidth, 64 * 1.2f);
    Tap(pf::kKeyPageDown);
    EXPECT_FLOAT_EQ(editor->imageWidth, 64);
    // Each row asks for a scale other than the one the row before left, so an ignored id cannot
    // pass.
    struct Item {
        int32_t id;
        float scale;
    } items[] = {{5, 0.5f}, {13, 12}, {6, 1}, {9, 3}, {3, 1}};
    for (const Item& i : items) {
        SCOPED_TRACE(i.id);
        EXPECT_TRUE(editor->HandleEvent({i.id, 0, 15, nullptr}));
        EXPECT_FLOAT_EQ(editor->GetScale(), i.scale);
    }
    // Id 2 empties the selection, so the full one below can come from nothing but Ctrl+A.
    editor->HandleEvent({2, 0, 15, nullptr});
    EXPECT_EQ(editor->GetSelection(), (V4{0, 0, 0, 0}));
    pf::GetInputHub().Key(pf::kKeyLeftCtrl, true);
    Tap(pf::kKeyA);
    pf::GetInputHub().Key(pf::kKeyLeftCtrl, false);
    Step();
    EXPECT_EQ(editor->GetSelection(), (V4{0, 0, 1, 1})) << "Ctrl+A";
    Window::ResetFocusAndCapture();
}

TEST_F(RegionEditor, DraggingDrawsMovesAndSortsTheSelection)
{
    // The image stands at (168, 134) to (232, 166): one texel a pixel.
    editor->ClearSelection();
    MoveTo(200, 150);
    // The press gets a frame of its own at the resting mouse, which fixes the drag's start at
    // texel (32, 16). The drag then ends at (176, 138), texel (8, 4).
    pf::GetInputHub().MouseButton(0, true);
    Step();
    MoveTo(176, 138);   // dragged up and left of the start
    pf::GetInputHub().MouseButton(0, false);
    Step();
    EXPECT_EQ(editor->GetSelection(), (V4{0.125f, 0.125f, 0.5f, 0.5f})) << "corners sorted";
    EXPECT_EQ(editor->GetSelectionTexels(), (std::array<int32_t, 4>{8, 4, 32, 16}));

    // A press inside, clear of the handles, moves it; a move that would leave the texture
    // does not move it at all, not even along the other axis.
    MoveTo(188, 144);
    // Texel (20, 10) is inside the selection of (8, 4) to (32, 16). Moving by 8 and 4 pixels adds
    // 8 / 64 and 4 / 32, 0.125 on both axes.
    pf::GetInputHub().MouseButton(0, true);
    Step();
    MoveTo(196, 148);
    EXPECT_EQ(editor->dragMode, 4);
    EXPECT_EQ(editor->GetSelection(), (V4{0.25f, 0.25f, 0.625f, 0.625f}));
    MoveTo(200, 400);
    EXPECT_EQ(editor->GetSelection(), (V4{0.25f, 0.25f, 0.625f, 0.625f})) << "kept inside";
    pf::GetInputHub().MouseButton(0, false);
    Step();

    // A press outside starts anew at the mouse.
    MoveTo(172, 160);
    // Texel (4, 26) is outside the moved selection of (16, 8) to (40, 20). Released without a
    // move, the new selection has both corners on that point.
    pf::GetInputHub().MouseButton(0, true);
    Step();
    pf::GetInputHub().MouseButton(0, false);
    Step();
    EXPECT_EQ(editor->GetSelection(), (V4{4.0f / 64, 26.0f / 32, 4.0f / 64, 26.0f / 32}));
    EXPECT_EQ(editor->dragMode, 0);
    Window::ResetFocusAndCapture();
}

TEST_F(RegionEditor, ThePictureIsPointFilteredAndTheFiltersComeBack)
{
    // Two different values, so that a restore that swapped the filters or wrote one fixed value to
    // both would show.
    Device().GetInterface()->SetSamplerState(0, pf::D3DSAMP_MAGFILTER, pf::D3DTEXF_LINEAR);
    Device().GetInterface()->SetSamplerState(0, pf::D3DSAMP_MINFILTER, pf::D3DTEXF_ANISOTROPIC);
    script->calls.clear();
    editor->RenderSelf(0);
    uint32_t mag = 0, min = 0;
    Device().GetInterface()->GetSamplerState(0, pf::D3DSAMP_MAGFILTER, &mag);
    Device().GetInterface()->GetSamplerState(0, pf::D3DSAMP_MINFILTER, &min);
    EXPECT_EQ(mag, pf::D3DTEXF_LINEAR);
    EXPECT_EQ(min, pf::D3DTEXF_ANISOTROPIC);
    const std::vector<test::DrawnQuad> quads = TakeQuads();
    ASSERT_EQ(quads.size(), 5u) << "the picture and four border strips";
    EXPECT_EQ((V4{quads[0].u0, quads[0].v0, quads[0].u1, quads[0].v1}), (V4{0, 0, 1, 1}));
    const float phase = editor->borderPhase;
    EXPECT_FLOAT_EQ(quads[1].u1 - quads[1].u0, 64.0f / 4) << "the checker repeats every four units";
    EXPECT_FLOAT_EQ(quads[1].u0, phase);
    EXPECT_FLOAT_EQ(quads[3].u0, -phase) << "the bottom strip runs the other way";
}

} // namespace
