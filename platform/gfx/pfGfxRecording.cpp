/*
 * Plays the graphics device in memory: nothing is drawn, calls are logged as text in a shared
 * RecordingScript, and the script's fields decide the answers. MakeRecordingDirect3D wraps a
 * script, CreateDevice makes a device from it, and the surfaces, textures, buffers, queries and
 * shaders made by that device hold the same script. Targets, viewport and other state are kept so
 * that the getters can return them. The second half offers a DirectDraw entry that works from a
 * script in the same way, for as long as a RecordingDirectDrawScope lives.
 */
#include "platform/gfx/pfGfxRecording.h"

#include "platform/gfx/pfDirectDraw.h"
#include "platform/gfx/pfGfxObject.h"

#include <algorithm>
#include <type_traits>
#include <cstdio>
#include <cstring>

namespace pf {

// Picks calls by the start of their text, in the order they were made. "Lock" also finds
// "LockRect(...)" and "LockBox(...)", so pass "Lock(" for the buffer call alone. An empty prefix
// gives the whole log.
std::vector<std::string> RecordingScript::Calls(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            out.push_back(call);
    return out;
}

// Makes a fresh script at each call, so a caller can change its modes, limits or failures without
// affecting another script.
std::shared_ptr<RecordingScript> MakeDefaultRecordingScript()
{
    auto script = std::make_shared<RecordingScript>();
    RecordingAdapter adapter;
    std::snprintf(adapter.identifier.Driver, sizeof adapter.identifier.Driver, "recording");
    std::snprintf(adapter.identifier.Description, sizeof adapter.identifier.Description, "Recording adapter");
    // All three modes are X8R8G8B8, so the mode count for another format is 0 unless a caller adds
    // modes.
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    adapter.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    adapter.caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    adapter.caps.MaxTextureWidth = adapter.caps.MaxTextureHeight = 4096;
    adapter.caps.MaxVolumeExtent = 256;
    adapter.caps.MaxSimultaneousTextures = 8;
    adapter.caps.MaxStreams = 16;
    adapter.caps.NumSimultaneousRTs = 4;
    adapter.caps.MaxAnisotropy = 16;
    adapter.caps.StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT |
                                         D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
    adapter.caps.MaxActiveLights = 8;
    // MakeShader compares the low half, here 0x0300, so shaders up to model 3.0 are accepted; a
    // lower value makes the device refuse newer ones.
    adapter.caps.VertexShaderVersion = 0xFFFE0300;
    adapter.caps.PixelShaderVersion = 0xFFFF0300;
    script->adapters.push_back(adapter);
    return script;
}

namespace {

using Script = std::shared_ptr<RecordingScript>;

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Keeps six significant digits and drops trailing zeros: 1.0 is logged as 1 and 0.25 as 0.25.
// Expected strings must use that form.
std::string Num(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Every recorded object has a name in the call log.
class Named {
public:
    // One counter serves all kinds and all scripts in the process and is never reset. In a fresh
    // process a texture with two levels becomes texture1, level2 and level3, and the next buffer
    // vb4. Take names from the log or from Name() instead of assuming a number.
    Named(const Script& script, const char* kind) : script_(script)
    {
        static int serial = 0;
        name_ = std::string(kind) + std::to_string(++serial);
        ++script_->objectsAlive;
    }
    // Being virtual, this also makes the class polymorphic, which the cast in NameOf needs. The
    // count in the script falls back as objects die, so a leaked reference shows up as an object
    // still alive.
    virtual ~Named() { --script_->objectsAlive; }
    const std::string& Name() const { return name_; }

protected:
    Script script_;
    std::string name_;
};

// The interfaces do not derive from Named, so the cast goes sideways through the complete object.
// An object that is not one of this backend's is logged as "foreign" instead of failing.
template <class T>
std::string NameOf(T* object)
{
    if (!object)
        return "null";
    Named* named = dynamic_cast<Named*>(object);
    return named ? named->Name() : "foreign";
}

// A surface in memory: the back buffer, a depth buffer, a plain surface or one level of
// a texture (which then shares the texture's count).
class RecSurface : public Contained<IDirect3DSurface9>, public Named {
public:
    // A null container gives the surface its own count, starting at one. The storage is pitch
    // times rows, zero-filled, and holds whole blocks for the DXT formats.
    RecSurface(const Script& script, const char* kind, IUnknown* container, const D3DSURFACE_DESC& desc)
        : Contained(container), Named(script, kind), desc_(desc),
          bytes_(size_t(SurfacePitch(desc.Format, desc.Width)) * SurfaceRows(desc.Format, desc.Height))
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HResult GetDesc(D3DSURFACE_DESC* desc) override
    {
        *desc = desc_;
        return D3D_OK;
    }
    // Logged before the scripted failure is looked up, so a refused lock appears in the log too.
    // The pointer handed out leads straight into the surface's bytes, so what is written there
    // stays for the next lock.
    HResult LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override
    {
        script_->calls.push_back("LockRect(" + name_ + "," + Hex(flags) + ")");
        if (auto f = script_->failures.find("LockRect"); f != script_->failures.end())
            return f->second;
        const int32_t pitch = int32_t(SurfacePitch(desc_.Format, desc_.Width));
        locked->Pitch = pitch;
        size_t offset = 0;
        if (rect) {
            // Within a DXT level a rectangle starts at its block.
            const bool blocks = SurfaceRows(desc_.Format, 4) == 1;
            // Four pixel rows make one stored row only in a block format. With 8-byte blocks and a
            // pitch of 32, top 4 and left 8 give 1 * 32 + 2 * 8 = 48. Other formats count single
            // rows and pixels.
            offset = blocks ? size_t(rect->top / 4) * pitch + size_t(rect->left / 4) * SurfacePitch(desc_.Format, 4)
                            : size_t(rect->top) * pitch + size_t(rect->left) * BytesPerPixel(desc_.Format);
        }
        locked->pBits = bytes_.data() + offset;
        return D3D_OK;
    }
    // Lock state is not tracked, so this succeeds without a lock before it; a check for matched
    // pairs has to be made on the log.
    HResult UnlockRect() override
    {
        script_->calls.push_back("UnlockRect(" + name_ + ")");
        return D3D_OK;
    }
    // Gives GetRenderTargetData direct access, so that its copy adds no lock calls to the log.
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    D3DSURFACE_DESC desc_;
    std::vector<uint8_t> bytes_;
};

// The texture owns its level surfaces, while references to a level are counted on the texture.
// Outside callers therefore never destroy a level on its own.
class RecTexture : public Counted<IDirect3DTexture9>, public Named {
public:
    RecTexture(const Script& script, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
               D3DPOOL pool)
        : Named(script, "texture")
    {
        // Zero asks for the full chain: each side is halved but kept at 1 or more until both are
        // 1. A size of 8 by 2 goes through 8x2, 4x1, 2x1 and 1x1, so levels becomes 4.
        if (levels == 0)
            for (uint32_t w = width, h = height; ; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
                ++levels;
                if (w == 1 && h == 1)
                    break;
            }
        for (uint32_t l = 0; l < levels; ++l) {
            D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0,
                                 std::max(1u, width >> l), std::max(1u, height >> l)};
            // Passing this as the container sends the level's AddRef and Release to the texture.
            levels_.push_back(new RecSurface(script, "level", this, desc));
        }
    }
    ~RecTexture() override
    {
        // Deleted directly, not released: Release would go to the count of the texture that is
        // being destroyed.
        for (RecSurface* level : levels_)
            delete level;
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    uint32_t GetLevelCount() override { return uint32_t(levels_.size()); }
    HResult GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override
    {
        // A scripted failure comes before the level check. The call itself is not logged.
        if (auto f = script_->failures.find("GetLevelDesc"); f != script_->failures.end())
            return f->second;
        return level < levels_.size() ? levels_[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
    }
    // The reference is added through the level and lands on the texture, which therefore outlives
    // its creator's Release while a level is still held.
    HResult GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) override
    {
        if (level >= levels_.size())
            return D3DERR_INVALIDCALL;
        *surface = Referenced<IDirect3DSurface9>(levels_[level]);
        return D3D_OK;
    }
    // Passed on to the level, so the log and the "LockRect" failure are those of RecSurface, and
    // the name logged is the level's. A level out of range returns without a log entry.
    HResult LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override
    {
        return level < levels_.size() ? levels_[level]->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
    }
    HResult UnlockRect(uint32_t level) override
    {
        return level < levels_.size() ? levels_[level]->UnlockRect() : D3DERR_INVALIDCALL;
    }

private:
    std::vector<RecSurface*> levels_;
};

// Six faces, each with its own chain of square levels; as in RecTexture, the surfaces are owned
// here and share this object's count.
class RecCubeTexture : public Counted<IDirect3DCubeTexture9>, public Named {
public:
    RecCubeTexture(const Script& script, uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool)
        : Named(script, "cube")
    {
        // An edge of 4 goes through 4, 2 and 1, which makes three levels.
        if (levels == 0)
            for (uint32_t e = edge; ; e = std::max(1u, e / 2)) {
                ++levels;
                if (e == 1)
                    break;
            }
        levels_ = levels;
        // Stored face by face, so a surface is found at face * levels + level. With three levels,
        // face 2 level 1 is entry 7. GetCubeMapSurface relies on this order.
        for (uint32_t face = 0; face < 6; ++face)
            for (uint32_t l = 0; l < levels; ++l) {
                const uint32_t side = std::max(1u, edge >> l);
                D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0, side, side};
                surfaces_.push_back(new RecSurface(script, "face", this, desc));
            }
    }
    ~RecCubeTexture() override
    {
        for (RecSurface* surface : surfaces_)
            delete surface;
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    uint32_t GetLevelCount() override { return levels_; }
    HResult GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override
    {
        if (auto f = script_->failures.find("GetLevelDesc"); f != script_->failures.end())
            return f->second;
        // The first entries are the levels of face 0, and all faces share the same sizes, so the
        // level alone serves as the index.
        return level < levels_ ? surfaces_[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
    }
    HResult GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** surface) override
    {
        // Both parts are checked on their own: a level that is too large would otherwise land on
        // the next face.
        if (face > 5 || level >= levels_)
            return D3DERR_INVALIDCALL;
        *surface = Referenced<IDirect3DSurface9>(surfaces_[face * levels_ + level]);
        return D3D_OK;
    }

private:
    uint32_t levels_ = 1;
    std::vector<RecSurface*> surfaces_;
};

// Levels are plain byte blocks, not surface objects, so a level cannot be held or counted apart
// from the texture.
class RecVolumeTexture : public Counted<IDirect3DVolumeTexture9>, public Named {
public:
    RecVolumeTexture(const Script& script, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                     uint32_t usage, D3DFORMAT format, D3DPOOL pool)
        : Named(script, "volume")
    {
        // The largest side sets the length of the chain: 16 by 8 by 4 goes through 16, 8, 4, 2 and
        // 1, five levels. The smaller sides stay at 1 once they get there.
        if (levels == 0)
            for (uint32_t s = std::max({width, height, depth}); ; s /= 2) {
                ++levels;
                if (s <= 1)
                    break;
            }
        for (uint32_t l = 0; l < levels; ++l) {
            Level level;
            level.desc = {format, D3DRTYPE_VOLUME, usage, pool, std::max(1u, width >> l), std::max(1u, height >> l),
                          std::max(1u, depth >> l)};
            // One slice is pitch times rows; the slices follow each other without a gap, which is
            // the layout LockBox reports.
            level.bytes.resize(size_t(SurfacePitch(format, level.desc.Width)) * SurfaceRows(format, level.desc.Height) *
                               level.desc.Depth);
            levels_.push_back(std::move(level));
        }
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    uint32_t GetLevelCount() override { return uint32_t(levels_.size()); }
    HResult GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) override
    {
        if (level >= levels_.size())
            return D3DERR_INVALIDCALL;
        *desc = levels_[level].desc;
        return D3D_OK;
    }
    // The log entry comes first, then the scripted failure, then the argument check, so refused
    // locks are recorded as well.
    HResult LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) override
    {
        script_->calls.push_back("LockBox(" + name_ + "," + std::to_string(level) + "," + Hex(flags) + ")");
        if (auto f = script_->failures.find("LockBox"); f != script_->failures.end())
            return f->second;
        if (level >= levels_.size() || box)
            return D3DERR_INVALIDCALL;   // whole levels only
        Level& l = levels_[level];
        locked->RowPitch = int32_t(SurfacePitch(l.desc.Format, l.desc.Width));
        // Multiplied as size_t and narrowed afterwards, because the record's field is a signed
        // 32-bit number.
        locked->SlicePitch = int32_t(size_t(locked->RowPitch) * SurfaceRows(l.desc.Format, l.desc.Height));
        locked->pBits = l.bytes.data();
        return D3D_OK;
    }
    HResult UnlockBox(uint32_t level) override
    {
        script_->calls.push_back("UnlockBox(" + name_ + "," + std::to_string(level) + ")");
        return level < levels_.size() ? D3D_OK : D3DERR_INVALIDCALL;
    }

private:
    struct Level {
        D3DVOLUME_DESC desc;
        std::vector<uint8_t> bytes;
    };
    std::vector<Level> levels_;
};

template <class I, class Desc>
class RecBuffer : public Counted<I>, public Named {
public:
    RecBuffer(const Script& script, const char* kind, uint32_t length, const Desc& desc)
        : Named(script, kind), bytes_(length), desc_(desc)
    {
    }
    D3DRESOURCETYPE GetType() override
    {
        // The two buffer kinds differ in this answer only through the interface type, so it is
        // settled at compile time.
        return std::is_same_v<I, IDirect3DVertexBuffer9> ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER;
    }
    // The flags are logged but have no effect here: a discarding lock still shows the old bytes.
    HResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override
    {
        script_->calls.push_back("Lock(" + name_ + "," + std::to_string(offset) + "," + std::to_string(size) + "," +
                                 Hex(flags) + ")");
        if (auto f = script_->failures.find("Lock"); f != script_->failures.end())
            return f->second;
        // Testing the offset first keeps the subtraction from going below zero. Adding instead
        // could wrap in 32 bits: 0xFFFFFFF0 + 0x20 is 0x10 and would pass. With 100 bytes, offset
        // 90 allows a size of up to 10.
        if (offset > bytes_.size() || size > bytes_.size() - offset)
            return D3DERR_INVALIDCALL;
        *data = bytes_.data() + offset;
        return D3D_OK;
    }
    HResult Unlock() override
    {
        script_->calls.push_back("Unlock(" + name_ + ")");
        return D3D_OK;
    }
    HResult GetDesc(Desc* desc) override
    {
        *desc = desc_;
        return D3D_OK;
    }

private:
    std::vector<uint8_t> bytes_;
    Desc desc_;
};

class RecQuery : public Counted<IDirect3DQuery9>, public Named {
public:
    RecQuery(const Script& script, D3DQUERYTYPE type) : Named(script, "query"), type_(type) {}
    D3DQUERYTYPE GetType() override { return type_; }
    // The sizes belong to the records the query type answers with; a type not listed gives 0.
    uint32_t GetDataSize() override
    {
        switch (type_) {
        case D3DQUERYTYPE_RESOURCEMANAGER: return sizeof(D3DDEVINFO_RESOURCEMANAGER);
        case D3DQUERYTYPE_VERTEXSTATS: return sizeof(D3DDEVINFO_D3DVERTEXSTATS);
        case D3DQUERYTYPE_OCCLUSION: return 4;
        case D3DQUERYTYPE_EVENT: return 4;
        default: return 0;
        }
    }
    HResult Issue(uint32_t flags) override
    {
        script_->calls.push_back("Issue(" + name_ + "," + Hex(flags) + ")");
        return D3D_OK;
    }
    HResult GetData(void* data, uint32_t size, uint32_t flags) override
    {
        script_->calls.push_back("GetData(" + name_ + "," + std::to_string(size) + "," + Hex(flags) + ")");
        // Returns before data is written or a scripted count is used up, so polling does not eat
        // answers.
        if (!script_->queryReady)
            return S_FALSE;
        // Each successful read takes one count from the front, so a test lists them in reading
        // order. Once the list is empty, occlusion queries fall back to queryData like the other
        // types.
        if (type_ == D3DQUERYTYPE_OCCLUSION && !script_->occlusionCounts.empty()) {
            const uint32_t count = script_->occlusionCounts.front();
            script_->occlusionCounts.pop_front();
            // The caller's whole buffer is cleared first and at most four bytes are copied, so a
            // larger buffer has zeros behind the count and a smaller one is not overrun.
            std::memset(data, 0, size);
            std::memcpy(data, &count, std::min<size_t>(size, sizeof count));
            return D3D_OK;
        }
        // A type without a scripted answer gets an empty entry here and so reads as zeros, with
        // success.
        const std::vector<uint8_t>& answer = script_->queryData[type_];
        std::memset(data, 0, size);
        if (!answer.empty())
            std::memcpy(data, answer.data(), std::min<size_t>(size, answer.size()));
        return D3D_OK;
    }

private:
    D3DQUERYTYPE type_;
};

// A shader keeps its version; the device checks it against its limits when it is made.
template <class I>
class RecShader : public Counted<I>, public Named {
public:
    RecShader(const Script& script, const char* kind, uint32_t version) : Named(script, kind), version_(version) {}
    uint32_t Version() const { return version_; }

private:
    uint32_t version_;
};

// Logs drawing calls and keeps the state that getters can ask for. The device has no name in the
// log and is counted in devicesAlive, not in objectsAlive.
class RecDevice : public Counted<IDirect3DDevice9> {
public:
    // The members already hold their null defaults when MakeSwapChain runs, so its releases do
    // nothing the first time.
    RecDevice(const Script& script, const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& parameters)
        : script_(script), caps_(caps)
    {
        ++script_->devicesAlive;
        MakeSwapChain(parameters);
    }
    // The back buffer may be held twice, as backBuffer_ and as a target, and the automatic depth
    // buffer likewise, so both references of each must go. Objects the caller still holds live on.
    ~RecDevice() override
    {
        SafeRelease(vertexShader_);
        SafeRelease(pixelShader_);
        for (IDirect3DSurface9*& target : targets_)
            SafeRelease(target);
        SafeRelease(depth_);
        SafeRelease(backBuffer_);
        SafeRelease(autoDepth_);
        --script_->devicesAlive;
    }

