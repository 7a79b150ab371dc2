/*
 * Checks how a graphics device is created: the present parameters it derives from window, mode and
 * settings, its search for a depth format, its error texts, its log and its release. A test sets
 * up the script and settings, then opens the window, makes the Gfx and makes the device, in that
 * order, since creation draws on the earlier two. What reached Direct3D is read from the script's
 * recorded calls, and what the user would see from the program's lines.
 */
#include "base/xException.h"
#include "engine/frame/zoDXException.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace pf;
using test::Narrow;

class GfxDeviceCreation : public test::DeviceFixture {
protected:
    // Full screen in the current mode: 800 by 600 of the default script.
    const D3DPRESENT_PARAMETERS& FullScreenParameters()
    {
        // The returned reference points into the device, so callers must read it before they drop
        // the device.
        OpenWindow(false, 0, 0);
        MakeGfx();
        MakeDevice();
        return Device().presentParameters;
    }
};

TEST_F(GfxDeviceCreation, WindowedParametersFollowTheWindow)
{
    // With vSync off a full-screen device asks for immediate presentation, but a windowed one
    // keeps interval 0, as checked below.
    SetBool(u"gfx:vSync", false);
    script->adapters[0].desktop.Format = D3DFMT_A8R8G8B8;
    MakeAll(true);
    const D3DPRESENT_PARAMETERS& p = Device().presentParameters;
    EXPECT_EQ(p.BackBufferWidth, 960u);
    EXPECT_EQ(p.BackBufferHeight, 720u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_A8R8G8B8);   // the desktop's
    EXPECT_EQ(p.BackBufferCount, 2u);
    EXPECT_EQ(p.Windowed, 1);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.PresentationInterval, 0u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.EnableAutoDepthStencil, 1);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.Flags, 0u);
    EXPECT_EQ(p.hDeviceWindow, program->GetMainWindow()->Native());
    const RECT& r = Device().backBufferRect;
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int32_t>{0, 0, 960, 720}));
    EXPECT_EQ(script->Calls("SetViewport"), (std::vector<std::string>{"SetViewport(0,0,960,720,0.1,1)"}));
    EXPECT_EQ(Device().currentViewport.MinZ, 0.1f);
    // The arguments are adapter 0, device type 1 (HAL), the creation flags and the size; 0x80 is
    // mixed vertex processing.
    EXPECT_EQ(script->Calls("CreateDevice"),
              (std::vector<std::string>{"CreateDevice(0,1,0x80,960,720)"}));
}

TEST_F(GfxDeviceCreation, FullScreenIntervalFollowsVSync)
{
    struct Case {
        bool vSync;
        uint32_t interval;
    } cases[] = {{false, D3DPRESENT_INTERVAL_IMMEDIATE}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vSync);
        SetBool(u"gfx:vSync", c.vSync);
        // Both entries merge into one 800 by 600 mode, and the device takes its highest rate, 75.
        script->adapters[0].modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {800, 600, 75, D3DFMT_X8R8G8B8}};
        const D3DPRESENT_PARAMETERS& p = FullScreenParameters();
        EXPECT_EQ(p.Windowed, 0);
        EXPECT_EQ(p.BackBufferWidth, 800u);
        EXPECT_EQ(p.BackBufferHeight, 600u);
        EXPECT_EQ(p.FullScreen_RefreshRateInHz, 75u);
        EXPECT_EQ(p.PresentationInterval, c.interval);
        // The device goes before its window, and both go before the next pass, which opens a new
        // window through FullScreenParameters.
        zo::SetGfxDevice(nullptr);
        program->mainWindow.reset();
    }
}

TEST_F(GfxDeviceCreation, DeviceWithoutImmediatePresentationKeepsTheDefault)
{
    SetBool(u"gfx:vSync", false);
    // The immediate bit is missing from the caps, so the request for no vSync is dropped and the
    // interval stays 0.
    script->adapters[0].caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE;
    EXPECT_EQ(FullScreenParameters().PresentationInterval, 0u);
}

