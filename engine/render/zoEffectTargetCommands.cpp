/*
 * Implements the script commands that choose render targets, depth buffers and viewports, clear
 * them, and move images between the back buffer, shadow maps and texture parameters. Each command
 * resolves its parameter names to handles once, in Init or InitArgument, and reads the values
 * behind those handles anew in each Execute, so changes to a parameter show up on the next run.
 * The device, the back buffer and the current light filter are likewise looked up at run time.
 * Commands keep a plain pointer to their effect and do not own it, so the effect has to outlive
 * them.
 */
#include "engine/render/zoEffectTargetCommands.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "engine/devices/zoFormatInfo.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoLightArray.h"
#include "engine/devices/zoVertexTypes.h"
#include "engine/frame/zoDXException.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectFlowCommands.h"
#include "engine/render/zoEffectRenderTarget.h"
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoLightShadowSource.h"
#include "engine/render/zoPipeline.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

constexpr char kEffectTargetCommandsSource[] = "zoEffectScript";

// One reference to a Direct3D object, released on every way out.
template <class T>
class Held {
public:
    Held() = default;
    ~Held()
    {
        if (object)
            object->Release();
    }
    // A copy would release the same reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Meant for calls that hand back an added reference. It does not release what is already held,
    // so pass it only while object is null.
    T** Out() { return &object; }

    T* object = nullptr;
};

pf::IDirect3DDevice9* Device()
{
    GfxDevice* device = GetGfxDevice();
    return device ? device->GetInterface() : nullptr;
}

pf::D3DXHANDLE RequireParameter(Effect* effect, const std::u16string& name, const char16_t* ending)
{
    // Called while a script is parsed, so a misspelt name stops the load with the name in the
    // message instead of failing during a draw.
    const pf::D3DXHANDLE handle = FindEffectParameter(effect, name);
    if (!handle)
        throw x::Exception(u"'" + name + u"' : " + ending, 0);
    return handle;
}

// The number after the prefix ("Target3", "Map0x2"); 0 when the text does not begin so.
int32_t NumberAfter(const std::vector<std::u16string>& arguments, size_t index, std::u16string_view prefix)
{
    // A missing argument, a wrong prefix and "Target0" all give 0. Text shorter than the prefix,
    // such as "Tar", simply compares unequal.
    if (index >= arguments.size() || arguments[index].compare(0, prefix.size(), prefix) != 0)
        return 0;
    return x::ToInt(arguments[index].substr(prefix.size()));
}

// Level 0 of the texture the parameter holds, when it holds a plain 2D texture.
bool TextureSurface(Effect* effect, pf::D3DXHANDLE parameter, Held<pf::IDirect3DSurface9>& surface)
{
    pf::ID3DXEffect* fx = effect ? effect->GetInterface() : nullptr;
    // GetTexture adds a reference, which this holder gives back on return. The surface gets a
    // reference of its own and stays usable afterwards.
    Held<pf::IDirect3DBaseTexture9> texture;
    if (!fx || fx->GetTexture(parameter, texture.Out()) < 0 || !texture.object)
        return false;
    // Cube and volume textures share the base interface but are no IDirect3DTexture9, so the type
    // must be checked before the cast below.
    if (texture.object->GetType() != pf::D3DRTYPE_TEXTURE)
        return false;
    VerifyDX(static_cast<pf::IDirect3DTexture9*>(texture.object)->GetSurfaceLevel(0, surface.Out()), kEffectTargetCommandsSource,
             __LINE__);
    return surface.object != nullptr;
}

// The first light of the current filter's shadow map of that index; null without one.
BaseRenderTarget* FirstLightShadowMap(int32_t index)
{
    const LightArray* lights = GetCurrentFilterLights();
    // The count is checked first because light 0 is read next. A light that is no
    // LightShadowSource fails the cast and gives null like a missing light.
    if (!lights || lights->GetLightCount() < 1)
        return nullptr;
    const auto* shadow = dynamic_cast<const LightShadowSource*>(&lights->GetLight(0));
    return shadow ? shadow->GetShadowMap(index) : nullptr;
}

