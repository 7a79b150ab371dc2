/*
 * Checks how dynamic vertex buffers hand out space in batches, and what plain vertex buffers and
 * colour conversion do at their limits. A batch goes through Lock with a vertex count, writes
 * through the returned pointer, and ends with Unlock, which returns the batch's first vertex for
 * Draw. The buffers run on a scripted device that records calls as text and returns chosen
 * failures, so a test empties the record before it counts calls.
 */
#include "engine/devices/zoVertexBuffer.h"
#include "engine/frame/zoDXException.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace pf;

class DynamicBuffers : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll(true);
        // Drops whatever MakeAll asked of the device, so the tests start counting from nothing.
        script->calls.clear();
    }
    // The locks as "offset,size,flags)", whichever buffer name the device gave.
    std::vector<std::string> Locks() const
    {
        std::vector<std::string> out;
        for (const std::string& call : script->Calls("Lock("))
            out.push_back(call.substr(call.find(',') + 1));
        return out;
    }
};

TEST_F(DynamicBuffers, InstancesCreateTheirBuffersDynamicWriteOnlyInTheDefaultPool)
{
    struct Case {
        const char* name;
        x::H<zo::DynamicBufferBase<zo::VertexBuffer>> buffer;
        int32_t stride;
        uint32_t fvf;
    };
    // The stride follows from the format: LineVertex has three floats and a colour, 12 + 4 = 16
    // bytes, and VertexC adds a texture coordinate pair, 16 + 8 = 24.
    const Case cases[] = {
        {"VertexC", new zo::DynamicBuffer<zo::VertexBuffer, zo::VertexC>(2000), 24, 0x142},
        {"PointVertex", new zo::DynamicBuffer<zo::VertexBuffer, zo::PointVertex>(5000, D3DUSAGE_POINTS), 20, 0x62},
        {"LineVertex", new zo::DynamicBuffer<zo::VertexBuffer, zo::LineVertex>(2000), 16, 0x42},
        {"LineVertexRHW", new zo::DynamicBuffer<zo::VertexBuffer, zo::LineVertexRHW>(2000), 20, 0x44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zo::VertexBuffer& vb = c.buffer->GetVertexBuffer();
        ASSERT_NE(vb.GetInterface(), nullptr);
        EXPECT_EQ(vb.GetStride(), c.stride);
        D3DVERTEXBUFFER_DESC desc{};
        vb.GetInterface()->GetDesc(&desc);
        EXPECT_EQ(desc.Size, uint32_t(vb.GetCapacity() * c.stride));
        EXPECT_EQ(desc.FVF, c.fvf);
        EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
        // Masked to the dynamic and write-only bits, because the PointVertex buffer carries a
        // further usage bit.
        EXPECT_EQ(desc.Usage & 0x208u, 0x208u);
        EXPECT_EQ(c.buffer->GetWritePosition(), 0);
    }
    D3DVERTEXBUFFER_DESC points{};
    cases[1].buffer->GetVertexBuffer().GetInterface()->GetDesc(&points);
    // 0x208 from above plus 0x40, the D3DUSAGE_POINTS passed to the constructor.
    EXPECT_EQ(points.Usage, 0x248u);
}

TEST_F(DynamicBuffers, TwoVertexBatchesRunThroughTheBufferThenDiscard)
{
    zo::DynamicBuffer<zo::VertexBuffer, zo::LineVertex> buffer(2000);
    // A thousand batches of two fill the 2000 vertices exactly, so none of them may wrap.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_NE(buffer.Lock(2), nullptr);
        ASSERT_EQ(buffer.Unlock(), 2 * i);
    }
    ASSERT_NE(buffer.Lock(2), nullptr);
    EXPECT_EQ(buffer.Unlock(), 0);
    const std::vector<std::string> locks = Locks();
    ASSERT_EQ(locks.size(), 1001u);
    // Offset and size are in bytes: two vertices of 16 bytes make 32. 0x1000 is
    // D3DLOCK_NOOVERWRITE, and 0x2000, expected on the restart, is D3DLOCK_DISCARD.
    EXPECT_EQ(locks[0], "0,32,0x1000)");
    EXPECT_EQ(locks[999], "31968,32,0x1000)");   // position 1998
    EXPECT_EQ(locks[1000], "0,32,0x2000)");
}

TEST_F(DynamicBuffers, ExactFillThenRestartAndOversizeLock)
{
    zo::DynamicBuffer<zo::VertexBuffer, zo::VertexC> buffer(10);
    ASSERT_NE(buffer.Lock(4), nullptr);
    EXPECT_EQ(buffer.Unlock(), 0);
    ASSERT_NE(buffer.Lock(6), nullptr);   // exactly the rest
    EXPECT_EQ(buffer.Unlock(), 4);
    // A full buffer keeps its position at the end; going back to 0 is left to the next Lock.
    EXPECT_EQ(buffer.GetWritePosition(), 10);

    script->calls.clear();
    // A batch larger than the buffer is refused before the device is asked, and the position stays
    // put.
    EXPECT_EQ(buffer.Lock(11), nullptr);   // capacity + 1
    EXPECT_TRUE(Locks().empty());
    EXPECT_EQ(buffer.GetWritePosition(), 10);

    ASSERT_NE(buffer.Lock(1), nullptr);
    EXPECT_EQ(buffer.Unlock(), 0);
    const std::vector<std::string> locks = Locks();
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0], "0,24,0x2000)");

    // Nine vertices are left after position 1, so this fits only by starting again at 0.
    EXPECT_NE(buffer.Lock(10), nullptr);   // the whole buffer
    buffer.Unlock();
}