TEST_F(GfxDeviceCreation, DepthSearchOrder)
{
    // Wanting a stencil is a preference, not a condition: in the first case the three stencil
    // formats fail and the plain list still yields D16. In the second, D24X4S4 wins because it is
    // tried before D15S1, and D32 is not reached.
    struct Case {
        const char* what;
        std::set<uint32_t> supported;
        bool stencil;
        D3DFORMAT chosen;
    } cases[] = {
        {"D16 only, stencil wanted", {D3DFMT_D16}, true, D3DFMT_D16},
        {"stencil formats in order", {D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D32}, true, D3DFMT_D24X4S4},
        {"no stencil: D32 first", {D3DFMT_D24S8, D3DFMT_D32}, false, D3DFMT_D32},
        {"D24X8 is never tried", {D3DFMT_D24X8, D3DFMT_D16_LOCKABLE}, true, D3DFMT_D16_LOCKABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script->adapters[0].depthFormats = c.supported;
        if (!program->GetMainWindow())
            OpenWindow(true);
        MakeGfx();
        // Clearing before each device leaves just the last case's calls for the check of the
        // search order after the loop.
        script->calls.clear();
        MakeDevice(c.stencil);
        EXPECT_EQ(Device().presentParameters.AutoDepthStencilFormat, c.chosen);
        EXPECT_EQ(Device().depthStencilFormat.format, int32_t(c.chosen));
        zo::SetGfxDevice(nullptr);
    }
    // The last case: the three stencil formats, then the whole plain list.
    std::vector<int> tried;
    // The format is the last argument of the recorded call; stoi reads the digits after the last
    // comma and stops at the closing bracket.
    for (const std::string& call : script->Calls("CheckDeviceFormat"))
        tried.push_back(std::stoi(call.substr(call.rfind(',') + 1)));
    EXPECT_EQ(tried, (std::vector<int>{D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1, D3DFMT_D32, D3DFMT_D24S8,
                                       D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D16_LOCKABLE}));
    // The window and the Gfx of the loop are still there, so the missing depth format is what
    // stops this creation.
    script->adapters[0].depthFormats.clear();
    try {
        MakeDevice();
        FAIL() << "no exception";
    } catch (const x::Exception& e) {
        EXPECT_EQ(Narrow(e.GetText()), "GfxDevice::GfxDevice() - no valid depth format found");
    }
}

TEST_F(GfxDeviceCreation, CreationErrorsAreInformation)
{
    // Three results get a text of their own and code 1; another failure falls back to the located
    // error with code 0. That text goes on with a line number, so the check compares the beginning
    // only.
    struct Case {
        HResult result;
        const char* text;
        int32_t code;
    } cases[] = {
        {D3DERR_NOTAVAILABLE, "Device not available. Please reboot computer or install new stable version of display driver", 1},
        {D3DERR_OUTOFVIDEOMEMORY, "Out of video memory. Please reboot computer or select lower resolution", 1},
        {D3DERR_DEVICELOST, "Device lost. Please reboot computer or install new stable version of display driver", 1},
        {E_FAIL, "Error (file = dxGfx, line = ", 0},
    };
    OpenWindow(true);
    MakeGfx();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        script->createResult = c.result;
        // Without this the counts of 1 below would add up over the passes.
        program->lines.clear();
        try {
            MakeDevice();
            FAIL() << "no exception";
        } catch (const x::Exception& e) {
            EXPECT_EQ(Narrow(e.GetText()).rfind(c.text, 0), 0u) << Narrow(e.GetText());
            EXPECT_EQ(e.GetCode(), c.code);
        }
        // The adapter, the device type and the parameters are in the log in every case.
        EXPECT_EQ(program->Holding(u"Device type: HardwareAcceleration\n").size(), 1u);
        EXPECT_EQ(program->Holding(u"Adapter info:").size(), 1u);
        EXPECT_EQ(program->Holding(u"Present params:").size(), 1u);
    }
    // The recorded result is the one from the last case, so the order of the table matters here.
    EXPECT_EQ(zo::GetLastDXResult(), E_FAIL);
}