    // Takes one scripted result per call and reports success once the list is empty. To play a
    // lost device, queue as many failures as the engine should see. The call is not logged.
    HResult TestCooperativeLevel() override
    {
        HResult hr = D3D_OK;
        if (!script_->cooperativeLevel.empty()) {
            hr = script_->cooperativeLevel.front();
            script_->cooperativeLevel.pop_front();
        }
        return hr;
    }
    // Takes its result from resetResults, not from the failures map, and uses up one entry per
    // call.
    HResult Reset(D3DPRESENT_PARAMETERS* parameters) override
    {
        Record("Reset(" + std::to_string(parameters->BackBufferWidth) + "," +
               std::to_string(parameters->BackBufferHeight) + ")");
        HResult hr = D3D_OK;
        if (!script_->resetResults.empty()) {
            hr = script_->resetResults.front();
            script_->resetResults.pop_front();
        }
        // A failed reset leaves the old swap chain in place. A successful one replaces back
        // buffer, targets, depth and viewport, while shaders, transforms, render states and
        // sampler states stay.
        if (hr == D3D_OK)
            MakeSwapChain(*parameters);
        return hr;
    }
    HResult Present(const RECT*, const RECT*, void*, const void*) override { return Call("Present()"); }
    HResult GetDeviceCaps(D3DCAPS9* caps) override
    {
        // A non-zero result counts as a failure, here and in the other early returns of this form.
        // The call leaves no log entry.
        if (HResult hr = Fails("GetDeviceCaps"))
            return hr;
        *caps = caps_;
        return D3D_OK;
    }
    HResult SetDialogBoxMode(int32_t enable) override { return Call("SetDialogBoxMode(" + std::to_string(enable) + ")"); }
    // Logged as "SetGammaRamp(chain,flags,red 0,red 255,green 0,green 255,blue 0,blue 255)".
    void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) override
    {
        gamma_ = *ramp;
        Record("SetGammaRamp(" + std::to_string(swapChain) + "," + std::to_string(flags) + "," +
               std::to_string(ramp->red[0]) + "," + std::to_string(ramp->red[255]) + "," +
               std::to_string(ramp->green[0]) + "," + std::to_string(ramp->green[255]) + "," +
               std::to_string(ramp->blue[0]) + "," + std::to_string(ramp->blue[255]) + ")");
    }
    // Gives back the last ramp set, or a value-initialized one if none was set.
    void GetGammaRamp(uint32_t, D3DGAMMARAMP* ramp) override { *ramp = gamma_; }