// The clamp comes before the conversion, as a negative number would wrap to a huge unsigned one:
// -3.2 gives 0, and 2.5 gives 3.
uint32_t NearestNonNegative(float value) { return uint32_t(std::max(0L, std::lround(value))); }

} // namespace

// The target may have other holders and live on, so the handler has to be disconnected before this
// object goes away.
EffectRenderColorTargetCommand::~EffectRenderColorTargetCommand() { ReleaseTarget(); }

void EffectRenderColorTargetCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectRenderColorTargetCommand", &x::NewObject<EffectRenderColorTargetCommand>);
}

void EffectRenderColorTargetCommand::ReleaseTarget()
{
    // Disconnecting needs the pointer, so it precedes clearing the handle.
    if (target_)
        target_->OnChanged.Disconnect(this, &EffectRenderColorTargetCommand::OnTargetChanged);
    target_ = nullptr;
}

void EffectRenderColorTargetCommand::OnTargetChanged()
{
    // A changed target may have a different texture, and the parameter would otherwise keep
    // pointing at the earlier one.
    if (effect_ && target_)
        effect_->SetTexture(parameter_, target_->GetTexture());
}

void EffectRenderColorTargetCommand::InitArgument(EffectScriptState&, Effect* effect, const std::u16string& argument)
{
    effect_ = effect;
    // The old target goes first, while parameter_ still belongs to it; from here on its change
    // signal can no longer write to the new parameter.
    ReleaseTarget();
    parameter_ = nullptr;
    // With neither a parameter nor a target, Execute selects the back buffer.
    if (argument.empty())
        return;
    parameter_ = RequireParameter(effect, argument, u"Unknown render target parameter");
    Held<pf::IDirect3DBaseTexture9> held;
    // Leaving target_ null makes Execute look up the parameter's texture on each run, so a texture
    // assigned later is followed.
    if (effect->GetInterface()->GetTexture(parameter_, held.Out()) >= 0 && held.object)
        return;   // the parameter's own texture is the target
    target_ = MakeEffectRenderTarget(effect, parameter_);
    if (!target_)
        return;
    target_->OnChanged.Connect(this, &EffectRenderColorTargetCommand::OnTargetChanged);
    // Binds the texture for the first time; later changes arrive through OnTargetChanged.
    effect->SetTexture(parameter_, target_->GetTexture());
}

void EffectRenderColorTargetCommand::Execute(EffectScriptState&)
{
    // There are three cases in order of precedence: the command's own target, the texture the
    // parameter holds, and the back buffer when no parameter was named.
    if (target_) {
        target_->SetAsRenderTarget(0);
        return;
    }
    pf::IDirect3DDevice9* device = Device();
    if (!device)
        return;
    if (parameter_) {
        Held<pf::IDirect3DSurface9> surface;
        // A parameter without a plain 2D texture leaves the current target in place; it does not
        // fall back to the back buffer.
        if (TextureSurface(effect_, parameter_, surface))
            SetLastDXResult(device->SetRenderTarget(0, surface.object));
        return;
    }
    Held<pf::IDirect3DSurface9> backBuffer;
    SetLastDXResult(device->GetBackBuffer(0, 0, 0, backBuffer.Out()));
    if (!backBuffer.object)
        return;
    SetLastDXResult(device->SetRenderTarget(0, backBuffer.object));
    // Setting a target resets the viewport to it: the current one goes back.
    GfxDevice* gfx = GetGfxDevice();
    gfx->SetViewport(gfx->currentViewport);
}

void EffectRenderDepthStencilTargetCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectRenderDepthStencilTargetCommand", &x::NewObject<EffectRenderDepthStencilTargetCommand>);
}

