/*
 * Checks how values set by script text reach the devices. The usual path is to set capabilities,
 * let AdaptToDevice narrow the graphics choices, run assignments and call Apply, then compare what
 * the recording devices hold. A forced Apply sends values whether changed or not; an unforced one
 * sends what changed since the last. ClearCalls between the two makes the second result stand
 * alone. Other tests cover requests that last for one Apply, absent devices and a repeated Init.
 */
#include "ConsoleFixture.h"

#include <gtest/gtest.h>

namespace {

using test::Narrow;
using Calls = std::vector<std::string>;

class ConsoleApply : public test::ConsoleFixture {
protected:
    void SetUp() override
    {
        // The base hands the environment a pointer to the device, so the capabilities filled in
        // afterwards are still what AdaptToDevice reads.
        ConsoleFixture::SetUp();
        zo::GraphicsCaps& caps = devices.device.caps;
        caps.maxAnisotropy = 16;
        caps.mipMaps = caps.mipPoint = caps.mipLinear = true;
        caps.magPoint = caps.magLinear = caps.magAnisotropic = true;
        caps.minPoint = caps.minLinear = caps.minAnisotropic = true;
        caps.dither = true;
        caps.maxSimultaneousTextures = 8;
        caps.vertexShaderMajor = 1;
        caps.vertexShaderMinor = 1;
        caps.pixelShaderMajor = 2;
        devices.graphics.textureFormats = {0x31545844};   // DXT1
    }
    void ClearCalls()
    {
        devices.sound.calls.clear();
        devices.music.calls.clear();
        devices.mouse.calls.clear();
        devices.gamma.calls.clear();
        // With the states gone too, AllStages answers -1 for a state that the next Apply does not
        // write.
        devices.device.samplers.clear();
        devices.device.renderStates.clear();
    }
};

TEST_F(ConsoleApply, ForcedApplyPushesEveryValueIntoTheDevices)
{
    env->AdaptToDevice();
    ASSERT_EQ(Narrow(Run(u"snd:volume = 0.5; music:mute = true; mouse:sens = 2.5; mouse:flipY = true;"
                         u"gfx:brightness = 12.5; gfx:contrast = -0.5; gfx:gamma = 2.2;")),
              "");
    env->Apply(true);
    // The sound's mute and the music's volume were not assigned; the forced Apply sends their
    // present values too.
    EXPECT_EQ(devices.sound.calls, (Calls{"volume 0.5", "mute 0"}));
    EXPECT_EQ(devices.music.calls, (Calls{"volume 1", "mute 1"}));
    EXPECT_EQ(devices.mouse.calls, (Calls{"sens 2.5", "flipY 1"}));
    // Halves round away from zero; the contrast was clipped to 0 first.
    EXPECT_EQ(devices.gamma.calls, (Calls{"brightness 13", "contrast 0", "gamma 2.2"}));
    // For the min and mag filters 3 is anisotropic, 2 linear and 1 point, as the fallback cases
    // below show; for the mip filter 2 is the linear choice and 1 the nearest.
    EXPECT_EQ(devices.device.AllStages(zo::kSampMinFilter), 3);
    EXPECT_EQ(devices.device.AllStages(zo::kSampMagFilter), 3);
    EXPECT_EQ(devices.device.AllStages(zo::kSampMipFilter), 2);
    EXPECT_EQ(devices.device.AllStages(zo::kSampMaxAnisotropy), 16);
    EXPECT_EQ(devices.device.renderStates[zo::kRsFillMode], zo::kFillSolid);

    // Unforced, only what changed since goes out.
    ClearCalls();
    env->Apply(false);
    EXPECT_TRUE(devices.sound.calls.empty());
    EXPECT_TRUE(devices.gamma.calls.empty());
    EXPECT_TRUE(devices.device.samplers.empty());
    ASSERT_EQ(Narrow(Run(u"snd:mute = true; gfx:brightness = -2.5; gfx:mipFilter = \"nearest\"; gfx:wireframe = true;")), "");
    env->Apply(false);
    EXPECT_EQ(devices.sound.calls, (Calls{"mute 1"}));
    EXPECT_EQ(devices.gamma.calls, (Calls{"brightness -3"}));
    EXPECT_EQ(devices.device.AllStages(zo::kSampMipFilter), 1);
    // -1 because the min filter was not assigned since the clearing: a change of the mip filter
    // does not send its neighbours.
    EXPECT_EQ(devices.device.AllStages(zo::kSampMinFilter), -1);
    EXPECT_EQ(devices.device.renderStates[zo::kRsFillMode], zo::kFillWireframe);
}

TEST_F(ConsoleApply, TextureFilterFallsBackPerDirection)
{
    // Capabilities are in the order point, linear, anisotropic, and each direction takes the best
    // it has at or below the choice. In the fourth case anisotropic is chosen: min has just linear
    // and gives 2, mag has just point and gives 1.
    struct Case {
        const char16_t* chosen;
        bool minCaps[3];
        bool magCaps[3];
        uint32_t min, mag;
    } cases[] = {
        {u"anisotropic", {true, true, true}, {true, true, false}, 3, 2},
        {u"anisotropic", {true, true, true}, {true, true, true}, 3, 3},
        {u"bilinear", {true, true, true}, {true, true, true}, 2, 2},
        {u"anisotropic", {false, true, false}, {true, false, false}, 2, 1},
        {u"point", {true, true, true}, {false, true, false}, 1, 1},   // nothing at or below: point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.chosen));
        zo::GraphicsCaps& caps = devices.device.caps;
        caps.minPoint = c.minCaps[0];
        caps.minLinear = c.minCaps[1];
        caps.minAnisotropic = c.minCaps[2];
        caps.magPoint = c.magCaps[0];
        caps.magLinear = c.magCaps[1];
        caps.magAnisotropic = c.magCaps[2];
        env->AdaptToDevice();
        ASSERT_EQ(Narrow(Run(u"gfx:texFilter = \"" + std::u16string(c.chosen) + u"\";")), "");
        // Forced, because neighbouring cases can choose the same text and the sampler map is not
        // cleared between them; a result left from the case before must be overwritten.
        env->Apply(true);
        EXPECT_EQ(devices.device.AllStages(zo::kSampMinFilter), c.min);
        EXPECT_EQ(devices.device.AllStages(zo::kSampMagFilter), c.mag);
    }
}

TEST_F(ConsoleApply, AdaptToDeviceNarrowsTheGraphicsChoicesAndLogsTheCaps)
{
    devices.device.caps.maxAnisotropy = 16;
    devices.device.caps.mipLinear = false;
    devices.device.caps.magAnisotropic = devices.device.caps.minAnisotropic = false;
    devices.graphics.textureFormats.clear();
    env->AdaptToDevice();

    EXPECT_EQ(env->Int(u"gfx:maxAnisotropy"), 16);
    // The test has assigned none of these: AdaptToDevice itself moves a choice the device lacks to
    // one it has.
    EXPECT_EQ(env->Text(u"gfx:texFilter"), u"bilinear");
    EXPECT_EQ(env->Text(u"gfx:mipFilter"), u"nearest");
    EXPECT_EQ(env->Text(u"gfx:texCompress"), u"off");
    EXPECT_EQ(Narrow(TakeLog()), "Device capabilities:\n"
                                 " |         Maximum Anisotropy: 16\n"
                                 " |         W-Buffer: No\n"
                                 " |         Mip Mapping: Yes\n"
                                 " |         Trilinear Filtering: No\n"
                                 " |         Texture Compression: No\n"
                                 " |         Max Simultaneous Textures: 8\n"
                                 " |         Vertex Shaders: 1.1\n"
                                 " |         Pixel Shaders: 2.0\n");
    EXPECT_EQ(devices.device.renderStates[zo::kRsLighting], 0u);
    EXPECT_EQ(devices.device.renderStates[zo::kRsDitherEnable], 1u);

    // A file from a stronger machine loads onto what this one can do.
    ASSERT_EQ(Narrow(Run(u"gfx:maxAnisotropy = 128; gfx:mipFilter = \"linear\"; gfx:texFilter = \"anisotropic\";")), "");
    EXPECT_EQ(Narrow(TakeLog()), "'128': clipped to '16' | 'linear': unsupported value, using 'nearest' | "
                                 "'anisotropic': unsupported value, using 'bilinear'");

    // mipPoint is still true here, yet without mip maps the choice goes to off.
    devices.device.caps.mipMaps = false;
    env->AdaptToDevice();
    EXPECT_EQ(env->Text(u"gfx:mipFilter"), u"off");
}

TEST_F(ConsoleApply, FrameTimeRequestsAviDemoAndBreakpoint)
{
    devices.frame.frameTime = 0.04f;
    env->RequestShowStencil();
    env->RequestLogRenderCalls();
    ASSERT_EQ(Narrow(Run(u"misc:activateBreakpoint = true;")), "");
    env->Apply(false);
    // The float 0.04 is slightly off as a double, so the expected text is made from the same float
    // with the same format and not written out.
    EXPECT_EQ(Narrow(Value(u"frame:time")), Narrow(x::FormatString(u"%lf", static_cast<double>(0.04f))));
    EXPECT_FALSE(env->IsShowStencilRequested());
    EXPECT_FALSE(env->IsLogRenderCallsRequested());
    EXPECT_EQ(env->Bool(u"misc:activateBreakpoint"), false);
    EXPECT_EQ(devices.device.screenshots, 0);

    // 1 and 0.5 take no picture; 25 takes one for the single Apply.
    struct Case {
        const char16_t* avi;
        int32_t shots;
    } cases[] = {{u"aviDemo = 1;", 0}, {u"aviDemo = 0.5;", 0}, {u"aviDemo = 25;", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.avi));
        devices.device.screenshots = 0;
        ASSERT_EQ(Narrow(Run(c.avi)), "");
        env->Apply(false);
        EXPECT_EQ(devices.device.screenshots, c.shots);
    }
}