    // Failure is checked before an object is made, so a refused creation leaves no log entry, no
    // change in objectsAlive and an untouched out pointer. The cube, volume, buffer and surface
    // calls do the same.
    HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void*) override
    {
        if (HResult hr = Fails("CreateTexture"))
            return hr;
        auto* made = new RecTexture(script_, width, height, levels, usage, format, pool);
        // The object is made first because its name is part of the entry. The level count is
        // logged as asked, so a full chain shows as 0.
        Record("CreateTexture(" + made->Name() + "," + std::to_string(width) + "," + std::to_string(height) + "," +
               std::to_string(levels) + "," + Hex(usage) + "," + std::to_string(format) + "," + std::to_string(pool) + ")");
        *texture = made;
        return D3D_OK;
    }
    HResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void*) override
    {
        if (HResult hr = Fails("CreateCubeTexture"))
            return hr;
        auto* made = new RecCubeTexture(script_, edge, levels, usage, format, pool);
        Record("CreateCubeTexture(" + made->Name() + "," + std::to_string(edge) + "," + std::to_string(levels) + "," +
               Hex(usage) + "," + std::to_string(format) + "," + std::to_string(pool) + ")");
        *texture = made;
        return D3D_OK;
    }
    HResult CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture, void*) override
    {
        if (HResult hr = Fails("CreateVolumeTexture"))
            return hr;
        // A side of zero is refused without a log entry, as no object is made.
        if (width == 0 || height == 0 || depth == 0)
            return D3DERR_INVALIDCALL;
        auto* made = new RecVolumeTexture(script_, width, height, depth, levels, usage, format, pool);
        Record("CreateVolumeTexture(" + made->Name() + "," + std::to_string(width) + "," + std::to_string(height) + "," +
               std::to_string(depth) + "," + std::to_string(levels) + "," + Hex(usage) + "," + std::to_string(format) +
               "," + std::to_string(pool) + ")");
        *texture = made;
        return D3D_OK;
    }
    HResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void*) override
    {
        if (HResult hr = Fails("CreateVertexBuffer"))
            return hr;
        // The braces fill the description in field order, which differs from the index buffer's:
        // usage, fvf, length, pool here against format, usage, length, pool there.
        auto* made = new RecBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>(script_, "vb", length,
                                                                                 {usage, fvf, length, pool});
        Record("CreateVertexBuffer(" + made->Name() + "," + std::to_string(length) + ")");
        *buffer = made;
        return D3D_OK;
    }
    HResult CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void*) override
    {
        if (HResult hr = Fails("CreateIndexBuffer"))
            return hr;
        auto* made = new RecBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>(script_, "ib", length,
                                                                               {format, usage, length, pool});
        Record("CreateIndexBuffer(" + made->Name() + "," + std::to_string(length) + ")");
        *buffer = made;
        return D3D_OK;
    }
    // Multisampling, quality and the lockable flag are neither kept nor logged; the description
    // always says no multisampling.
    HResult CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, uint32_t,
                               int32_t, IDirect3DSurface9** surface, void*) override
    {
        return MakeSurface("CreateRenderTarget", "target", width, height, format, D3DUSAGE_RENDERTARGET,
                           D3DPOOL_DEFAULT, surface);
    }
    HResult CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, uint32_t,
                                      int32_t, IDirect3DSurface9** surface, void*) override
    {
        return MakeSurface("CreateDepthStencilSurface", "depth", width, height, format, D3DUSAGE_DEPTHSTENCIL,
                           D3DPOOL_DEFAULT, surface);
    }
    HResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void*) override
    {
        return MakeSurface("CreateOffscreenPlainSurface", "plain", width, height, format, 0, pool, surface);
    }
    HResult CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override
    {
        // Answered before the null check, so a plain support question gets the same refusal as a
        // real creation. The entry ends in "unsupported" to tell it from a success.
        if (script_->unsupportedQueries.count(type)) {
            Record("CreateQuery(" + std::to_string(type) + ") unsupported");
            if (query)
                *query = nullptr;
            return D3DERR_NOTAVAILABLE;
        }
        // Without a place for the object the caller only asks for support, so nothing is made or
        // logged.
        if (!query)
            return D3D_OK;
        auto* made = new RecQuery(script_, type);
        Record("CreateQuery(" + std::to_string(type) + ")=" + made->Name());
        *query = made;
        return D3D_OK;
    }

    // Chain, index and type are ignored, as there is one back buffer. The caller must release the
    // reference it gets.
    HResult GetBackBuffer(uint32_t, uint32_t, uint32_t, IDirect3DSurface9** surface) override
    {
        *surface = Referenced(backBuffer_);
        return D3D_OK;
    }
    HResult SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) override
    {
        if (index >= 4)
            return D3DERR_INVALIDCALL;
        // A scripted failure returns here, after logging but before a reference changes, so the
        // old target stays set.
        if (HResult hr = Call("SetRenderTarget(" + std::to_string(index) + "," + NameOf(surface) + ")"))
            return hr;
        // The new reference is taken before the old one is dropped. If the same surface is set
        // again and the device holds its last reference, the other order would destroy it.
        if (surface)
            surface->AddRef();
        SafeRelease(targets_[index]);
        targets_[index] = surface;
        // Only target 0 moves the viewport: a 256 by 128 surface sets it to 0,0,256,128 with depth
        // 0 to 1. Clearing the slot with null leaves the viewport alone.
        if (index == 0 && surface) {
            D3DSURFACE_DESC desc;
            surface->GetDesc(&desc);
            viewport_ = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
        }
        return D3D_OK;
    }
    HResult GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) override
    {
        if (HResult hr = Fails("GetRenderTarget"))
            return hr;
        // A slot past the fourth and an empty slot get the same answer.
        if (index >= 4 || !targets_[index])
            return D3DERR_NOTFOUND;
        *surface = Referenced(targets_[index]);
        return D3D_OK;
    }
    // Same order as SetRenderTarget: log, failure, new reference, old release. Null takes the
    // depth surface away, after which GetDepthStencilSurface gives D3DERR_NOTFOUND.
    HResult SetDepthStencilSurface(IDirect3DSurface9* surface) override
    {
        if (HResult hr = Call("SetDepthStencilSurface(" + NameOf(surface) + ")"))
            return hr;
        if (surface)
            surface->AddRef();
        SafeRelease(depth_);
        depth_ = surface;
        return D3D_OK;
    }
    HResult GetDepthStencilSurface(IDirect3DSurface9** surface) override
    {
        if (!depth_)
            return D3DERR_NOTFOUND;
        *surface = Referenced(depth_);
        return D3D_OK;
    }
    // Logs the names and the filter only. The rectangles are left out and no bytes are copied, so
    // the destination keeps its contents.
    HResult StretchRect(IDirect3DSurface9* source, const RECT*, IDirect3DSurface9* destination, const RECT*,
                        D3DTEXTUREFILTERTYPE filter) override
    {
        return Call("StretchRect(" + NameOf(source) + "," + NameOf(destination) + "," + std::to_string(filter) + ")");
    }
    HResult GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* destination) override
    {
        if (HResult hr = Call("GetRenderTargetData(" + NameOf(target) + "," + NameOf(destination) + ")"))
            return hr;
        auto* from = dynamic_cast<RecSurface*>(target);
        auto* to = dynamic_cast<RecSurface*>(destination);
        // Both must be surfaces of this backend with equally many bytes, because the copy below is
        // a whole-vector assignment. Formats and sides are not compared.
        if (!from || !to || from->Bytes().size() != to->Bytes().size())
            return D3DERR_INVALIDCALL;
        to->Bytes() = from->Bytes();
        return D3D_OK;
    }

    HResult BeginScene() override { return Call("BeginScene()"); }
    HResult EndScene() override { return Call("EndScene()"); }
    HResult Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                  uint32_t stencil) override
    {
        // A clear of rectangles names them after the whole-target arguments.
        std::string inside;
        // A count given without rectangles adds nothing, so the null pointer is not read.
        for (uint32_t i = 0; rects && i < count; ++i)
            inside += ",[" + std::to_string(rects[i].x1) + " " + std::to_string(rects[i].y1) + " " +
                      std::to_string(rects[i].x2) + " " + std::to_string(rects[i].y2) + "]";
        // A clear of one rectangle reads, for example, Clear(0x1,0xFF000000,1,0,[0 0 64 32]):
        // flags, colour, depth, stencil, then the corners.
        return Call("Clear(" + Hex(flags) + "," + Hex(color) + "," + Num(z) + "," + std::to_string(stencil) + inside +
                    ")");
    }
    // The state is stored before the log and the failure lookup, so GetViewport returns the new
    // value even after a scripted failure. The transform, light, render state and sampler state
    // setters work the same way.
    HResult SetViewport(const D3DVIEWPORT9* viewport) override
    {
        viewport_ = *viewport;
        return Call("SetViewport(" + std::to_string(viewport->X) + "," + std::to_string(viewport->Y) + "," +
                    std::to_string(viewport->Width) + "," + std::to_string(viewport->Height) + "," +
                    Num(viewport->MinZ) + "," + Num(viewport->MaxZ) + ")");
    }
    HResult GetViewport(D3DVIEWPORT9* viewport) override
    {
        *viewport = viewport_;
        return D3D_OK;
    }
    HResult SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        transforms_[state] = *matrix;
        return Call("SetTransform(" + std::to_string(state) + ")");
    }
    // A transform never set reads as the identity matrix.
    HResult GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override
    {
        auto found = transforms_.find(state);
        if (found == transforms_.end())
            *matrix = D3DMATRIX{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        else
            *matrix = found->second;
        return D3D_OK;
    }
    HResult SetLight(uint32_t index, const D3DLIGHT9*) override { return Call("SetLight(" + std::to_string(index) + ")"); }
    HResult LightEnable(uint32_t index, int32_t enable) override
    {
        // Kept per light index without an upper limit; MaxActiveLights in the caps is not
        // consulted.
        lightsOn_[index] = enable != 0;
        return Call("LightEnable(" + std::to_string(index) + "," + std::to_string(enable) + ")");
    }
    // Unrecorded, as the other queries; a light never switched is off.
    HResult GetLightEnable(uint32_t index, int32_t* enable) override
    {
        if (HResult hr = Fails("GetLightEnable"))
            return hr;
        auto found = lightsOn_.find(index);
        *enable = found != lightsOn_.end() && found->second ? 1 : 0;
        return D3D_OK;
    }
    HResult SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override
    {
        renderStates_[state] = value;
        return Call("SetRenderState(" + std::to_string(state) + "," + std::to_string(value) + ")");
    }
    // A state never set reads as 0, through the entry that the map makes on the way.
    HResult GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override
    {
        *value = renderStates_[state];
        return D3D_OK;
    }
    HResult SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE state, uint32_t value) override
    {
        samplerStates_[{sampler, state}] = value;
        return Call("SetSamplerState(" + std::to_string(sampler) + "," + std::to_string(state) + "," +
                    std::to_string(value) + ")");
    }
    // Takes no reference, and neither do SetStreamSource and SetIndices: just the name goes into
    // the log. A texture that is set can therefore be destroyed while the device lives.
    HResult SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) override
    {
        return Call("SetTexture(" + std::to_string(stage) + "," + NameOf(texture) + ")");
    }
    HResult SetFVF(uint32_t fvf) override { return Call("SetFVF(" + Hex(fvf) + ")"); }
    HResult SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride) override
    {
        return Call("SetStreamSource(" + std::to_string(stream) + "," + NameOf(buffer) + "," + std::to_string(offset) +
                    "," + std::to_string(stride) + ")");
    }
    HResult SetIndices(IDirect3DIndexBuffer9* buffer) override { return Call("SetIndices(" + NameOf(buffer) + ")"); }
    HResult DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t start, uint32_t count) override
    {
        return Call("DrawPrimitive(" + std::to_string(type) + "," + std::to_string(start) + "," + std::to_string(count) +
                    ")");
    }
    // The lowest index is not logged; the entry holds type, base vertex, vertex count, start index
    // and primitive count.
    HResult DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t base, uint32_t, uint32_t vertices, uint32_t start,
                                 uint32_t count) override
    {
        return Call("DrawIndexedPrimitive(" + std::to_string(type) + "," + std::to_string(base) + "," +
                    std::to_string(vertices) + "," + std::to_string(start) + "," + std::to_string(count) + ")");
    }
    // The vertices themselves are not read, so a test can see that the draw was made but not what
    // was in it.
    HResult DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t count, const void*, uint32_t stride) override
    {
        return Call("DrawPrimitiveUP(" + std::to_string(type) + "," + std::to_string(count) + "," +
                    std::to_string(stride) + ")");
    }

    // Defaults are looked up only for a pair of sampler and state that was never set, so an
    // explicit 0 comes back as 0.
    HResult GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE state, uint32_t* value) override
    {
        auto found = samplerStates_.find({sampler, state});
        *value = found == samplerStates_.end() ? DefaultSamplerState(state) : found->second;
        return D3D_OK;
    }
    // Software vertex processing must be switched on before this call to lift the version limit;
    // the switch is read here, when the shader is made.
    HResult CreateVertexShader(const D3DSHADERSOURCE* source, IDirect3DVertexShader9** shader) override
    {
        return MakeShader<IDirect3DVertexShader9>("CreateVertexShader", "vs", source, caps_.VertexShaderVersion,
                                                  software_ != 0, shader);
    }
    // Pixel shaders have no software path, so the version limit always applies to them.
    HResult CreatePixelShader(const D3DSHADERSOURCE* source, IDirect3DPixelShader9** shader) override
    {
        return MakeShader<IDirect3DPixelShader9>("CreatePixelShader", "ps", source, caps_.PixelShaderVersion, false,
                                                 shader);
    }
    HResult SetVertexShader(IDirect3DVertexShader9* shader) override
    {
        return SetShader("SetVertexShader", vertexShader_, shader);
    }
    HResult SetPixelShader(IDirect3DPixelShader9* shader) override
    {
        return SetShader("SetPixelShader", pixelShader_, shader);
    }
    // Null when no shader is set; otherwise the caller gets a reference to release.
    HResult GetVertexShader(IDirect3DVertexShader9** shader) override
    {
        *shader = Referenced(vertexShader_);
        return D3D_OK;
    }
    HResult GetPixelShader(IDirect3DPixelShader9** shader) override
    {
        *shader = Referenced(pixelShader_);
        return D3D_OK;
    }
    // The registers live in the script, so devices made from one script share them and a test can
    // read them after the device is gone.
    HResult SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override
    {
        return SetConstants("SetVertexShaderConstantF", script_->vertexConstants, start, data, count);
    }
    HResult SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override
    {
        return SetConstants("SetPixelShaderConstantF", script_->pixelConstants, start, data, count);
    }
    HResult SetSoftwareVertexProcessing(int32_t software) override
    {
        software_ = software;
        return Call("SetSoftwareVertexProcessing(" + std::to_string(software) + ")");
    }
    int32_t GetSoftwareVertexProcessing() override { return software_; }

