#pragma once
#include "platform/fx/pfEffect.h"
#include "platform/gfx/pfGfxRecording.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A recording device and effects compiled for it from text.
namespace test {

class EffectRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = pf::MakeDefaultRecordingScript();
        d3d_ = pf::MakeRecordingDirect3D(script_);
        pf::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 64;
        p.BackBufferFormat = pf::D3DFMT_X8R8G8B8;
        p.Windowed = 1;
        ASSERT_EQ(d3d_->CreateDevice(0, pf::D3DDEVTYPE_HAL, nullptr, pf::D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device_),
                  pf::D3D_OK);
    }
    void TearDown() override
    {
        if (effect_)
            effect_->Release();
        EXPECT_EQ(device_->Release(), 0u);
        EXPECT_EQ(d3d_->Release(), 0u);
        EXPECT_EQ(script_->objectsAlive, 0);
    }

    // Compiles `text` with the one macro the engine gives every effect; the result, and
    // the compiler's text in `log`.
    pf::HResult Compile(const std::string& text, pf::ID3DXEffect** effect, std::string* log = nullptr,
                        pf::ID3DXInclude* include = nullptr, pf::ID3DXEffectPool* pool = nullptr)
    {
        const pf::D3DXMACRO macros[] = {{"Zorvane", ""}, {nullptr, nullptr}};
        pf::ID3DXBuffer* errors = nullptr;
        const pf::HResult hr = pf::D3DXCreateEffect(device_, text.data(), uint32_t(text.size()), macros, include, 0,
                                                    pool, effect, &errors);
        if (log)
            *log = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors)
            errors->Release();
        return hr;
    }
    // Compiles into effect_, failing the test with the compiler's text.
    void Load(const std::string& text)
    {
        std::string log;
        ASSERT_EQ(Compile(text, &effect_, &log), pf::D3D_OK) << log;
    }

    std::shared_ptr<pf::RecordingScript> script_;
    pf::IDirect3D9* d3d_ = nullptr;
    pf::IDirect3DDevice9* device_ = nullptr;
    pf::ID3DXEffect* effect_ = nullptr;
};

// A vertex and a pixel shader that every small effect can use.
inline const char* kShaders = R"(
float4x4 worldViewProjection : WORLDVIEWPROJECTION;
float4 tint = {1, 0.5, 0.25, 1};
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut Vs(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    VsOut o;
    o.position = mul(position, worldViewProjection);
    o.uv = uv;
    return o;
}
float4 Ps(float2 uv : TEXCOORD0) : COLOR { return tint * float4(uv, 1, 1); }
)";

} // namespace test
