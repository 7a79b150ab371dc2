#pragma once
// The engine's device on an OpenGL window under the test display, with the effects' part
// factories and the mesh node kinds: what the table's frame tests draw with.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "platform/os/pfFiles.h"
#include "tests/support/EngineGl.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tabletest {

class GlFrameTest : public ::testing::Test {
protected:
    // Skips the test without a display; the caller returns when IsSkipped() or a fatal
    // failure says so.
    void StartGl(int width, int height)
    {
        std::string error;
        if (!test::StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        source_ = std::getenv("VK_SOURCE_DIR") ? std::getenv("VK_SOURCE_DIR") : "";
        ASSERT_FALSE(source_.empty());
        program_ = test::MakeGlProgram(width, height);
        ASSERT_NE((*program_)->GetMainWindow(), nullptr);
        device_ = test::CreateEngineDevice();
        zo::InstallEffectPartFactories();
        zo::RegisterMeshNodeKinds();
    }
    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }

    // The scratch folder as the current one, its files read through a pack manager.
    void EnterFolder()
    {
        pf::GetCurrentFolder(previous_);
        pf::SetCurrentFolder(folder_.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }

    void StopGl()
    {
        zo::Camera::current = static_cast<zo::Camera*>(nullptr);
        zo::SetGlobalPipeline(nullptr);
        x::g_PackManager.Reset();
        if (device_)
            device_->state.currentLights = &device_->state.defaultLights;
        zo::SetEffectParamFactories(nullptr);
        zo::SetEffectPassConditionFactories(nullptr);
        if (!previous_.empty())
            pf::SetCurrentFolder(previous_);
        test::ReleaseEngineDevice();
        program_.reset();
    }

    std::string source_;
    std::string previous_;
    std::unique_ptr<test::ScopedProgram<>> program_;
    zo::GfxDevice* device_ = nullptr;
    test::TempFolder folder_;
};

} // namespace tabletest
