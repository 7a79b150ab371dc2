#pragma once
// What the data generator's suites share: a data root in a temporary folder holding a
// copy of data/ with the generator's files written beside it by the program itself, and
// the engine over that root (a program whose log the test reads, a recording or an
// OpenGL device, the effect factories, the default pipeline, the packs), as the game
// reads its data.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xStr.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectScalarParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "platform/gfx/pfGfxRecording.h"
#include "platform/os/pfFiles.h"
#include "platform/window/pfMainWindow.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace datatest {

// The data generator's run into root, its working folder elsewhere (the program's
// settings land there); false with the reason.
inline bool RunDatagen(const std::string& root, const std::string& workFolder, std::string& error)
{
    const std::string command = "cd '" + workFolder + "' && '" VK_DATAGEN "' '" + root + "' 2>&1";
    const int status = std::system(command.c_str());
    if (status != 0)
        error = "datagen ended with status " + std::to_string(status);
    return status == 0;
}

// A fresh data root: data/ copied, then the generator run into it.
class GeneratedRoot {
public:
    GeneratedRoot()
    {
        std::filesystem::copy(VK_DATA_DIR, root_.Native(), std::filesystem::copy_options::recursive);
        ran = RunDatagen(root_.Native(), work_.Native(), error);
    }
    const test::TempFolder& Folder() const { return root_; }
    std::string Native(const std::string& name = {}) const { return name.empty() ? root_.Native() : root_.Native(name); }

    bool ran = false;
    std::string error;

private:
    test::TempFolder root_, work_;
};

#ifdef VK_CLIENT_DATA_DIR
// The files that the client's build writes beside the generated ones (the fonts, the
// console's font, the toolkit's and the HUD's pictures), added to the root from where
// that build leaves them; what the generator wrote stays as it is.
inline void AddClientFiles(const GeneratedRoot& root)
{
    for (const char* part : {"language", "engine", "textures"})
        std::filesystem::copy(std::filesystem::path(VK_CLIENT_DATA_DIR) / part, root.Native(part),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
}
#endif

// Every file under the folder, relative with '/', sorted.
inline std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// A four-float vector or colour parameter's value (the forms the table can colour);
// none for another parameter.
inline std::optional<std::array<float, 4>> FourFloats(const zo::EffectParam* param)
{
    if (auto* v = x::DynamicCast<zo::EffectScalarParam<x::Vector4_<float>>>(param))
        return std::array<float, 4>{v->value.x, v->value.y, v->value.z, v->value.w};
    if (auto* c = x::DynamicCast<zo::EffectScalarParam<x::Color4_<float>>>(param))
        return std::array<float, 4>{c->value.r, c->value.g, c->value.b, c->value.a};
    return std::nullopt;
}

// The program of the data suites: it keeps what it logs.
class DataProgram : public zo::Program {
public:
    explicit DataProgram(const std::u16string& name) : zo::Program(name) {}
    void Log(const char16_t* text, bool) override { lines.push_back(text); }
    using zo::Program::Log;

    // The error lines ("^1..."), UTF-8, one a line.
    std::string Errors() const
    {
        std::string out;
        for (const std::u16string& line : lines)
            if (line.rfind(u"^1", 0) == 0)
                out += x::ToNarrow(line) + "\n";
        return out;
    }

    std::vector<std::u16string> lines;
};

enum class DataDevice { Recording, OpenGL };

// The engine over a generated root, on the device the suite asks for, its window of the
// size given; an OpenGL suite is skipped without a display.
template <DataDevice kind, int kWindowWidth = 64, int kWindowHeight = 64>
class DataEngine : public ::testing::Test {
protected:

    void SetUp() override
    {
        if (kind == DataDevice::OpenGL) {
            std::string error;
            if (!test::StartGraphicsDisplay(error))
                GTEST_SKIP() << error;
        } else {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        ASSERT_TRUE(data.ran) << data.error;
        program->windowed = true;
        pf::SetMainWindowOpenGL(kind == DataDevice::OpenGL);
        program->CreateMainWindow(u"Test", 0, kWindowWidth, kWindowHeight);
        pf::SetMainWindowOpenGL(false);
        ASSERT_NE(program->GetMainWindow(), nullptr);
        zo::SetGfx(kind == DataDevice::OpenGL ? new zo::Gfx()
                                              : new zo::Gfx(pf::MakeRecordingDirect3D(pf::MakeDefaultRecordingScript())));
        zo::GetGfx()->Enumerate();
        zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
        ASSERT_NE(zo::GetGfxDevice()->GetInterface(), nullptr);
        zo::InstallEffectPartFactories();
        before_ = std::filesystem::current_path();
        pf::SetCurrentFolder(data.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        environment = new zo::Environment;
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        // The pipeline stands before any effect loads, as in the game.
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
        program->lines.clear();
    }
    void TearDown() override
    {
        zo::SetGlobalPipeline(nullptr);
        zo::SetEnvironment(nullptr);
        environment = nullptr;
        x::g_PackManager.Reset();
        zo::SetEffectParamFactories(nullptr);
        zo::SetEffectPassConditionFactories(nullptr);
        zo::SetGfxDevice(nullptr);
        zo::SetGfx(nullptr);
        // The root goes with the test: the next one must not stand in it.
        if (!before_.empty())
            pf::SetCurrentFolder(before_.string());
    }

    GeneratedRoot data;
    test::ScopedProgram<DataProgram> program;
    x::H<zo::Environment> environment;

private:
    std::filesystem::path before_;
};

// One frame as the game scene draws it, through the current camera and the global
// pipeline: `submit` puts what is shown into the pipeline; the back buffer read back.
inline std::vector<uint32_t> DrawFrame(const std::function<void()>& submit)
{
    zo::GfxDevice& device = *zo::GetGfxDevice();
    zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
    device.BeginScene();
    device.Clear(0xFF000000, 1.0f, 0, true, true, true);
    zo::Camera::current->Apply();
    pipeline.Clear();
    submit();
    pipeline.Sort();
    pipeline.Render();
    pipeline.Clear();
    device.EndScene();
    return test::ReadBackBuffer(device.GetInterface());
}

} // namespace datatest
