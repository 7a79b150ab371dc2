#pragma once
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoResourceControl.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WideText.h"

#include <string>

namespace test {

// The device over the recording backend, and a pack over a fresh current folder that
// the texture files are written to.
class TextureFixture : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        pf::SetCurrentFolder(folder.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        zo::FrameTime = 0;
        zo::Texture::EnableQualitySettings();
        OpenWindow(true, windowWidth, windowHeight);
        MakeGfx();
        MakeDevice();
    }
    void TearDown() override
    {
        zo::FrameTime = 0;
        x::g_PackManager.Reset();
        DeviceFixture::TearDown();
    }

    // A texture made through the device, one level of 4 by 4.
    x::H<zo::Texture> Made(float delay = 0)
    {
        pf::IDirect3DTexture9* made = nullptr;
        EXPECT_EQ(Device().GetInterface()->CreateTexture(4, 4, 1, 0, pf::D3DFMT_A8R8G8B8, pf::D3DPOOL_MANAGED, &made,
                                                          nullptr),
                  pf::D3D_OK);
        x::H<zo::Texture> texture(new zo::Texture(made));
        made->Release();
        texture->SetFrameDelay(delay);
        return texture;
    }

    // One program frame of the given seconds.
    void NextFrame(float seconds)
    {
        ++program->frameCount;
        zo::FrameTime = seconds;
    }

    // The recorded name of a texture's Direct3D object ("null" for none).
    std::string RecordedName(zo::Texture* texture)
    {
        if (!texture || !texture->GetInterface())
            return "null";
        const size_t before = script->calls.size();
        Device().GetInterface()->SetTexture(15, texture->GetInterface());
        const std::string call = script->calls.size() > before ? script->calls.back() : "";
        Device().GetInterface()->SetTexture(15, nullptr);
        return call.substr(call.find(',') + 1, call.size() - call.find(',') - 2);
    }

    std::string LastSetTexture() const
    {
        const std::vector<std::string> calls = script->Calls("SetTexture(0,");
        return calls.empty() ? "" : calls.back();
    }

    TempFolder folder;
    int windowWidth = 960, windowHeight = 720;
};

} // namespace test