void EffectRenderDepthStencilTargetCommand::InitArgument(EffectScriptState&, Effect* effect,
                                                          const std::u16string& argument)
{
    effect_ = effect;
    // Cleared before the empty-argument return, because Execute takes a null depth_ to mean
    // restoring the device's own surface.
    depth_ = nullptr;
    parameter_ = nullptr;
    if (argument.empty())
        return;
    parameter_ = RequireParameter(effect, argument, u"Unknown depth stencil parameter");
    pf::ID3DXEffect* fx = effect->GetInterface();
    // Without a "Size" annotation the buffer matches the back buffer. Only x and y are used: 0.5,
    // 0.5 on 800 by 600 gives 400 by 300.
    x::Vector4_<float> scale(1, 1, 0, 0);
    if (const pf::D3DXHANDLE size = fx->GetAnnotationByName(parameter_, "Size"))
        scale = effect->GetVector(size);
    pf::D3DFORMAT format = pf::D3DFMT_UNKNOWN;
    if (const pf::D3DXHANDLE name = fx->GetAnnotationByName(parameter_, "Format")) {
        pf::D3DXPARAMETER_DESC description{};
        // The annotation is read as text only if it is declared as a string; otherwise the format
        // stays D3DFMT_UNKNOWN.
        if (fx->GetParameterDesc(name, &description) >= 0 && description.Type == pf::D3DXPT_STRING)
            format = ParseFormat(effect->GetString(name));
    }
    GfxDevice* device = GetGfxDevice();
    const pf::RECT r = device ? device->backBufferRect : pf::RECT{};
    depth_ = new DepthBuffer(int32_t(std::lround(float(r.right - r.left) * scale.x)),
                             int32_t(std::lround(float(r.bottom - r.top) * scale.y)), format);
}

void EffectRenderDepthStencilTargetCommand::Execute(EffectScriptState&)
{
    if (depth_)
        depth_->Apply();
    else if (GfxDevice* device = GetGfxDevice())
        device->RestoreDepthStencil();
}

void EffectShadowMapTargetCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectShadowMapTargetCommand", &x::NewObject<EffectShadowMapTargetCommand>);
}

void EffectShadowMapTargetCommand::Init(EffectScriptState&, Effect*, const std::vector<std::u16string>& arguments)
{
    // "Target1,Map2" draws into shadow map 2 through render target index 1. An argument left out
    // counts as 0.
    renderTarget_ = NumberAfter(arguments, 0, u"Target");
    shadowMap_ = NumberAfter(arguments, 1, u"Map");
}

void EffectShadowMapTargetCommand::Execute(EffectScriptState&)
{
    GfxDevice* gfx = GetGfxDevice();
    pf::IDirect3DDevice9* device = Device();
    if (!device)
        return;
    // Direct3D 9 resets the viewport to the full surface when render target 0 changes, so the
    // present one is read before the switch and put back at the end.
    pf::D3DVIEWPORT9 saved{};
    SetLastDXResult(device->GetViewport(&saved));
    const LightArray* lights = GetCurrentFilterLights();
    // Without lights the targets stay as they are. With a light that lacks the requested map, the
    // index is given a null surface instead.
    if (lights && lights->GetLightCount() >= 1) {
        if (BaseRenderTarget* map = FirstLightShadowMap(shadowMap_))
            map->SetAsRenderTarget(uint32_t(renderTarget_));
        else
            VerifyDX(device->SetRenderTarget(uint32_t(renderTarget_), nullptr), kEffectTargetCommandsSource, __LINE__);
    }
    gfx->SetViewport(Viewport(saved));
}

void EffectGetShadowMapCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectGetShadowMapCommand", &x::NewObject<EffectGetShadowMapCommand>);
}