private:
    // The values a sampler starts with. States not listed, such as the mip filter, read as 0.
    static uint32_t DefaultSamplerState(D3DSAMPLERSTATETYPE state)
    {
        switch (state) {
        case D3DSAMP_ADDRESSU: case D3DSAMP_ADDRESSV: case D3DSAMP_ADDRESSW: return D3DTADDRESS_WRAP;
        case D3DSAMP_MAGFILTER: case D3DSAMP_MINFILTER: return D3DTEXF_POINT;
        case D3DSAMP_MAXANISOTROPY: return 1;
        default: return 0;
        }
    }
    // Clears the out pointer, then logs, then applies the scripted failure and the limits, so a
    // refused shader with a source is still in the log. Only the low half of the version counts:
    // 0xFFFF0300 against a limit of 0xFFFF0200 compares 0x0300 with 0x0200 and is refused, unless
    // software is true.
    template <class I>
    HResult MakeShader(const char* call, const char* kind, const D3DSHADERSOURCE* source, uint32_t limit, bool software,
                       I** shader)
    {
        *shader = nullptr;
        if (!source)
            return D3DERR_INVALIDCALL;
        Record(std::string(call) + "(" + Hex(source->Version) + ")");
        if (HResult hr = Fails(call))
            return hr;
        // Software vertex processing runs every vertex shader model.
        if ((source->Version & 0xFFFF) > (limit & 0xFFFF) && !software)
            return D3DERR_INVALIDCALL;
        // Four floats make a register, so a script with 1024 floats has 256. The first letter of
        // kind picks the stage, so kinds for vertex shaders must begin with v.
        const size_t registers = (kind[0] == 'v' ? script_->vertexConstants : script_->pixelConstants).size() / 4;
        if (source->Constants > registers)
            return D3DERR_INVALIDCALL;
        *shader = new RecShader<I>(script_, kind, source->Version);
        return D3D_OK;
    }
    // Shared by both stages, with current referring to the member to replace. A scripted failure
    // leaves it unchanged, and taking the new reference first makes it harmless to set the same
    // shader again.
    template <class I>
    HResult SetShader(const char* call, I*& current, I* shader)
    {
        if (HResult hr = Call(std::string(call) + "(" + NameOf(shader) + ")"))
            return hr;
        if (shader)
            shader->AddRef();
        SafeRelease(current);
        current = shader;
        return D3D_OK;
    }
    HResult SetConstants(const char* call, std::vector<float>& registers, uint32_t start, const float* data,
                         uint32_t count)
    {
        Record(std::string(call) + "(" + std::to_string(start) + "," + std::to_string(count) + ")");
        if (HResult hr = Fails(call))
            return hr;
        // Written as a subtraction so that start + count cannot wrap. With 256 registers, start
        // 250 allows a count of 6 but not 7.
        if (!data || start > registers.size() / 4 || count > registers.size() / 4 - start)
            return D3DERR_INVALIDCALL;
        // Registers are turned into floats on both sides: start 2 and count 3 copy 12 floats to
        // positions 8 to 19.
        std::copy(data, data + size_t(count) * 4, registers.begin() + ptrdiff_t(start) * 4);
        return D3D_OK;
    }
    void Record(const std::string& call) { script_->calls.push_back(call); }
    // Looks the name up without removing it, so a scripted failure applies to each later call of
    // that name until the test takes it out.
    HResult Fails(const std::string& name)
    {
        auto found = script_->failures.find(name);
        return found == script_->failures.end() ? D3D_OK : found->second;
    }
    // The text before the parenthesis is the key for the failure: "SetRenderState(7,1)" is looked
    // up as "SetRenderState". Call texts passed here must therefore start with the exact method
    // name.
    HResult Call(const std::string& call)
    {
        Record(call);
        return Fails(call.substr(0, call.find('(')));
    }
    // The null container gives the surface its own count, and its first reference goes to the
    // caller; the device keeps none.
    HResult MakeSurface(const char* call, const char* kind, uint32_t width, uint32_t height, D3DFORMAT format,
                        uint32_t usage, D3DPOOL pool, IDirect3DSurface9** surface)
    {
        if (HResult hr = Fails(call))
            return hr;
        auto* made = new RecSurface(script_, kind, nullptr,
                                    {format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0, width, height});
        Record(std::string(call) + "(" + made->Name() + "," + std::to_string(width) + "," + std::to_string(height) + "," +
               std::to_string(format) + ")");
        *surface = made;
        return D3D_OK;
    }
    // Used by the constructor and by a successful Reset. All old references go first, including
    // targets 1 to 3, which stay empty afterwards.
    void MakeSwapChain(const D3DPRESENT_PARAMETERS& parameters)
    {
        for (IDirect3DSurface9*& target : targets_)
            SafeRelease(target);
        SafeRelease(depth_);
        SafeRelease(backBuffer_);
        SafeRelease(autoDepth_);
        // A format of 0 means that the caller left the choice open.
        const D3DFORMAT format = parameters.BackBufferFormat ? parameters.BackBufferFormat : D3DFMT_X8R8G8B8;
        backBuffer_ = new RecSurface(script_, "backbuffer", nullptr,
                                     {format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                      D3DMULTISAMPLE_NONE, 0, parameters.BackBufferWidth, parameters.BackBufferHeight});
        // The second reference lets SetRenderTarget release this slot without destroying the back
        // buffer, which backBuffer_ still holds.
        targets_[0] = Referenced(backBuffer_);
        // Without it both depth pointers stay null, and GetDepthStencilSurface reports
        // D3DERR_NOTFOUND until a surface is set.
        if (parameters.EnableAutoDepthStencil) {
            autoDepth_ = new RecSurface(script_, "autodepth", nullptr,
                                        {parameters.AutoDepthStencilFormat, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL,
                                         D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, parameters.BackBufferWidth,
                                         parameters.BackBufferHeight});
            depth_ = Referenced(autoDepth_);
        }
        viewport_ = {0, 0, parameters.BackBufferWidth, parameters.BackBufferHeight, 0.0f, 1.0f};
    }

    Script script_;
    D3DCAPS9 caps_;
    IDirect3DSurface9* backBuffer_ = nullptr;
    IDirect3DSurface9* autoDepth_ = nullptr;
    // Each filled slot holds a reference of its own; the same goes for depth_ and the two shaders.
    IDirect3DSurface9* targets_[4] = {};
    IDirect3DSurface9* depth_ = nullptr;
    D3DVIEWPORT9 viewport_{};
    std::map<uint32_t, D3DMATRIX> transforms_;
    std::map<uint32_t, uint32_t> renderStates_;
    std::map<uint32_t, bool> lightsOn_;
    // The key is the sampler and then the state.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> samplerStates_;
    IDirect3DVertexShader9* vertexShader_ = nullptr;
    IDirect3DPixelShader9* pixelShader_ = nullptr;
    int32_t software_ = 0;
    D3DGAMMARAMP gamma_{};
};