TEST_F(ConsoleApply, MissingDevicesAreSkipped)
{
    env->SetDevices({});
    env->AdaptToDevice();
    ASSERT_EQ(Narrow(Run(u"snd:volume = 0.5; gfx:texFilter = \"point\";")), "");
    env->Apply(true);
    EXPECT_EQ(Narrow(TakeLog()), "");
    EXPECT_EQ(env->Int(u"gfx:maxAnisotropy"), 128);
    // The gamma object without a brightness-contrast ramp is skipped too.
    devices.gamma.hasRamp = false;
    env->SetDevices(devices.All());
    env->Apply(true);
    EXPECT_TRUE(devices.gamma.calls.empty());
    // The volume was assigned while no device was set; it is kept and sent once one is there.
    EXPECT_EQ(devices.sound.calls, (Calls{"volume 0.5", "mute 0"}));
}

// The variables Apply pushes are found once; registering anew must not leave it
// pushing (or reading freed) variables of the earlier registration.
TEST_F(ConsoleApply, ARegistrationAnewIsWhatTheNextApplyPushes)
{
    env->Apply(true);
    env->Init();
    // Also brings the devices up to date after the new registration, so the unforced Apply below
    // has just the two assignments to send and "mute" does not appear.
    env->Apply(true);
    ClearCalls();
    ASSERT_EQ(Narrow(Run(u"snd:volume = 0.25; gfx:wireframe = true;")), "");
    env->Apply(false);
    EXPECT_EQ(devices.sound.calls, (Calls{"volume 0.25"}));
    EXPECT_EQ(devices.device.renderStates[zo::kRsFillMode], zo::kFillWireframe);
}

} // namespace
