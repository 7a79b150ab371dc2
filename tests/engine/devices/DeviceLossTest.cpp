/*
 * Plays device loss, reset and the statistics queries against scripted backend answers. The
 * environment, a resource and the fixture's listener write their steps into one shared list
 * through Note, which lets a test check the order of a restore across separate objects. The frame
 * counters and query results are read from a recording debug panel, where a scene's figures appear
 * at the next BeginScene. Reset also writes the resource statistics to the program's log.
 */
#include "base/xLogOutput.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoResourceControl.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSceneServices.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace pf;
using test::Narrow;

// Points at the running test's list from the end of SetUp to the start of TearDown; while it is
// null, Note drops the step.
std::vector<std::string>* gOrder = nullptr;

void Note(const std::string& step)
{
    if (gOrder)
        gOrder->push_back(step);
}

// Notes the step before calling the base, so the list gives the order in which the calls began.
class NotingEnvironment : public zo::Environment {
public:
    void Apply(bool force) override
    {
        Note(force ? "apply(force)" : "apply");
        zo::Environment::Apply(force);
    }
    void AdaptToDevice() override
    {
        Note("adapt");
        zo::Environment::AdaptToDevice();
    }
};

// Being alive is enough to take part: the test makes one, registers it nowhere, and still sees its
// release and restore.
class NotingResource : public zo::CustomResource {
public:
    void ReleaseDeviceObjects() override { Note("release"); }
    void RestoreDeviceObjects() override { Note("restore"); }
};

class DeviceLoss : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // The base made a plain environment. The global lets go of it before the handle is
        // replaced, and the noting one must be in place before MakeAll creates the device.
        zo::SetEnvironment(nullptr);
        environment = new NotingEnvironment;
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        MakeAll(true);
        Device().OnRestored.Connect(this, &DeviceLoss::Restored);
        // Recording starts only now, so the steps, lines and calls from making the device do not
        // count.
        gOrder = &order;
        program->lines.clear();
        script->calls.clear();
    }
    void TearDown() override
    {
        gOrder = nullptr;
        // The listener has to go while the device still exists; the base TearDown drops it.
        if (zo::GetGfxDevice())
            Device().OnRestored.Disconnect(this, &DeviceLoss::Restored);
        DeviceFixture::TearDown();
    }
    void Restored() { Note("restored"); }
    // RestoreIfLost runs first, so a reset falls outside the BeginScene and EndScene pair.
    void Frame()
    {
        Device().RestoreIfLost();
        Device().BeginScene();
        Device().EndScene();
        Device().Present();
    }

    std::vector<std::string> order;
};