// Answers the adapter questions from the script at the time of each call, so a test can change
// adapters, modes or formats between calls.
class RecDirect3D : public ModeListDirect3D {
public:
    explicit RecDirect3D(Script script) : script_(std::move(script)) {}

    uint32_t GetAdapterCount() override { return uint32_t(script_->adapters.size()); }
    HResult GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        if (adapter >= script_->adapters.size())
            return D3DERR_INVALIDCALL;
        *identifier = script_->adapters[adapter].identifier;
        return D3D_OK;
    }
    HResult GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override
    {
        if (adapter >= script_->adapters.size())
            return D3DERR_INVALIDCALL;
        *mode = script_->adapters[adapter].desktop;
        return D3D_OK;
    }
    HResult CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT, int32_t) override
    {
        if (adapter >= script_->adapters.size())
            return D3DERR_INVALIDCALL;
        const RecordingAdapter& a = script_->adapters[adapter];
        // The device type must be listed and the display format must not be refused. The back
        // buffer format and the windowed flag play no part.
        return a.deviceTypes.count(type) && !a.refusedDisplayFormats.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HResult CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override
    {
        script_->calls.push_back("CheckDeviceFormat(" + std::to_string(adapter) + "," + std::to_string(type) + "," +
                                 std::to_string(adapterFormat) + "," + Hex(usage) + "," +
                                 std::to_string(resourceType) + "," + std::to_string(format) + ")");
        if (adapter >= script_->adapters.size())
            return D3DERR_INVALIDCALL;
        const RecordingAdapter& a = script_->adapters[adapter];
        // Depth formats must be listed to be accepted, while other formats are accepted unless
        // listed as refused. A new script entry therefore has opposite effects in the two sets.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return a.depthFormats.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
        return a.refusedFormats.count(format) ? D3DERR_NOTAVAILABLE : D3D_OK;
    }
    // Reads the same list as the depth branch of CheckDeviceFormat, so the two answers agree; the
    // render target format makes no difference.
    HResult CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT depthFormat) override
    {
        if (adapter >= script_->adapters.size())
            return D3DERR_INVALIDCALL;
        return script_->adapters[adapter].depthFormats.count(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HResult GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        if (adapter >= script_->adapters.size())
            return D3DERR_INVALIDCALL;
        *caps = script_->adapters[adapter].caps;
        // Type and adapter number are filled in per call, over whatever the scripted caps hold.
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        return D3D_OK;
    }
    // Logged first, so failed attempts can be counted in the log. The parameters are read for that
    // entry and must not be null.
    HResult CreateDevice(uint32_t adapter, D3DDEVTYPE type, void*, uint32_t behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override
    {
        script_->calls.push_back("CreateDevice(" + std::to_string(adapter) + "," + std::to_string(type) + "," +
                                 Hex(behaviour) + "," + std::to_string(parameters->BackBufferWidth) + "," +
                                 std::to_string(parameters->BackBufferHeight) + ")");
        *device = nullptr;
        // Stays in force for further attempts until the script is changed, and is tested before
        // the adapter number.
        if (script_->createResult != D3D_OK)
            return script_->createResult;
        if (adapter >= script_->adapters.size())
            return D3DERR_INVALIDCALL;
        D3DCAPS9 caps;
        // Cannot fail, since the adapter was checked above; it also stamps the type and the
        // adapter number into the device's own copy.
        GetDeviceCaps(adapter, type, &caps);
        *device = new RecDevice(script_, caps, *parameters);
        return D3D_OK;
    }

private:
    // Filters the adapter's list and keeps its order, so the index in EnumAdapterModes counts only
    // modes of the wanted format. An unknown adapter gives an empty list.
    std::vector<D3DDISPLAYMODE> ModesOf(uint32_t adapter, D3DFORMAT format) override
    {
        std::vector<D3DDISPLAYMODE> out;
        if (adapter < script_->adapters.size())
            for (const D3DDISPLAYMODE& mode : script_->adapters[adapter].modes)
                if (mode.Format == format)
                    out.push_back(mode);
        return out;
    }

    Script script_;
};

} // namespace