void EffectGetShadowMapCommand::Init(EffectScriptState&, Effect* effect, const std::vector<std::u16string>& arguments)
{
    effect_ = effect;
    // Unlike RequireParameter, this lookup does not throw: an unknown name leaves a null handle,
    // and Execute then does nothing.
    parameter_ = arguments.empty() ? nullptr : FindEffectParameter(effect, arguments[0]);
    // The prefix is "Target" here although the number picks the shadow map;
    // EffectShadowMapTargetCommand uses "Map" for that.
    shadowMap_ = NumberAfter(arguments, 1, u"Target");
}

void EffectGetShadowMapCommand::Execute(EffectScriptState&)
{
    if (!effect_ || !parameter_)
        return;
    // The map is looked up on each run because the current filter can change between runs. If
    // there is none, the parameter keeps the texture it has.
    if (BaseRenderTarget* map = FirstLightShadowMap(shadowMap_))
        effect_->SetTexture(parameter_, map->GetTexture());
}

EffectStretchRectCommand::EffectStretchRectCommand()
{
    const GfxDevice* device = GetGfxDevice();
    const uint32_t caps = device ? device->caps.StretchRectFilterCaps : 0;
    // Both the minify and the magnify bit must be present, hence the comparison with bits and not
    // with zero.
    auto has = [caps](uint32_t bits) { return (caps & bits) == bits; };
    if (has(pf::D3DPTFILTERCAPS_MINFPOINT | pf::D3DPTFILTERCAPS_MAGFPOINT))
        filter_ = pf::D3DTEXF_POINT;
    // Tested last so that linear replaces point when the device offers both. With neither, filter_
    // stays D3DTEXF_NONE.
    if (has(pf::D3DPTFILTERCAPS_MINFLINEAR | pf::D3DPTFILTERCAPS_MAGFLINEAR))
        filter_ = pf::D3DTEXF_LINEAR;
}

void EffectStretchRectCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectStretchRectCommand", &x::NewObject<EffectStretchRectCommand>);
}

void EffectStretchRectCommand::InitArgument(EffectScriptState&, Effect* effect, const std::u16string& argument)
{
    effect_ = effect;
    // There is no empty-argument case as in the render target commands, since the copy needs a
    // texture to write to.
    parameter_ = RequireParameter(effect, argument, u"Unknown texture name");
}

void EffectStretchRectCommand::Execute(EffectScriptState&)
{
    GfxDevice* gfx = GetGfxDevice();
    pf::IDirect3DDevice9* device = Device();
    if (!effect_ || !parameter_ || !device)
        return;
    Held<pf::IDirect3DSurface9> backBuffer;
    VerifyDX(device->GetBackBuffer(0, 0, 0, backBuffer.Out()), kEffectTargetCommandsSource, __LINE__);
    Held<pf::IDirect3DSurface9> surface;
    if (!TextureSurface(effect_, parameter_, surface))
        return;
    const Viewport& v = gfx->currentViewport;
    const pf::RECT& whole = gfx->backBufferRect;
    // A RECT holds edges, not sizes: X 100 with Width 200 gives left 100 and right 300.
    const pf::RECT viewport{int32_t(v.X), int32_t(v.Y), int32_t(v.X + v.Width), int32_t(v.Y + v.Height)};
    const bool isWhole = viewport.left == whole.left && viewport.top == whole.top && viewport.right == whole.right &&
                         viewport.bottom == whole.bottom;
    // A null source rectangle means the entire back buffer. The destination is null in both cases,
    // so a smaller viewport is stretched over the whole texture.
    const pf::HResult hr = device->StretchRect(backBuffer.object, isWhole ? nullptr : &viewport, surface.object,
                                               nullptr, filter_);
    // Recorded before the throw, so the result code is kept as well as the message.
    SetLastDXResult(hr);
    if (pf::FAILED(hr))
        throw x::Exception(u"Failed to copy render target. Perhaps old version of display driver is installed. "
                           u"Please install new stable version of display driver",
                           1);
}

void EffectClearCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectClearCommand", &x::NewObject<EffectClearCommand>);
}

