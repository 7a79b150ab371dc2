// The console variables pushed into the graphics device over the recording backend.
#include "DeviceFixture.h"

#include "engine/console/zoGfxConsoleDevice.h"
#include "engine/devices/zoGfxConsoleGraphics.h"
#include "platform/gfx/pfGfxRecording.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Direct3D 9's filter capability bits.
constexpr uint32_t kMinPoint = 0x100, kMinLinear = 0x200, kMinAnisotropic = 0x400;
constexpr uint32_t kMipPoint = 0x10000, kMipLinear = 0x20000;
constexpr uint32_t kMagPoint = 0x1000000, kMagLinear = 0x2000000;

// Runs the console environment over a device whose calls are recorded as text, so a test compares
// what reached the device as strings such as SetSamplerState(0,6,3). The tests clear script->calls
// before the step they look at, otherwise the calls of earlier steps would be counted too.
class DeviceApply : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        // The filter bits go into each scripted adapter before MakeAll creates the device, so that
        // the capabilities it reports already include anisotropic and linear filtering.
        DeviceFixture::SetUp();
        for (auto& adapter : script->adapters) {
            adapter.caps.TextureFilterCaps =
                kMinPoint | kMinLinear | kMinAnisotropic | kMagPoint | kMagLinear | kMipPoint | kMipLinear;
            adapter.caps.TextureCaps |= 0x4000;   // mip-maps
        }
        MakeAll(true);
        zo::ConsoleDevices devices;
        devices.graphics = &zo::GetGfxConsoleGraphics();
        devices.device = &zo::GetGfxConsoleDevice();
        devices.frame = program.Get();
        environment->SetDevices(devices);
    }
    std::vector<std::string> Stage0(uint32_t state)
    {
        // The trailing comma ends the state number, so a search for state 1 would not also pick up
        // state 10.
        return script->Calls("SetSamplerState(0," + std::to_string(state) + ",");
    }
    std::u16string Run(const std::u16string& text)
    {
        // A script error comes back as its text and a successful run as an empty string, which
        // lets a test compare with "" and see the message when that fails.
        try {
            environment->GetModule().Compile(text);
            environment->GetModule().Run(1);
        } catch (const x::Exception& e) {
            return e.GetText();
        }
        return u"";
    }
};

TEST_F(DeviceApply, AnisotropicMinificationWithLinearMagnificationAndTheDevicesAnisotropy)
{
    // 128 is more than the device offers; AdaptToDevice below brings the variable itself down to
    // 16, and 16 is also what state 10 receives later.
    ASSERT_EQ(test::Narrow(Run(u"gfx:maxAnisotropy = 128;")), "");
    script->calls.clear();
    environment->AdaptToDevice();
    EXPECT_EQ(environment->Int(u"gfx:maxAnisotropy"), 16);
    EXPECT_EQ(script->Calls("SetRenderState(137,"), (std::vector<std::string>{"SetRenderState(137,0)"}));
    script->calls.clear();
    ASSERT_EQ(test::Narrow(Run(u"gfx:texFilter = \"anisotropic\"; gfx:mipFilter = \"linear\";")), "");
    environment->Apply(true);
    EXPECT_EQ(Stage0(6), (std::vector<std::string>{"SetSamplerState(0,6,3)"}));   // anisotropic
    EXPECT_EQ(Stage0(5), (std::vector<std::string>{"SetSamplerState(0,5,2)"}));   // linear
    EXPECT_EQ(Stage0(7), (std::vector<std::string>{"SetSamplerState(0,7,2)"}));
    EXPECT_EQ(Stage0(10), (std::vector<std::string>{"SetSamplerState(0,10,16)"}));
    // Stage 7 gets the filter and stage 8 gets nothing, so the settings cover the stages up to 7
    // and stop there.
    EXPECT_EQ(script->Calls("SetSamplerState(7,6,").size(), 1u);
    EXPECT_EQ(script->Calls("SetSamplerState(8,").size(), 0u);
    EXPECT_EQ(script->Calls("SetRenderState(8,"), (std::vector<std::string>{"SetRenderState(8,3)"}));   // solid

    script->calls.clear();
    // Apply(true) above sent the values regardless of change; with false and no variable touched
    // since, the filter is not sent again.
    environment->Apply(false);
    EXPECT_TRUE(Stage0(6).empty()) << "nothing changed: nothing set";
}

TEST_F(DeviceApply, AviDemoWritesAScreenshotAFrameIntoTheDocumentsFolder)
{
    const std::filesystem::path shots = x::ToNarrow(program->GetDocumentsFolder()) + "screenshots";
    struct Case {
        const char16_t* line;
        size_t files;
    };
    // Apply runs twice per case, so 25 leaves one file for each run, while 1 leaves none.
    const Case cases[] = {{u"aviDemo = 1;", 0}, {u"aviDemo = 25;", 2}};
    for (const Case& c : cases) {
        // The folder is emptied first so that files of the previous case are not counted. It may
        // then be absent, and directory_iterator throws on a missing folder, hence the exists
        // check below.
        std::filesystem::remove_all(shots);
        ASSERT_EQ(test::Narrow(Run(c.line)), "");
        environment->Apply(false);
        environment->Apply(false);
        size_t files = 0;
        if (std::filesystem::exists(shots))
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(shots))
                ++files;
        EXPECT_EQ(files, c.files) << test::Narrow(c.line);
    }
    // Finding the prefix at position 0 is a starts-with test; the rest of the message is left
    // open.
    EXPECT_EQ(test::Narrow(environment->TakeScreenshot()).rfind("wrote ", 0), 0u);
    // With the global device cleared, the same call reports failure as its return text and does
    // not throw.
    zo::SetGfxDevice(nullptr);
    EXPECT_EQ(test::Narrow(environment->TakeScreenshot()), "failed to make screenshot");
}

TEST_F(DeviceApply, TheRestoreAppliesEveryVariableAgain)
{
    environment->AdaptToDevice();
    environment->Apply(true);
    script->calls.clear();
    // The scripted cooperative level reports a device that is ready to be reset, which
    // RestoreIfLost answers with a single Reset.
    script->cooperativeLevel = {pf::D3DERR_DEVICENOTRESET};
    Device().RestoreIfLost();
    ASSERT_EQ(script->Calls("Reset").size(), 1u);
    // No variable changed since the calls were cleared, so these entries can come only from the
    // restore setting the values anew.
    EXPECT_EQ(Stage0(6).size(), 1u);
    EXPECT_EQ(Stage0(10), (std::vector<std::string>{"SetSamplerState(0,10,16)"}));
}

} // namespace