TEST_F(DynamicBuffers, SecondUnlockDoesNotAdvanceAgain)
{
    zo::DynamicBuffer<zo::VertexBuffer, zo::LineVertex> buffer(8);
    buffer.Lock(3);
    EXPECT_EQ(buffer.Unlock(), 0);
    // With no batch pending, Unlock returns the current position, 3, and adds nothing to it.
    EXPECT_EQ(buffer.Unlock(), 3);
    EXPECT_EQ(buffer.GetWritePosition(), 3);
}

TEST_F(DynamicBuffers, WrittenVerticesReachTheBufferAtTheBatchPosition)
{
    zo::DynamicBuffer<zo::VertexBuffer, zo::LineVertex> buffer(4);
    buffer.Lock(1)[0] = {1, 2, 3, 0xFF00FF00u};
    buffer.Unlock();
    buffer.Lock(1)[0] = {4, 5, 6, 0x80FFFFFFu};
    buffer.Unlock();
    void* data = nullptr;
    // Offset 0 and size 0 lock the whole buffer, so both batches can be read from its start.
    buffer.GetVertexBuffer().GetInterface()->Lock(0, 0, &data, 0);
    const auto* v = static_cast<const zo::LineVertex*>(data);
    EXPECT_EQ(v[0].x, 1.0f);
    EXPECT_EQ(v[0].colour, 0xFF00FF00u);
    EXPECT_EQ(v[1].z, 6.0f);
    EXPECT_EQ(v[1].colour, 0x80FFFFFFu);
}

TEST_F(DynamicBuffers, FailedCreationAndLockAreLocatedErrors)
{
    script->failures["CreateVertexBuffer"] = D3DERR_OUTOFVIDEOMEMORY;
    try {
        zo::DynamicBuffer<zo::VertexBuffer, zo::VertexC> buffer(16);
        FAIL() << "created";
    } catch (const zo::DXException& e) {
        // The line number is left out of the comparison, so edits to the source don't break the
        // test.
        EXPECT_NE(test::Narrow(e.GetText()).find("Error (file = zoVertexBuffer.cpp, line = "), std::string::npos);
    }
    EXPECT_EQ(zo::GetLastDXResult(), D3DERR_OUTOFVIDEOMEMORY);
    // The scripted failure would otherwise stop the next buffer from being created as well.
    script->failures.clear();

    zo::DynamicBuffer<zo::VertexBuffer, zo::VertexC> buffer(16);
    script->failures["Lock"] = D3DERR_INVALIDCALL;
    EXPECT_THROW(buffer.Lock(2), zo::DXException);
    EXPECT_EQ(zo::GetLastDXResult(), D3DERR_INVALIDCALL);
}

TEST(VertexBufferWithoutInterface, LocksToNull)
{
    zo::VertexBuffer none;
    EXPECT_EQ(none.GetCapacity(), -1);
    EXPECT_EQ(none.Lock(0, 1, 0), nullptr);
    // There is nothing to compare here; the call just has to return without an interface.
    none.Unlock();
}

TEST_F(DynamicBuffers, DrawingABatchBindsStreamAndFormatAndCounts)
{
    zo::DynamicBuffer<zo::VertexBuffer, zo::LineVertex> buffer(8);
    buffer.Lock(2);
    buffer.Lock(2);
    const int32_t first = buffer.Unlock();
    Device().primitiveCount = 0;
    Device().drawCallCount = 0;
    script->calls.clear();
    buffer.Draw(D3DPT_LINELIST, first, 1);
    EXPECT_EQ(script->Calls("SetStreamSource").size(), 1u);
    EXPECT_EQ(script->Calls("SetFVF(0x42").size(), 1u);
    EXPECT_EQ(script->Calls("DrawPrimitive(").size(), 1u);
    EXPECT_EQ(Device().primitiveCount, 1);
    EXPECT_EQ(Device().drawCallCount, 1);
}

TEST(ColorToARGB, ClampsEachChannelBeforeScaling)
{
    struct Case {
        x::Color4_<float> colour;
        uint32_t argb;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels are clamped to 0..1, multiplied by 255 and truncated: 0.25 gives 63.75, hence 0x3F.
    // Alpha is the last member but the top byte. NaN counts as 0.
    const Case cases[] = {
        {{1, 1, 1, 1}, 0xFFFFFFFFu},
        {{1, 0, 0, 0.5f}, 0x7FFF0000u},   // 127.5 truncated
        {{0, 0.5f, 0.25f, 1}, 0xFF007F3Fu},
        {{2.0f, -0.1f, 0, 1}, 0xFFFF0000u},
        {{0, 0, 1.0001f, -5}, 0x000000FFu},
        {{nan, 0, 0, 1}, 0xFF000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zo::ColorToARGB(c.colour), c.argb) << c.colour.r << "," << c.colour.g << "," << c.colour.b;
}

} // namespace