TEST_F(DeviceLoss, DeviceNotResetGivesOneOrderedRestore)
{
    NotingResource resource;
    // One answer is used per query: two in the first frame, the third at the start of the second.
    // The list is then used up, and the third frame finds a healthy device.
    script->cooperativeLevel = {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    Frame();   // lost at the start and at Present
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(script->Calls("Present").size(), 1u);   // presented anyway
    EXPECT_TRUE(script->Calls("Reset").empty());
    Frame();
    // Resources let go first, because Direct3D 9 refuses a Reset while default-pool objects are
    // alive. They come back last, after the environment has adapted and the listeners have been
    // told.
    EXPECT_EQ(order, (std::vector<std::string>{"release", "apply(force)", "adapt", "restored", "restore"}));
    EXPECT_EQ(script->Calls("Reset"), (std::vector<std::string>{"Reset(960,720)"}));
    EXPECT_FALSE(Device().IsRestoring());
    EXPECT_EQ(program->Holding(u"Device lost. Restoring...\n"), (std::vector<std::u16string>{u"[t] Device lost. Restoring...\n"}));
    EXPECT_EQ(program->Holding(u"Device restored\n"), (std::vector<std::u16string>{u"[t] Device restored\n"}));
    EXPECT_EQ(program->Holding(u"Reseting Direct3DDevice9...\n").size(), 1u);
    order.clear();
    Frame();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(script->Calls("Present").size(), 3u);
}

TEST_F(DeviceLoss, DriverInternalErrorIsPrintedAndRestored)
{
    test::LogCapture log;
    script->cooperativeLevel = {D3DERR_DRIVERINTERNALERROR};
    // Treated like a device that is ready for its reset: one message, then one Reset at once.
    Device().RestoreIfLost();
    EXPECT_EQ(log.Lines(), (std::vector<std::u16string>{u"^1Direct3D driver internal error"}));
    EXPECT_EQ(script->Calls("Reset").size(), 1u);
}

TEST_F(DeviceLoss, ResetResults)
{
    // A Reset that answers "lost" is no error and still logs Ok, while an invalid call raises.
    script->resetResults = {D3DERR_DEVICELOST};
    Device().Reset();   // accepted: the next frame tries again
    EXPECT_EQ(program->lines.back(), u"^2Ok\n");
    script->resetResults = {D3DERR_INVALIDCALL};
    script->cooperativeLevel = {D3DERR_DEVICENOTRESET};
    try {
        Device().RestoreIfLost();
        FAIL() << "no exception";
    } catch (const zo::DXException& e) {
        // rfind with position 0 asks whether the text starts so; the rest of the message is left
        // open.
        EXPECT_EQ(Narrow(e.GetText()).rfind("Failed to reset Direct3D device (", 0), 0u);
    }
    // The exception leaves the restoring flag set; a finished restore clears it.
    EXPECT_TRUE(Device().IsRestoring());
}

TEST_F(DeviceLoss, ResetEmptiesTheCachesAndTakesTheNewDepthSurface)
{
    // Puts the format into the cache. Were the cache to outlive the Reset, the same call below
    // would be skipped and the count would be 0.
    Device().SetFVF(D3DFVF_XYZ);
    Device().Reset();
    script->calls.clear();
    Device().SetFVF(D3DFVF_XYZ);
    EXPECT_EQ(script->Calls("SetFVF").size(), 1u);
    Device().RestoreDepthStencil();
    const std::string set = script->Calls("SetDepthStencilSurface").at(0);
    EXPECT_EQ(set.rfind("SetDepthStencilSurface(autodepth", 0), 0u);
    EXPECT_EQ(script->Calls("SetViewport"), (std::vector<std::string>{}));   // the reset's viewport came before
}

TEST_F(DeviceLoss, FrameStatisticsOnThePanel)
{
    test::RecordingDebugPanel panel;
    // At 50 frames a second, 120 draws a frame give 50 * 120 = 6000 batches a second.
    program->rateMeter.rate = 50;
    Device().BeginScene();
    const float vertices[9] = {};
    for (int i = 0; i < 120; ++i)
        Device().DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12);
    Device().EndScene();
    // Only the next BeginScene shows the finished scene's counters, and then sets them back to 0.
    panel.texts.clear();
    Device().BeginScene();
    EXPECT_EQ(panel.texts, (std::vector<std::u16string>{u"triangleCount = 120", u"drawPrimitiveCount = 120",
                                                        u"batches/sec=6000.000000"}));
    EXPECT_EQ(Device().drawCallCount, 0);
}

// Gives every block its own values, so a wrong index shows: block 3 has bThrashing -3 and
// TotalBytes 1003.
D3DDEVINFO_RESOURCEMANAGER Statistics()
{
    D3DDEVINFO_RESOURCEMANAGER info{};
    for (uint32_t i = 0; i < 8; ++i) {
        info.stats[i].bThrashing = -int32_t(i);
        info.stats[i].TotalBytes = 1000 + i;
    }
    return info;
}

std::vector<uint8_t> Bytes(const D3DDEVINFO_RESOURCEMANAGER& info)
{
    std::vector<uint8_t> bytes(sizeof info);
    std::memcpy(bytes.data(), &info, sizeof info);   // the device's in-memory record
    return bytes;
}