void EffectClearCommand::Init(EffectScriptState&, Effect* effect, const std::vector<std::u16string>& arguments)
{
    effect_ = effect;
    // The position decides the meaning: colour, depth, stencil. An empty position is skipped, so
    // "=,d" names only the depth parameter, and arguments past the third are ignored.
    pf::D3DXHANDLE* slots[] = {&colour_, &depth_, &stencil_};
    for (size_t i = 0; i < 3 && i < arguments.size(); ++i)
        if (!arguments[i].empty())
            *slots[i] = RequireParameter(effect, arguments[i], u"Unknown parameter");
}

void EffectClearCommand::Execute(EffectScriptState&)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->GetInterface())
        return;
    // The starting values merely fill the call; the flags passed to Clear come from the handles,
    // so a buffer without a named parameter is not cleared.
    x::Vector4_<float> colour(1, 1, 1, 1);
    if (colour_ && effect_)
        colour = effect_->GetVector(colour_);
    const float depth = depth_ && effect_ ? effect_->GetFloat(depth_) : 0.0f;
    const float stencil = stencil_ && effect_ ? effect_->GetFloat(stencil_) : 0.0f;
    device->Clear(ColorToARGB(x::Color4_<float>(colour.x, colour.y, colour.z, colour.w)), depth,
                  uint32_t(std::lround(stencil)), colour_ != nullptr, depth_ != nullptr, stencil_ != nullptr);
}

void EffectSetViewportCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectSetViewportCommand", &x::NewObject<EffectSetViewportCommand>);
}

void EffectSetViewportCommand::Init(EffectScriptState&, Effect* effect, const std::vector<std::u16string>& arguments)
{
    effect_ = effect;
    if (!effect)
        return;
    if (arguments.size() > 0 && !arguments[0].empty())
        rectangle_ = RequireParameter(effect, arguments[0], u"Unknown parameter");
    if (arguments.size() > 1 && !arguments[1].empty())
        depthRange_ = RequireParameter(effect, arguments[1], u"Unknown parameter");
}

void EffectSetViewportCommand::Execute(EffectScriptState&)
{
    GfxDevice* gfx = GetGfxDevice();
    pf::IDirect3DDevice9* device = Device();
    // The rectangle is required: a depth range named on its own has no effect.
    if (!rectangle_ || !effect_ || !device)
        return;
    Held<pf::IDirect3DSurface9> backBuffer;
    if (device->GetBackBuffer(0, 0, 0, backBuffer.Out()) < 0 || !backBuffer.object)
        return;
    pf::D3DSURFACE_DESC description{};
    if (backBuffer.object->GetDesc(&description) < 0)
        return;
    const float w = float(description.Width), h = float(description.Height);
    // The vector holds left, top, right and bottom as fractions. On 800 by 600, (0.25, 0.5, 0.75,
    // 1) gives X 200, Y 300, Width 400 and Height 300.
    const x::Vector4_<float> r = effect_->GetVector(rectangle_);
    Viewport viewport;
    viewport.X = NearestNonNegative(r.x * w);
    viewport.Y = NearestNonNegative(r.y * h);
    // A right edge left of the left edge gives a width of 0; the height behaves the same way.
    viewport.Width = NearestNonNegative((r.z - r.x) * w);
    viewport.Height = NearestNonNegative((r.w - r.y) * h);
    // Without this parameter MinZ and MaxZ keep what a default Viewport holds.
    if (depthRange_) {
        const x::Vector4_<float> range = effect_->GetVector(depthRange_);
        viewport.MinZ = range.x;
        viewport.MaxZ = range.y;
    }
    gfx->SetViewport(viewport);
}

const LightArray* GetCurrentFilterLights()
{
    // Each link may be missing, and callers get one null for all these cases, so they must test
    // the result before using it.
    Pipeline* pipeline = GetGlobalPipeline();
    LightFilter* filter = pipeline ? pipeline->GetLightFilter() : nullptr;
    return filter ? filter->GetArray() : nullptr;
}

} // namespace zo
