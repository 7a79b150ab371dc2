/*
 * Checks how the graphics object turns the adapters of a scripted Direct3D into adapters, device
 * types and display modes. A test edits the script first and then builds the Gfx, usually through
 * MakeGfx, because enumeration reads the script at that point; tests that edit the mode or type
 * lists again also build again. Results are read back through the current adapter and its current
 * device, and refusals show up as an exception, a null pointer or the last Direct3D result.
 */
#include "base/xException.h"
#include "engine/frame/zoDXException.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace pf;
using test::Narrow;

class Enumeration : public test::DeviceFixture {
protected:
    // Looks the element up on every call, since a push_back on the adapter list may move its
    // elements; a reference kept across one would dangle.
    pf::RecordingAdapter& Adapter() { return script->adapters[0]; }
    zo::DeviceInfo& Hal() { return *zo::GetGfx()->GetCurrentAdapter()->GetCurrentDevice(); }
};

TEST_F(Enumeration, RatesOfOneSizeAndFormatMerge)
{
    // The three 1024 by 768 rates fold into one mode: refreshRates keeps their order of arrival,
    // 60, 85, 75, while refreshRate holds the highest, 85.
    Adapter().modes = {{1024, 768, 60, D3DFMT_X8R8G8B8}, {1024, 768, 85, D3DFMT_X8R8G8B8},
                       {1024, 768, 75, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8}};
    MakeGfx();
    const std::vector<zo::DisplayMode>& modes = Hal().modes;
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].width, 640);   // sorted by format, width, height
    EXPECT_EQ(modes[1].refreshRate, 85);
    EXPECT_EQ(modes[1].refreshRates, (std::vector<int32_t>{60, 85, 75}));
    EXPECT_EQ(modes[1].vertexProcessing, int32_t(D3DCREATE_MIXED_VERTEXPROCESSING));
    EXPECT_EQ(Hal().currentMode, 0);   // no 800 by 600 mode
}

TEST_F(Enumeration, DefaultModeIs800By600PreferringThirtyTwoBits)
{
    // In the first case the 16-bit mode is listed ahead of the 32-bit one, so list order alone
    // would give the wrong answer.
    struct Case {
        const char* what;
        std::vector<D3DDISPLAYMODE> modes;
        D3DFORMAT chosen;
    } cases[] = {
        {"both",
         {{800, 600, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_R5G6B5}},
         D3DFMT_X8R8G8B8},
        {"16 bits only", {{640, 480, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_R5G6B5}}, D3DFMT_R5G6B5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adapter().modes = c.modes;
        MakeGfx();
        const zo::DisplayMode mode = Hal().GetCurrentMode();
        EXPECT_EQ(mode.width, 800);
        EXPECT_EQ(mode.format, c.chosen);
    }
}

TEST_F(Enumeration, DeviceTypesWithoutModesAndTheReferenceRasterizer)
{
    Adapter().caps.DevCaps = 0;
    Adapter().deviceTypes = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};   // SW passes no format
    MakeGfx();
    const std::vector<x::H<zo::DeviceInfo>>& devices = zo::GetGfx()->GetCurrentAdapter()->devices;
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(Narrow(devices[0]->name), "HardwareAcceleration");
    EXPECT_EQ(devices[0]->modes[0].vertexProcessing, int32_t(D3DCREATE_SOFTWARE_VERTEXPROCESSING));

    // Until now the reference type was left out although the adapter offered it; this flag lets it
    // in.
    program->debugInfo = true;   // "/debuginfo"
    Adapter().deviceTypes = {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF};
    // This replaces the Gfx that owned the vector behind "devices", so the list is fetched again
    // under a new name.
    MakeGfx();
    const std::vector<x::H<zo::DeviceInfo>>& all = zo::GetGfx()->GetCurrentAdapter()->devices;
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(Narrow(all[1]->name), "SoftwareRendering");
    EXPECT_EQ(Narrow(all[2]->name), "ReferenceRasterizer");
    EXPECT_EQ(Narrow(all[2]->GetTypeName()), "REF");
}

TEST_F(Enumeration, NoUsableAdapterEndsTheStart)
{
    Adapter().deviceTypes.clear();
    script->adapters.push_back(Adapter());
    // Built by hand so that Enumerate runs inside the try block below.
    zo::SetGfx(new zo::Gfx(pf::MakeRecordingDirect3D(script)));
    try {
        zo::GetGfx()->Enumerate();
        FAIL() << "no exception";
    } catch (const x::Exception& e) {
        EXPECT_EQ(Narrow(e.GetText()),
                  "Failed to find compatible devices. \t\t\t\t\t\t Try to install lastest drivers for your videocard.");
    }
    EXPECT_THROW(zo::GetGfx()->GetCurrentAdapter(), x::Exception);
}

TEST_F(Enumeration, CurrentAdapterAndTheLog)
{
    script->adapters.push_back(Adapter());
    MakeGfx();
    EXPECT_EQ(zo::GetGfx()->GetAdapters().size(), 2u);
    zo::GetGfx()->SetCurrentAdapter(1);
    EXPECT_EQ(zo::GetGfx()->GetCurrentAdapter()->ordinal, 1);
    // With two adapters, index 2 is out of range: the choice falls back to 0 instead of staying at
    // 1.
    zo::GetGfx()->SetCurrentAdapter(2);
    EXPECT_EQ(zo::GetGfx()->GetCurrentAdapterIndex(), 0);
    EXPECT_EQ(zo::GetGfx()->GetAdapter(5), nullptr);
    EXPECT_EQ(program->lines, (std::vector<std::u16string>{u"Creating Direct3D9...", u"^2Ok\n",
                                                           u"Enumerating adapters/devices/modes...", u"^2Ok\n"}));
}

TEST_F(Enumeration, DepthFormatNeedsBothChecks)
{
    Adapter().depthFormats = {D3DFMT_D16};
    MakeGfx();
    zo::Gfx& gfx = *zo::GetGfx();
    EXPECT_TRUE(gfx.CheckDepthFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_D16));
    EXPECT_FALSE(gfx.CheckDepthFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_D24S8));
    // The refusal comes back as false without a throw, and its code stays readable here.
    EXPECT_EQ(zo::GetLastDXResult(), D3DERR_NOTAVAILABLE);
}

} // namespace
