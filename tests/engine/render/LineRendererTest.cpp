// The line renderer over the recording device: the virtual screen's mapping, one lock and
// one draw a line, the wrap of its ring, drawing without an effect and with "lines.fx",
// and its buffers across a device reset.
#include "engine/render/zoLineRenderer.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoVertexTypes.h"
#include "engine/render/zoEffect.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <filesystem>

namespace {

// Gives each test a line renderer on an 800 by 600 window, so a scaled virtual coordinate grows by
// 800 / 640 = 1.25 across and 600 / 480 = 1.25 down.
class LineRendererTest : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        OpenWindow(true, 800, 600);
        MakeGfx();
        MakeDevice();
        lines = new zo::LineRenderer;
        // Forgets the calls made while setting up, so the tests can compare exact lists and
        // counts.
        script->calls.clear();
    }
    void TearDown() override
    {
        // The renderer is let go before the base fixture takes down the device its buffers belong
        // to.
        lines = nullptr;
        x::g_PackManager.Reset();
        DeviceFixture::TearDown();
    }
    // Returns the buffer's contents from vertex number first on, counted in vertices and not
    // bytes. Offset and size 0 lock the whole buffer. This is a Lock of its own, so the tests take
    // their lists of locks before they call it.
    template <class V>
    const V* Read(zo::DynamicBuffer<zo::VertexBuffer, V>* buffer, int32_t first)
    {
        void* data = nullptr;
        buffer->GetVertexBuffer().GetInterface()->Lock(0, 0, &data, 0);
        return static_cast<const V*>(data) + first;
    }

    x::H<zo::LineRenderer> lines;
};

// A scaled point is multiplied by the rectangle's size over 640 by 480: 64 across a width of 1280
// gives 64 * 1280 / 640 = 128. Unscaled, the same rectangle has no effect and the point passes
// through.
TEST_F(LineRendererTest, VirtualScreenMapsOntoTheScreenRectangleAndPixelsWhenUnscaled)
{
    struct Case {
        pf::RECT rect;
        bool scaled;
        float x, y, screenX, screenY;
    } cases[] = {
        {{0, 0, 800, 600}, true, 320, 240, 400, 300},
        {{0, 0, 800, 600}, true, 640, 480, 800, 600},
        {{0, 0, 800, 600}, false, 320, 240, 320, 240},
        {{0, 0, 1280, 960}, true, 64, 48, 128, 96},
        {{0, 0, 640, 480}, true, 17, 33, 17, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.right);
        lines->SetScreenRect(c.rect);
        lines->SetScaled(c.scaled);
        EXPECT_FLOAT_EQ(lines->ToScreenX(c.x), c.screenX);
        EXPECT_FLOAT_EQ(lines->ToScreenY(c.y), c.screenY);
    }
}

TEST_F(LineRendererTest, EveryLineIsOneLockAndOneDrawWithoutAnEffect)
{
    lines->Begin();
    // DrawLine without a colour argument takes this one; the screen line brings its own.
    lines->color = {1, 0, 0, 1};
    lines->DrawLine({1, 2, 3}, {4, 5, 6});
    lines->AddScreenLine({320, 240, 0.25f}, {0, 0, 0.5f}, {0, 0, 1, 0.5f});
    lines->End();

    EXPECT_EQ(script->Calls("SetTransform("), (std::vector<std::string>{"SetTransform(256)"}));
    // World and screen vertices differ in layout, as the latter also carry rhw, so the format
    // changes between the two lines.
    EXPECT_EQ(script->Calls("SetFVF("), (std::vector<std::string>{"SetFVF(0x42)", "SetFVF(0x44)"}));
    // Both draws start at vertex 0 because each kind of line has its own buffer.
    EXPECT_EQ(script->Calls("DrawPrimitive("), (std::vector<std::string>{"DrawPrimitive(2,0,1)", "DrawPrimitive(2,0,1)"}));
    EXPECT_EQ(script->Calls("Lock(").size(), 2u);
    EXPECT_EQ(Device().primitiveCount, 2);
    EXPECT_EQ(Device().drawCallCount, 2);

    const zo::LineVertex* world = Read(lines->GetWorldBuffer(), 0);
    EXPECT_EQ(world[0].x, 1);
    EXPECT_EQ(world[1].z, 6);
    EXPECT_EQ(world[0].colour, 0xFFFF0000u);
    EXPECT_EQ(world[1].colour, 0xFFFF0000u);
    const zo::LineVertexRHW* screen = Read(lines->GetScreenBuffer(), 0);
    EXPECT_FLOAT_EQ(screen[0].x, 400);
    EXPECT_FLOAT_EQ(screen[0].y, 300);
    EXPECT_EQ(screen[0].z, 0.25f);
    EXPECT_EQ(screen[0].rhw, 1.0f);
    EXPECT_EQ(screen[1].z, 0.5f);
    // Alpha 0.5 becomes 0.5 * 255 = 127.5 and is cut down to 127, which is 0x7F; rounding up would
    // give 0x80.
    EXPECT_EQ(screen[1].colour, 0x7F0000FFu);
    // The current colour is the caller's to set: it was not changed by the drawing.
    EXPECT_EQ(lines->color.g, 0);
}