TEST_F(GfxDeviceCreation, NeedsProgramAndDirect3D)
{
    OpenWindow(true);
    try {
        MakeDevice();
        FAIL() << "no exception";
    } catch (const x::Exception& e) {
        EXPECT_EQ(Narrow(e.GetText()), "GfxDevice:: gfx == NULL ");
    }
    // Once the Gfx exists the first check passes, and the missing program is reported instead.
    MakeGfx();
    zo::SetProgram(nullptr);
    try {
        MakeDevice();
        FAIL() << "no exception";
    } catch (const x::Exception& e) {
        EXPECT_EQ(Narrow(e.GetText()), "GfxDevice:: program == NULL ");
    }
}

TEST_F(GfxDeviceCreation, VertexProcessingAndTheLog)
{
    // Without the transform and lighting capability the device must be created with software
    // vertex processing, 0x20.
    script->adapters[0].caps.DevCaps = 0;
    OpenWindow(true);
    MakeGfx();
    MakeDevice();
    zo::SetGfxDevice(nullptr);
    // Now the hardware is capable but the setting overrules it, so the second call carries 0x20 as
    // well. The Gfx is made again because the processing kind is stored with the enumerated modes.
    SetBool(u"gfx:forceSoftwareVP", true);
    script->adapters[0].caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    MakeGfx();
    program->lines.clear();
    MakeDevice();
    EXPECT_EQ(script->Calls("CreateDevice"),
              (std::vector<std::string>{"CreateDevice(0,1,0x20,960,720)", "CreateDevice(0,1,0x20,960,720)"}));
    EXPECT_EQ(program->lines.front(), u"Creating Direct3DDevice9...\n");
    EXPECT_EQ(program->lines.back(), u"^2Ok\n");
}

TEST_F(GfxDeviceCreation, LeakWarningWhenTheDeviceIsStillHeld)
{
    MakeAll(true);
    IDirect3DDevice9* extra = Device().GetInterface();
    // The extra reference keeps the interface alive past its owner, which makes the count nonzero
    // on deletion and triggers the warning. The test must release it itself to bring devicesAlive
    // back to 0.
    extra->AddRef();
    zo::SetGfxDevice(nullptr);
    EXPECT_EQ(program->Holding(u"^1WARNING: Deleting GfxDevice - reference count != 0, possible memory leaks").size(),
              1u);
    EXPECT_EQ(script->devicesAlive, 1);
    extra->Release();
    EXPECT_EQ(script->devicesAlive, 0);

    // The counterpart: with no foreign reference the same path must log no warning.
    MakeDevice();
    program->lines.clear();
    zo::SetGfxDevice(nullptr);
    EXPECT_TRUE(program->Holding(u"WARNING").empty());
}

TEST_F(GfxDeviceCreation, FormatTableHoldsFortyEightFormats)
{
    MakeAll(true);
    ASSERT_EQ(Device().textureFormats.size(), 48u);
    EXPECT_EQ(Narrow(Device().textureFormats.front().name), "R8G8B8");
    // An unmatched format keeps its slot as an UNKNOWN entry, so that index 26 means the same
    // format here and in formatScores.
    EXPECT_EQ(Narrow(Device().textureFormats[26].name), "UNKNOWN");   // Q16W16V16U16 has no row
    EXPECT_EQ(Device().textureFormats[26].format, 0);
    EXPECT_EQ(Narrow(Device().textureFormats.back().name), "D16_LOCKABLE");
    EXPECT_EQ(Device().formatScores.size(), 48u);
    EXPECT_EQ(Device().formatScores[26].first, D3DFMT_Q16W16V16U16);
    EXPECT_TRUE(zo::GetGfx()->CheckFormat(D3DRTYPE_TEXTURE, D3DFMT_DXT1, 0));
    // Changed after the Gfx was made, and still seen: CheckFormat asks the adapter at each call
    // instead of keeping an earlier answer.
    script->adapters[0].refusedFormats = {D3DFMT_DXT1};
    EXPECT_FALSE(zo::GetGfx()->CheckFormat(D3DRTYPE_TEXTURE, D3DFMT_DXT1, 0));
}

} // namespace
