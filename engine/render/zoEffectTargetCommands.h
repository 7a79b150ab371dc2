#pragma once
#include "engine/devices/zoRenderTarget.h"
#include "engine/render/zoEffectScript.h"
#include "platform/gfx/pfGfxTypes.h"

#include <cstdint>

namespace zo {

class LightArray;

// Makes a texture parameter (or, without one, the back buffer) render target 0. A
// parameter that holds no texture gets a target of its own, made from its annotations
// and bound to it again after every device restore.
class EffectRenderColorTargetCommand : public x::ImplementType<EffectRenderColorTargetCommand, EffectCommand> {
public:
    EffectRenderColorTargetCommand() = default;
    EffectRenderColorTargetCommand(const EffectRenderColorTargetCommand&) = delete;
    EffectRenderColorTargetCommand& operator=(const EffectRenderColorTargetCommand&) = delete;
    ~EffectRenderColorTargetCommand() override;

    static void DescribeClass(x::StdClass& cls);

    void InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument) override;
    void Execute(EffectScriptState& state) override;

    BaseRenderTarget* GetOwnTarget() const { return target_.GetPtr(); }

private:
    void ReleaseTarget();
    void OnTargetChanged();

    x::H<BaseRenderTarget> target_;
    Effect* effect_ = nullptr;
    pf::D3DXHANDLE parameter_ = nullptr;
};

// Makes a depth buffer of its own (sized by the parameter's "Size" against the back
// buffer, "Format" by name) the depth-stencil surface, or puts the device's own back.
class EffectRenderDepthStencilTargetCommand
    : public x::ImplementType<EffectRenderDepthStencilTargetCommand, EffectCommand> {
public:
    static void DescribeClass(x::StdClass& cls);

    void InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument) override;
    void Execute(EffectScriptState& state) override;

    DepthBuffer* GetOwnDepthBuffer() const { return depth_.GetPtr(); }

private:
    x::H<DepthBuffer> depth_;
    Effect* effect_ = nullptr;
    pf::D3DXHANDLE parameter_ = nullptr;
};

// Renders into a shadow map of the first light the pipeline's current filter holds:
// "Target<n>" names the render-target index, "Map<n>" the shadow map.
class EffectShadowMapTargetCommand : public x::ImplementType<EffectShadowMapTargetCommand, EffectCommand> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Init(EffectScriptState& state, Effect* effect, const std::vector<std::u16string>& arguments) override;
    void Execute(EffectScriptState& state) override;

private:
    int32_t renderTarget_ = 0;
    int32_t shadowMap_ = 0;
};

// Binds a shadow map of that first light ("Target<n>") to a texture parameter.
class EffectGetShadowMapCommand : public x::ImplementType<EffectGetShadowMapCommand, EffectCommand> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Init(EffectScriptState& state, Effect* effect, const std::vector<std::u16string>& arguments) override;
    void Execute(EffectScriptState& state) override;

private:
    Effect* effect_ = nullptr;
    pf::D3DXHANDLE parameter_ = nullptr;
    int32_t shadowMap_ = 0;
};

// Copies what the current viewport shows of the back buffer onto a texture parameter's
// texture, filtered as well as the device can stretch.
class EffectStretchRectCommand : public x::ImplementType<EffectStretchRectCommand, EffectCommand> {
public:
    EffectStretchRectCommand();

    static void DescribeClass(x::StdClass& cls);

    void InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument) override;
    void Execute(EffectScriptState& state) override;

    pf::D3DTEXTUREFILTERTYPE GetFilter() const { return filter_; }

private:
    Effect* effect_ = nullptr;
    pf::D3DXHANDLE parameter_ = nullptr;
    pf::D3DTEXTUREFILTERTYPE filter_ = pf::D3DTEXF_NONE;
};

// Clears colour, depth and stencil, each only when its parameter is named.
class EffectClearCommand : public x::ImplementType<EffectClearCommand, EffectCommand> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Init(EffectScriptState& state, Effect* effect, const std::vector<std::u16string>& arguments) override;
    void Execute(EffectScriptState& state) override;

private:
    Effect* effect_ = nullptr;
    pf::D3DXHANDLE colour_ = nullptr;
    pf::D3DXHANDLE depth_ = nullptr;
    pf::D3DXHANDLE stencil_ = nullptr;
};

// Sets the viewport from a rectangle parameter in fractions of the back buffer, and
// optionally its depth range.
class EffectSetViewportCommand : public x::ImplementType<EffectSetViewportCommand, EffectCommand> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Init(EffectScriptState& state, Effect* effect, const std::vector<std::u16string>& arguments) override;
    void Execute(EffectScriptState& state) override;

private:
    Effect* effect_ = nullptr;
    pf::D3DXHANDLE rectangle_ = nullptr;
    pf::D3DXHANDLE depthRange_ = nullptr;
};

// The lights of the global pipeline's current light filter; null while there is none.
const LightArray* GetCurrentFilterLights();

} // namespace zo