TEST_F(LineRendererTest, TheThousandAndFirstLineWrapsToTheStartWithDiscard)
{
    lines->Begin();
    for (int i = 0; i < 1001; ++i)
        lines->DrawLine({float(i), 0, 0}, {float(i), 1, 0});
    lines->End();
    const std::vector<std::string> locks = script->Calls("Lock(");
    ASSERT_EQ(locks.size(), 1001u);
    // Offsets in bytes: 16 a vertex, two a line.
    auto ends = [](const std::string& call, const std::string& tail) {
        // Compares just the end of the call, where offset, size and flags stand.
        return call.size() >= tail.size() && call.compare(call.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(ends(locks[1], ",32,32,0x1000)")) << locks[1];
    EXPECT_TRUE(ends(locks[999], ",31968,32,0x1000)")) << locks[999];
    EXPECT_TRUE(ends(locks[1000], ",0,32,0x2000)")) << locks[1000];
    EXPECT_EQ(script->Calls("DrawPrimitive(").back(), "DrawPrimitive(2,0,1)");
    EXPECT_EQ(Read(lines->GetWorldBuffer(), 0)[0].x, 1000);
}

TEST_F(LineRendererTest, BuffersGoWithTheDeviceObjectsAndComeBackNew)
{
    lines->ReleaseDeviceObjects();
    EXPECT_EQ(lines->GetWorldBuffer(), nullptr);
    EXPECT_EQ(lines->GetScreenBuffer(), nullptr);
    lines->Begin();
    lines->DrawLine({0, 0, 0}, {1, 1, 1});   // nothing to draw into, nothing drawn
    lines->End();
    EXPECT_TRUE(script->Calls("DrawPrimitive(").empty());
    lines->RestoreDeviceObjects();
    ASSERT_NE(lines->GetWorldBuffer(), nullptr);
    EXPECT_EQ(lines->GetWorldBuffer()->GetVertexBuffer().GetCapacity(), zo::LineRenderer::kCapacity);
    // A screen vertex is four floats and a packed colour, 4 * 4 + 4 = 20 bytes.
    EXPECT_EQ(lines->GetScreenBuffer()->GetVertexBuffer().GetStride(), 20);
}

TEST_F(LineRendererTest, TheDataLineEffectLoadsAndWrapsTheLinesInItsPassWithoutATexture)
{
    // The current folder belongs to the whole process and the pack reads relative to it, so it is
    // changed for the load alone. It is put back before the first assertion, which could otherwise
    // leave the test with the wrong folder.
    const std::filesystem::path before = std::filesystem::current_path();
    pf::SetCurrentFolder(VK_DATA_DIR);
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    zo::LoadEffect(lines->effect, u"effects\\lines.fx", false, false);
    pf::SetCurrentFolder(before.string());
    ASSERT_TRUE(lines->effect && lines->effect->GetInterface());
    script->calls.clear();
    lines->Begin();
    lines->DrawLine({0, 0, 0}, {1, 1, 1});
    lines->End();
    const std::vector<std::string>& calls = script->calls;
    // Gives the position of the first call starting with the prefix, or -1 when there is none.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0)
                return int(i);
        return -1;
    };
    // The pass's blend comes before the line and is put back after it.
    const std::string blend = "SetRenderState(" + std::to_string(pf::D3DRS_ALPHABLENDENABLE) + ",1)";
    // Presence is asserted first: a missing call gives -1, which would pass the order check that
    // follows.
    ASSERT_GE(at(blend), 0);
    EXPECT_LT(at(blend), at("DrawPrimitive("));
    EXPECT_EQ(script->Calls("DrawPrimitive(").size(), 1u);
    // The lines have no texture coordinates: whatever the scene left on the first stage
    // is let go before the line, or the lines take its colour (or vanish where it is clear).
    ASSERT_GE(at("SetTexture(0,null)"), 0);
    EXPECT_LT(at("SetTexture(0,null)"), at("DrawPrimitive("));
}

} // namespace