TEST_F(DeviceLoss, ResourceStatisticsFromTheSecondFrameOn)
{
    test::RecordingDebugPanel panel;
    // Emptying this list makes the backend accept the query.
    script->unsupportedQueries.clear();
    script->queryData[D3DQUERYTYPE_RESOURCEMANAGER] = Bytes(Statistics());
    // The value picks the block to show, here 3 for textures; -1 turns the statistics off.
    SetInt(u"gfx:resourceStatistics", 3);
    Frame();   // the query is made; Present fetches its first data
    panel.texts.clear();
    Device().BeginScene();
    // Three lines of frame counters, then twelve for the block: the type at index 3 and eleven
    // fields, the last at 3 + 11 = 14.
    ASSERT_EQ(panel.texts.size(), 3u + 12u);
    EXPECT_EQ(panel.texts[3], u"resStat.type=Texture");
    EXPECT_EQ(panel.texts[4], u"resStat.bThrashing=-3");
    EXPECT_EQ(panel.texts[5], u"resStat.ApproxBytesDownloaded=0");
    EXPECT_EQ(panel.texts[14], u"resStat.TotalBytes=1003");
    Device().EndScene();

    SetInt(u"gfx:resourceStatistics", -1);
    script->calls.clear();
    Device().BeginScene();
    Device().EndScene();
    Device().Present();
    EXPECT_TRUE(script->Calls("Issue").empty());   // dropped
}

TEST_F(DeviceLoss, ResetWritesEightStatisticsBlocks)
{
    test::RecordingDebugPanel panel;
    script->unsupportedQueries.clear();
    script->queryData[D3DQUERYTYPE_RESOURCEMANAGER] = Bytes(Statistics());
    // The panel would show block 0 only, but Reset writes all eight whatever the choice.
    SetInt(u"gfx:resourceStatistics", 0);
    Frame();
    program->lines.clear();
    Device().Reset();
    size_t header = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        const std::u16string title = u"^2--------- resStat #" + std::u16string(1, char16_t(u'0' + i)) + u"----------- \n";
        // The search goes on from the last title found, so the blocks must come in rising order,
        // though other lines may stand between them.
        while (header < program->lines.size() && program->lines[header] != title)
            ++header;
        // A title is followed by twelve lines, so header + 12 must be a valid index before it is
        // read.
        ASSERT_LT(header + 12, program->lines.size()) << i;
        EXPECT_EQ(program->lines[header + 1], u"resStat.type=" + zo::ResourceTypeName(i) + u"\n");
        EXPECT_EQ(program->lines[header + 12], u"resStat.TotalBytes=" + std::u16string(u"100") +
                                                   char16_t(u'0' + i) + u"\n");
    }
    EXPECT_EQ(program->Holding(u"resStat.").size(), 8u * 12u);
}

TEST_F(DeviceLoss, VertexStatisticsAndUnsupportedQueries)
{
    test::RecordingDebugPanel panel;
    SetBool(u"gfx:vertexStatistics", true);
    Frame();   // the backend offers no vertex statistics: the holder stays empty
    panel.texts.clear();
    Device().BeginScene();
    EXPECT_EQ(panel.texts.size(), 3u);
    Device().EndScene();

    script->unsupportedQueries.clear();
    D3DDEVINFO_D3DVERTEXSTATS stats{12, 3};
    script->queryData[D3DQUERYTYPE_VERTEXSTATS].resize(sizeof stats);
    std::memcpy(script->queryData[D3DQUERYTYPE_VERTEXSTATS].data(), &stats, sizeof stats);
    // Off for one frame, so that the holder left empty above is given up; turning it on again
    // makes a new query, which the backend now accepts.
    SetBool(u"gfx:vertexStatistics", false);
    Frame();   // dropped
    SetBool(u"gfx:vertexStatistics", true);
    Frame();   // made again, and fetched at Present
    panel.texts.clear();
    Device().BeginScene();
    EXPECT_EQ(panel.texts, (std::vector<std::u16string>{u"triangleCount = 0", u"drawPrimitiveCount = 0",
                                                        u"batches/sec=0.000000", u"vertStat.NumRenderedTriangles=12",
                                                        u"vertStat.NumExtraClippingTriangles=3"}));
}

} // namespace