// The caller owns the object and ends it with Release; its devices hold the script themselves and
// can outlive it.
IDirect3D9* MakeRecordingDirect3D(std::shared_ptr<RecordingScript> script)
{
    return new RecDirect3D(std::move(script));
}

} // namespace pf

namespace pf {

namespace {

// The entry point has no argument through which a script could be passed, so it finds the script
// here.
std::shared_ptr<RecordingScript> g_directDrawScript;   // the scope's; main thread only

bool SameGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Holds the script itself, so an object made within a scope goes on working after the scope has
// ended.
class RecDirectDraw : public Counted<ddraw::IDirectDraw7> {
public:
    explicit RecDirectDraw(Script script) : script_(std::move(script)) {}
    HResult GetCaps(ddraw::DDCAPS* driver, ddraw::DDCAPS* emulation) override
    {
        script_->calls.push_back("GetCaps()");
        if (auto f = script_->failures.find("GetCaps"); f != script_->failures.end())
            return f->second;
        // Checked after the log entry and the scripted failure but before a field is written, as
        // in the system backend.
        if ((driver && driver->dwSize != sizeof(ddraw::DDCAPS)) ||
            (emulation && emulation->dwSize != sizeof(ddraw::DDCAPS)))
            return ddraw::DDERR_INVALIDPARAMS;
        if (driver) {
            driver->dwVidMemTotal = script_->videoMemoryTotal;
            driver->dwVidMemFree = script_->videoMemoryFree;
        }
        // The emulation record always reports no video memory; only the driver record gets the
        // scripted figures.
        if (emulation)
            emulation->dwVidMemTotal = emulation->dwVidMemFree = 0;
        return ddraw::DD_OK;
    }

private:
    Script script_;
};

// Order matters to a test: the entry is logged and the scripted failure applied before the outer
// object and the interface are checked.
HResult CreateRecordingDirectDraw(const GUID*, void** out, const GUID& iid, IUnknown* outer)
{
    if (!out)
        return ddraw::DDERR_INVALIDPARAMS;
    *out = nullptr;
    // An own reference, so the script stays alive through the call. Without a scope there is no
    // script, and the answer is that no hardware is present.
    const Script script = g_directDrawScript;
    if (!script)
        return ddraw::DDERR_NODIRECTDRAWHW;
    script->calls.push_back("DirectDrawCreateEx()");
    if (auto f = script->failures.find("DirectDrawCreateEx"); f != script->failures.end())
        return f->second;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (!SameGuid(iid, ddraw::IID_IDirectDraw7))
        return E_NOINTERFACE;
    *out = static_cast<ddraw::IDirectDraw7*>(new RecDirectDraw(script));
    return ddraw::DD_OK;
}

const ddraw::Backend kRecordingDirectDraw{&CreateRecordingDirectDraw, "DirectDrawCreateEx"};
// A null function stands for a library that cannot be loaded.
const ddraw::Backend kMissingDirectDraw{nullptr, "DirectDrawCreateEx"};
// The library loads, but its entry goes by another name than the one asked for, which shows the
// case of a missing entry point.
const ddraw::Backend kNoEntryDirectDraw{&CreateRecordingDirectDraw, "DirectDrawCreate"};

} // namespace

// The script must not be null, and it is set before the backend, so that the entry finds it from
// the first call on.
RecordingDirectDrawScope::RecordingDirectDrawScope(std::shared_ptr<RecordingScript> script)
{
    g_directDrawScript = script;
    // The flags are read once, here, so they must be set before the scope is made. If both are
    // set, the missing library wins.
    ddraw::SetBackend(script->directDrawMissing        ? &kMissingDirectDraw
                      : script->directDrawEntryMissing ? &kNoEntryDirectDraw
                                                       : &kRecordingDirectDraw);
}

// Puts the system backend back, not one that was set earlier, so scopes are meant to be used one
// at a time. The backend goes before the script it depends on.
RecordingDirectDrawScope::~RecordingDirectDrawScope()
{
    ddraw::SetBackend(nullptr);
    g_directDrawScript.reset();
}

} // namespace pf
