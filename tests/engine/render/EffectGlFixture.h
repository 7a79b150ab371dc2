#pragma once
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "platform/os/pfFiles.h"
#include "tests/support/EngineGl.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace test {

// An OpenGL device of size by size with the effect-part factories, working in a temporary
// data folder with an "effects" folder; skipped without a display. A suite writes its
// files and then opens the packs over them.
template <int size>
class EffectGlFixture : public EngineGlTest<size> {
protected:
    using EngineGlTest<size>::device_;

    void SetUp() override
    {
        EngineGlTest<size>::SetUp();
        if (!this->Ready())
            return;
        zo::InstallEffectPartFactories();
        pf::SetCurrentFolder(folder_.Native());
        folder_.MakeFolder("effects");
    }
    void TearDown() override
    {
        x::g_PackManager.Reset();
        if (device_)
            device_->state.currentLights = &device_->state.defaultLights;
        zo::SetEffectParamFactories(nullptr);
        zo::SetEffectPassConditionFactories(nullptr);
        EngineGlTest<size>::TearDown();
    }
    void OpenPacks()
    {
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }

    TempFolder folder_;
};

} // namespace test
