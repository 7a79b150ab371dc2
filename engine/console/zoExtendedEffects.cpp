#include "engine/console/zoExtendedEffects.h"

#include "base/xException.h"
#include "base/xScopeExit.h"
#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoSeasonAndDayTextureManager.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectTextureParam.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "script/console/zoCommands.h"
#include "script/console/zoConsolePrint.h"

#include <algorithm>

namespace zo {

namespace utilbind {

namespace {

constexpr char16_t kTechniqueName[] = u"RenderTextureEffects";

// Takes over the reference a creating call handed out.
x::H<Surface> Hold(pf::IDirect3DSurface9* surface)
{
    x::H<Surface> held(new Surface(surface));
    // Drops the reference that came with the creating call; the wrapper has to hold its own by
    // now, or the surface would be gone.
    surface->Release();
    return held;
}

GfxDevice& Device()
{
    GfxDevice* device = GetGfxDevice();
    // Throwing here spares the callers a null check: the reference they get has a live interface
    // behind it.
    if (!device || !device->GetInterface())
        throw x::Exception(u"zo::gfx_device not initialized");
    return *device;
}

// Render target 0, the depth-stencil surface and the viewport of the frame, put back
// when the binding ends however it ends.
class TargetScope {
public:
    TargetScope(GfxDevice& device, const Regions& regions) : device_(device), viewport_(device.currentViewport)
    {
        pf::IDirect3DDevice9* d3d = device.GetInterface();
        // Both Get calls add a reference to the surface they return, which the destructor
        // releases.
        StoreDX(d3d->GetRenderTarget(0, &target_));
        StoreDX(d3d->GetDepthStencilSurface(&depth_));
        ZO_GFX_VERIFY(d3d->SetRenderTarget(0, regions.GetTarget()));
        ZO_GFX_VERIFY(d3d->SetDepthStencilSurface(regions.GetDepth()));
        Viewport viewport;
        viewport.Width = uint32_t(regions.GetWidth());
        viewport.Height = uint32_t(regions.GetHeight());
        // Has to follow SetRenderTarget, because Direct3D 9 resets the viewport to the full target
        // whenever target 0 changes.
        viewport.Apply();
    }
    ~TargetScope()
    {
        pf::IDirect3DDevice9* d3d = device_.GetInterface();
        // Direct3D 9 does not accept a null target 0, so it is set back when one was obtained. A
        // null depth surface is valid and means that the frame had none, so that call below needs
        // no test.
        if (target_) {
            StoreDX(d3d->SetRenderTarget(0, target_));
            target_->Release();
        }
        StoreDX(d3d->SetDepthStencilSurface(depth_));
        if (depth_)
            depth_->Release();
        // Comes last, since setting the target above has reset the viewport. The device's own
        // record is written as well, to keep it in step with Direct3D.
        const pf::D3DVIEWPORT9 viewport = viewport_;
        StoreDX(d3d->SetViewport(&viewport));
        device_.currentViewport = viewport_;
    }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    GfxDevice& device_;
    Viewport viewport_;
    pf::IDirect3DSurface9* target_ = nullptr;
    pf::IDirect3DSurface9* depth_ = nullptr;
};

// A texture parameter of the part's effect and the group whose colour stands in for it.
struct Placed {
    pf::D3DXHANDLE handle = nullptr;
    int32_t channel = kWhite;
};

struct Groups {
    std::vector<Placed> placed;
    // For each channel the two lists run in step: entry i of seasonIndices belongs to entry i of
    // textures. Whoever adds to one must add to the other.
    std::array<std::vector<x::H<BaseTexture>>, kChannelCount> textures;
    std::array<std::vector<int32_t>, kChannelCount> seasonIndices;
};

// The value the part draws a parameter with: its own copy, else the material's (the
// last added wins, as they apply in order), else the effect's.
EffectTextureParam* ValueOf(MeshInstance& instance, Material& material, EffectParam& param)
{
    const pf::D3DXHANDLE handle = param.GetHandle();
    for (const x::H<EffectParam>& own : instance.GetInstanceParameters())
        if (own && own->GetHandle() == handle)
            if (auto* texture = dynamic_cast<EffectTextureParam*>(own.GetPtr()))
                return texture;
    // Walks backwards so that the parameter added last is found first.
    for (int32_t i = material.GetParamCount() - 1; i >= 0; --i) {
        const x::H<EffectParam> ofMaterial = material.GetParam(i);
        if (ofMaterial && ofMaterial->GetHandle() == handle)
            if (auto* texture = dynamic_cast<EffectTextureParam*>(ofMaterial.GetPtr()))
                return texture;
    }
    // GroupTextures has already checked that param is a texture parameter, so it gets no null from
    // here.
    return dynamic_cast<EffectTextureParam*>(&param);
}

Groups GroupTextures(MeshInstance& instance, Material& material, Effect& effect)
{
    Groups groups;
    int32_t seasonal = 0;
    for (const x::H<EffectParam>& param : effect.GetParameters()) {
        if (!param || !dynamic_cast<EffectTextureParam*>(param.GetPtr()))
            continue;
        EffectTextureParam* value = ValueOf(instance, material, *param);
        BaseTexture* texture = value->GetTexture();
        const int32_t index = FindSeasonTextureIndex(texture);
        int32_t channel = kWhite;
        // The first three season textures take channels 0, 1 and 2, for which Regions holds red,
        // green and blue; everything else shares white. Parameters with season indices 4, -1 and 7
        // get red, white and green, and a fourth season texture would get white.
        if (index >= 0 && seasonal < 3)
            channel = seasonal++;
        groups.placed.push_back({param->GetHandle(), channel});
        // An empty parameter is drawn in its colour too, but gives a cell nothing.
        if (!texture)
            continue;
        groups.textures[size_t(channel)].emplace_back(texture);
        groups.seasonIndices[size_t(channel)].push_back(index);
    }
    return groups;
}

// Places the part at the identity and, after its own parameters, puts the stand-in
// colours in place of its textures.
class TextureSpaceHolder : public IdentityMatrixHolder {
public:
    TextureSpaceHolder(MeshInstance& instance, Effect& effect, const Groups& groups, const Channels& channels)
        : instance_(instance), effect_(effect), groups_(groups), channels_(channels)
    {
    }
    void Commit() override
    {
        for (const x::H<EffectParam>& param : instance_.GetInstanceParameters())
            if (param)
                param->Apply();
        for (const Placed& placed : groups_.placed)
            effect_.SetTexture(placed.handle, channels_[size_t(placed.channel)].texture->GetInterface());
        effect_.CommitChanges();
    }

private:
    // All four are references, so the holder must not outlive the draw call that creates it.
    MeshInstance& instance_;
    Effect& effect_;
    const Groups& groups_;
    const Channels& channels_;
};

EffectTechnique* FindTechnique(Effect& effect)
{
    const auto& techniques = effect.GetTechniques();
    for (const x::H<EffectTechnique>& technique : techniques)
        if (technique && technique->name == kTechniqueName)
            return technique.GetPtr();
    if (Program* program = GetProgram())
        program->Log(u"^1Can't find technique 'RenderTextureEffects' for effect '" + effect.GetName() + u"'\n", true);
    // Falls back to the third technique in the effect's list. With fewer than three the result is
    // null and the caller skips the part.
    return techniques.size() >= 3 ? techniques[2].GetPtr() : nullptr;
}

void DrawInTextureSpace(GfxDevice& device, MeshInstance& instance, Material& material, const Groups& groups,
                        const Regions& regions)
{
    // Colour 0 everywhere, so that only the part's own pixels count.
    device.Clear(0, 1.0f, 0, true, true, false);
    // From here each way out must close the scene once: the catch block does it on an exception,
    // the last line otherwise.
    device.BeginScene();
    try {
        TextureSpaceHolder holder(instance, *material.GetEffect(), groups, regions.GetChannels());
        material.Begin();
        // Declared inside the try block and after Begin, so the material is ended before the scene
        // is closed, also when a pass throws.
        x::ScopeExit end([&] { material.End(); });
        while (material.NextPass())
            if (HWMesh* mesh = instance.GetHWMesh())
                mesh->Render(holder);
    } catch (...) {
        // The scene is closed for the frame to come; the first error is the one told.
        StoreDX(device.GetInterface()->EndScene());
        throw;
    }
    device.EndScene();
}

void AttachCells(MeshInstance& instance, const Groups& groups, const Regions& regions)
{
    Surface& readBack = *regions.GetReadBack();
    // Copies the picture from video memory into a surface the CPU can lock. The call needs both to
    // have the same size and format, which is why Regions creates them alike.
    ZO_GFX_VERIFY(GetGfxDevice()->GetInterface()->GetRenderTargetData(regions.GetTarget(), readBack.GetInterface()));
    int32_t pitch = 0;
    void* bits = nullptr;
    readBack.LockRect(pitch, bits);
    const float width = float(regions.GetWidth()), height = float(regions.GetHeight());
    std::vector<MeshInstance::TextureCell> cells;
    for (const Region& region : regions.GetRegions()) {
        const ChannelSums sums = SumPixels(static_cast<const uint8_t*>(bits), pitch, regions.GetWidth(),
                                           regions.GetHeight(), region, regions.GetChannels());
        const int32_t channel = ChooseChannel(sums);
        // Nothing was drawn in this cell, so it is left out; the list can therefore be shorter
        // than the grid.
        if (channel < 0)
            continue;
        MeshInstance::TextureCell cell;
        // Corners are stored as fractions of the target, independent of its resolution: on a width
        // of 1024, a region at x 256 that is 64 wide runs from 0.25 to 0.3125.
        cell.min = {float(region.x) / width, float(region.y) / height};
        cell.max = {float(region.x + region.width) / width, float(region.y + region.height) / height};
        cell.textures = groups.textures[size_t(channel)];
        cell.seasonIndices = groups.seasonIndices[size_t(channel)];
        cells.push_back(std::move(cell));
    }
    readBack.UnlockRect();
    // Assigned once the whole list is built, so the part does not hold a partial one.
    instance.textureCells = std::move(cells);
}

} // namespace

Regions::Regions()
{
    GfxDevice& device = Device();
    pf::IDirect3DDevice9* d3d = device.GetInterface();
    // The target is as wide as the back buffer and half as high, for example 1024 by 512. A width
    // of 0 or 1 gives height 0 and ends in the exception below.
    width_ = int32_t(device.presentParameters.BackBufferWidth);
    height_ = width_ / 2;
    pf::IDirect3DSurface9* surface = nullptr;
    if (height_ <= 0 ||
        pf::FAILED(StoreDX(d3d->CreateRenderTarget(uint32_t(width_), uint32_t(height_), pf::D3DFMT_A8R8G8B8,
                                                   pf::D3DMULTISAMPLE_NONE, 0, 0, &surface, nullptr))) ||
        !surface)
        throw x::Exception(u"Create render target failed");
    target_ = Hold(surface);
    // The frame's depth buffer may be smaller than the target.
    surface = nullptr;
    // Uses the device's depth format if one is set; 0 stands for none and selects D24S8.
    const auto depthFormat = pf::D3DFORMAT(device.depthStencilFormat.format ? device.depthStencilFormat.format
                                                                             : int32_t(pf::D3DFMT_D24S8));
    if (pf::FAILED(StoreDX(d3d->CreateDepthStencilSurface(uint32_t(width_), uint32_t(height_), depthFormat,
                                                          pf::D3DMULTISAMPLE_NONE, 0, 1, &surface, nullptr))) ||
        !surface)
        throw x::Exception(u"Create render target failed");
    depth_ = Hold(surface);
    surface = nullptr;
    // System memory is what GetRenderTargetData requires of its destination.
    if (pf::FAILED(StoreDX(d3d->CreateOffscreenPlainSurface(uint32_t(width_), uint32_t(height_), pf::D3DFMT_A8R8G8B8,
                                                            pf::D3DPOOL_SYSTEMMEM, &surface, nullptr))) ||
        !surface)
        throw x::Exception(u"Create offscreen surface failed");
    readBack_ = Hold(surface);
    Build(width_, height_, kCellSize);

    const uint32_t colours[kChannelCount] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // Mask and shift cut one colour out of a pixel as 0 to 255: 0xFF00FF00 & 0xFF00 is 0xFF00, and
    // shifted right by 8 it is 255. The three arrays share one index, so their order must stay the
    // same.
    const uint32_t masks[kChannelCount] = {0xFF0000, 0xFF00, 0xFF, 0};
    const uint32_t shifts[kChannelCount] = {16, 8, 0, 0};
    for (size_t i = 0; i < size_t(kChannelCount); ++i) {
        channels_[i].texture = new ProcMonochromeTexture(ColorFromArgb(colours[i]));
        channels_[i].mask = masks[i];
        channels_[i].shift = shifts[i];
    }
}

Regions::~Regions() = default;

void Regions::Build(int32_t width, int32_t height, int32_t cellSize)
{
    regions_.clear();
    if (cellSize <= 0 || width <= 0 || height <= 0)
        return;
    // Whole cells alone are made, row by row: a width of 1000 with cells of 64 gives 15 columns,
    // and the last 40 pixels belong to none.
    const int32_t rows = height / cellSize, columns = width / cellSize;
    regions_.reserve(size_t(rows) * size_t(columns));
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
            regions_.push_back({column * cellSize, row * cellSize, cellSize, cellSize, 0, 1.0f});
}

x::Color4_<float> ColorFromArgb(uint32_t argb)
{
    auto channel = [argb](int shift) { return float((argb >> shift) & 0xFF) / 255.0f; };
    // The colour takes red first and alpha last, so 0xFF00FF00 becomes (0, 1, 0, 1).
    return {channel(16), channel(8), channel(0), channel(24)};
}

ChannelSums SumPixels(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height, const Region& region,
                      const Channels& channels)
{
    ChannelSums sums{};
    // The region is cut to the surface, so no pixel outside it is read; a region wholly outside
    // gives zero sums.
    const int32_t x0 = std::max(region.x, 0), y0 = std::max(region.y, 0);
    const int32_t x1 = std::min(region.x + region.width, width), y1 = std::min(region.y + region.height, height);
    for (int32_t y = y0; y < y1; ++y) {
        // Rows are stepped by the pitch, which may be larger than 4 * width when the driver pads
        // them.
        const uint8_t* row = bits + ptrdiff_t(y) * pitch;
        for (int32_t x = x0; x < x1; ++x) {
            const uint8_t* p = row + 4 * ptrdiff_t(x);
            // Stored blue, green, red, alpha.
            const uint32_t pixel = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            // Zero is the clear colour, so this pixel was not covered by the part.
            if (pixel == 0)
                continue;
            // Intensities are added rather than pixels counted, so a blended pixel counts for each
            // of its colours: 0xFF804000 adds 128 to red and 64 to green.
            for (size_t c = 0; c < size_t(kChannelCount); ++c)
                sums[c] += (pixel & channels[c].mask) >> channels[c].shift;
        }
    }
    return sums;
}

// The comparisons are strict, so a tie falls through to the next test: red 500, green 500, blue
// 200 gives red. The last line is reached when no sum exceeds red, so a red of 0 means that all
// four are 0, and -1 tells AttachCells to skip the cell.
int32_t ChooseChannel(const ChannelSums& sums)
{
    const uint64_t red = sums[kRed], green = sums[kGreen], blue = sums[kBlue], white = sums[kWhite];
    if (white > red && white > green && white > blue)
        return kWhite;
    if (blue > red && blue > green)
        return kBlue;
    if (green > red)
        return kGreen;
    return red != 0 ? kRed : -1;
}

void BindTextureEffects(MeshNode& node, Regions& regions)
{
    GfxDevice& device = Device();
    GfxDeviceState& state = device.state;
    // Copies, not references, since the state is overwritten while the parts are drawn. The guard
    // below puts them back on an exception too.
    const x::Matrix4x4 view = state.view, projection = state.projection;
    x::ScopeExit restore([&] {
        state.SetViewMatrix(view);
        state.SetProjectionMatrix(projection);
    });
    state.SetWorldMatrix(x::Matrix4x4::Identity);
    x::Matrix4x4 perspective;
    perspective.SetPerspectiveFov(0.75f, 1.0f, 0.1f, 10000.0f);
    state.SetProjectionMatrix(perspective);
    // Lives until the function returns, so all parts of the node are drawn into the same target.
    TargetScope target(device, regions);

    for (const x::H<MeshInstance>& instance : node.GetInstances()) {
        Material* material = instance ? instance->GetMaterial() : nullptr;
        Effect* effect = material ? material->GetEffect() : nullptr;
        if (!effect)
            continue;
        // Cleared before the technique is looked up, so a part that cannot be drawn ends up with
        // no cells instead of old ones.
        instance->textureCells.clear();
        EffectTechnique* technique = FindTechnique(*effect);
        if (!technique)
            continue;
        // The part's own drawing goes on with the technique it had.
        x::H<EffectTechnique> saved(effect->GetCurrentTechnique());
        x::ScopeExit reset([&] { effect->SetTechnique(saved.GetPtr()); });
        effect->SetTechnique(technique);
        const Groups groups = GroupTextures(*instance, *material, *effect);
        DrawInTextureSpace(device, *instance, *material, groups, regions);
        // Must follow its own part's drawing directly, because the next part clears the shared
        // target.
        AttachCells(*instance, groups, regions);
    }
}

} // namespace utilbind

void BindExtendedEffects(Scene& scene)
{
    // Created once for the whole scene, as it allocates three surfaces. It throws when there is no
    // device, before any node is touched.
    utilbind::Regions regions;
    struct MeshNodes : x::Enumerator<Node> {
        void Visit(Node* node) override
        {
            if (auto* mesh = dynamic_cast<MeshNode*>(node))
                nodes.emplace_back(mesh);
        }
        // The nodes are gathered first and held by reference, so the drawing happens after the
        // scene's walk has ended.
        std::vector<x::H<MeshNode>> nodes;
    } meshNodes;
    scene.Enumerate(&meshNodes);
    for (const x::H<MeshNode>& node : meshNodes.nodes)
        utilbind::BindTextureEffects(*node, regions);
}

namespace {

void BindExtendedEffectsCommand(x::script::Stack&)
{
    if (!Scene::current) {
        ConsolePrint(u"^1Couldn't execute operation .No scene");
        return;
    }
    // Holds the scene for the length of the binding, even if Scene::current changes meanwhile.
    x::H<Scene> keep(Scene::current);
    BindExtendedEffects(*keep);
}

} // namespace

void InstallExtendedEffectsCommand()
{
    SetCommandBody(u"void scene:BindExtendedEffects();", &BindExtendedEffectsCommand);
}

} // namespace zo
