#include "platform/gfx/pfGlDevice.h"

#include "platform/gfx/pfGfxObject.h"
#include "platform/gfx/pfGlBuffers.h"
#include "platform/gfx/pfGlFormats.h"
#include "platform/gfx/pfGlFunctions.h"
#include "platform/gfx/pfGlShaders.h"
#include "platform/gfx/pfGlTextures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Direct3D 9 over OpenGL 4.5 core. Every colour surface is stored with row 0 on top and
// drawn with an upper-left clip origin and depth 0..1, so locked bytes, viewports and
// depth values keep their Direct3D meaning; Present turns the back buffer over onto the
// window.
namespace pf::gl {

namespace {

constexpr uint32_t kScratchSide = 16384;   // memory textures are not bound by the device's limits

// Entry i holds i * 256, so 255 maps to 0xFF00 and the high byte equals the index, which is what
// IsIdentityRamp looks for.
D3DGAMMARAMP IdentityRamp()
{
    D3DGAMMARAMP ramp{};
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(i * 256);
    return ramp;
}

// Whether the table leaves every byte as it is: then the back buffer is blitted.
bool IsIdentityRamp(const D3DGAMMARAMP& ramp)
{
    // Comparing high bytes alone also accepts tables built as i * 257, whose last entry is 0xFFFF:
    // an 8-bit picture comes out the same.
    for (int i = 0; i < 256; ++i)
        if ((ramp.red[i] >> 8) != i || (ramp.green[i] >> 8) != i || (ramp.blue[i] >> 8) != i)
            return false;
    return true;
}

// Values not listed, 0 among them, become GL_ONE.
GLenum Blend(uint32_t value)
{
    switch (value) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

GLenum Compare(uint32_t value)
{
    // The table is indexed by the D3DCMP value, 1 to 8; slot 0 has no Direct3D meaning and is
    // filled so that the index needs no shift.
    static const GLenum kCompare[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                      GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value < 9 ? kCompare[value] : GL_ALWAYS;
}

// Returns the number of vertices or indices for a primitive count and sets the OpenGL mode: 2
// triangles take 6 in a list and 4 in a strip or fan.
uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t primitives, GLenum& mode)
{
    switch (type) {
    case D3DPT_POINTLIST: mode = GL_POINTS; return primitives;
    case D3DPT_LINELIST: mode = GL_LINES; return primitives * 2;
    case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; return primitives + 1;
    case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; return primitives * 3;
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; return primitives + 2;
    case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; return primitives + 2;
    }
    // An unknown type still gets a valid mode, and its count of 0 draws nothing.
    mode = GL_TRIANGLES;
    return 0;
}

D3DMATRIX Identity()
{
    return D3DMATRIX{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// Computes a * b in Direct3D's row-vector order, so a's transform is applied first.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out.m[r][c] += a.m[r][k] * b.m[k][c];
    return out;
}

// The 4 MiB are also the limit for one draw from memory: at 36 bytes a vertex, 116508 vertices.
constexpr uint32_t kStreamRingBytes = 4u << 20;   // vertices drawn from memory, several frames' worth

// Holds the whole Direct3D state beside the OpenGL objects that carry it out. References are
// counted by hand: a surface or shader in a member has one reference per member, taken with AddRef
// or Referenced and given back with SafeRelease.
class GlDevice : public Counted<IDirect3DDevice9> {
public:
    // Needs the context to be current, as it creates OpenGL objects straight away. The swap chain
    // comes before ResetStates, which reads the stored parameters for the viewport and the depth
    // test.
    GlDevice(SDL_Window* window, SDL_GLContext context, const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& parameters)
        : window_(window), context_(context), caps_(caps)
    {
        CreateFramebuffers(1, &drawFbo_);
        CreateFramebuffers(1, &readFbo_);
        CreateFramebuffers(1, &writeFbo_);
        CreateVertexArrays(1, &vao_);
        // One vertex array serves the device's draws and stays bound; the gamma pass swaps in its
        // own for a moment and puts this one back.
        BindVertexArray(vao_);
        CreateBuffers(1, &ring_);
        NamedBufferData(ring_, kStreamRingBytes, nullptr, GL_STREAM_DRAW);
        CreateSamplers(GLsizei(kStages), samplers_);
        // A sampler object overrides the filter and wrap settings stored in a texture, so sampling
        // follows the stage, as in Direct3D, and not the texture.
        for (uint32_t s = 0; s < kStages; ++s)
            BindSampler(s, samplers_[s]);
        CreateProgramPipelines(1, &pipeline_);
        // Moves the clip origin to the upper left and the depth range to 0..1, the Direct3D
        // conventions; viewports and scissor rectangles can then be passed on without turning them
        // over.
        ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        MakeSwapChain(parameters);
        ResetStates();
    }
    // Owns the context but not the window. The context is deleted last, since the deletions before
    // it, and the surfaces' and shaders' own clean-up, need it.
    ~GlDevice() override
    {
        // Another context may be current by now, and the deletions would then hit its objects.
        SDL_GL_MakeCurrent(window_, context_);
        SafeRelease(vertexShader_);
        SafeRelease(pixelShader_);
        DeleteProgramPipelines(1, &pipeline_);
        ReleaseTargets();
        SafeRelease(backBuffer_);
        SafeRelease(autoDepth_);
        DeleteFramebuffers(1, &drawFbo_);
        DeleteFramebuffers(1, &readFbo_);
        DeleteFramebuffers(1, &writeFbo_);
        DeleteVertexArrays(1, &vao_);
        DeleteBuffers(1, &ring_);
        DeleteSamplers(GLsizei(kStages), samplers_);
        // Programs that were not built yet are 0, which OpenGL ignores.
        for (Stage& stage : stages_)
            DeleteProgram(stage.program);
        for (Stage& stage : standInVertex_)
            DeleteProgram(stage.program);
        for (Stage& stage : standInPixel_)
            DeleteProgram(stage.program);
        // The three gamma objects are made together on first use, so the program's name stands for
        // all of them.
        if (gammaProgram_) {
            DeleteProgram(gammaProgram_);
            DeleteTextures(1, &gammaTexture_);
            DeleteVertexArrays(1, &gammaVao_);
        }
        SDL_GL_DeleteContext(context_);
    }

    HResult TestCooperativeLevel() override { return D3D_OK; }   // an OpenGL context is never lost
    // Makes new surfaces only when their size, format or depth setting changes; a mere switch of
    // window mode or sync keeps the back buffer. Either way target 0 and the depth buffer return
    // to the device's own surfaces, and the states return to their defaults.
    HResult Reset(D3DPRESENT_PARAMETERS* parameters) override
    {
        if (parameters->BackBufferWidth != parameters_.BackBufferWidth ||
            parameters->BackBufferHeight != parameters_.BackBufferHeight ||
            parameters->BackBufferFormat != parameters_.BackBufferFormat ||
            parameters->AutoDepthStencilFormat != parameters_.AutoDepthStencilFormat ||
            parameters->EnableAutoDepthStencil != parameters_.EnableAutoDepthStencil || !backBuffer_)
            MakeSwapChain(*parameters);
        else {
            // Same surfaces: the parameters are stored before ApplyPresentation and ResetStates,
            // which both read them.
            parameters_ = *parameters;
            ApplyPresentation();
            ReleaseTargets();
            // Each slot takes its own reference, so a later SetRenderTarget can release it without
            // destroying the back buffer.
            targets_[0] = Referenced(backBuffer_);
            depth_ = Referenced(autoDepth_);
            targetsDirty_ = true;
        }
        ResetStates();
        return D3D_OK;
    }
    // Ignores the rectangles and the window argument: the whole back buffer is stretched over the
    // window's drawable area.
    HResult Present(const RECT*, const RECT*, void*, const void*) override
    {
        int width = 0, height = 0;
        // Asks for the size in pixels, which can differ from the window's size on high-density
        // displays.
        SDL_GL_GetDrawableSize(window_, &width, &height);
        // Only a table that changes the picture needs the drawn pass; otherwise a blit is enough.
        if (backBuffer_ && !IsIdentityRamp(gamma_)) {
            PresentThroughGamma(width, height);
        } else if (backBuffer_) {
            backBuffer_->Attach(readFbo_, GL_COLOR_ATTACHMENT0);
            // A blit is cut by the scissor of the framebuffer it writes to.
            Disable(GL_SCISSOR_TEST);
            // Row 0 of the back buffer is the top of the picture; the window's row 0 is its bottom.
            BlitNamedFramebuffer(readFbo_, 0, 0, 0, GLint(backBuffer_->Desc().Width), GLint(backBuffer_->Desc().Height),
                                 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        SDL_GL_SwapWindow(window_);
        return D3D_OK;
    }
    HResult GetDeviceCaps(D3DCAPS9* caps) override
    {
        *caps = caps_;
        return D3D_OK;
    }
    HResult SetDialogBoxMode(int32_t) override { return D3D_OK; }
    // Calibration or not, the table is what the present pass applies.
    void SetGammaRamp(uint32_t, uint32_t, const D3DGAMMARAMP* ramp) override
    {
        gamma_ = *ramp;
        // The table is uploaded by the next present that needs it, not here.
        gammaDirty_ = true;
    }
    void GetGammaRamp(uint32_t, D3DGAMMARAMP* ramp) override { *ramp = gamma_; }

    // Two sets of limits apply. Textures outside SCRATCH need a format OpenGL can hold and a size
    // within the caps; SCRATCH ones may be up to kScratchSide a side.
    HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void*) override
    {
        const GlFormat* f = FindFormat(format);
        if (pool == D3DPOOL_SCRATCH) {
            // R8G8B8 is allowed in SCRATCH even if no OpenGL format is found for it, in which case
            // the texture is given a null format; depth formats are refused in this pool.
            if ((!f && format != D3DFMT_R8G8B8) || (f && f->depth) || width == 0 || height == 0 ||
                width > kScratchSide || height > kScratchSide)
                return D3DERR_INVALIDCALL;
        } else if (!f || width == 0 || height == 0 || width > caps_.MaxTextureWidth ||
                   height > caps_.MaxTextureHeight) {
            return D3DERR_INVALIDCALL;
        }
        *texture = new GlTexture(width, height, levels, usage, format, f, pool);
        return D3D_OK;
    }
    // The faces are square, so one edge length, held to the width limit, is enough.
    HResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void*) override
    {
        const GlFormat* f = FindFormat(format);
        if (!f || edge == 0 || edge > caps_.MaxTextureWidth)
            return D3DERR_INVALIDCALL;
        *texture = new GlCubeTexture(edge, levels, usage, *f, pool);
        return D3D_OK;
    }
    HResult CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture, void*) override
    {
        // S3TC has no three-dimensional form in OpenGL.
        const GlFormat* f = FindFormat(format);
        if (!f || f->depth || f->compressed || width == 0 || height == 0 || depth == 0 || width > caps_.MaxVolumeExtent ||
            height > caps_.MaxVolumeExtent || depth > caps_.MaxVolumeExtent)
            return D3DERR_INVALIDCALL;
        *texture = new GlVolumeTexture(width, height, depth, levels, usage, *f, pool);
        return D3D_OK;
    }
    HResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void*) override
    {
        // A zero length has to be refused: GlBuffer recognises a dynamic buffer by its shadow copy
        // not being empty.
        if (length == 0)
            return D3DERR_INVALIDCALL;
        *buffer = new GlVertexBuffer(length, {usage, fvf, length, pool});
        return D3D_OK;
    }
    HResult CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void*) override
    {
        // SetIndices derives the index size from the format, 4 bytes for INDEX32 and 2 otherwise,
        // so no other format may get through.
        if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
            return D3DERR_INVALIDCALL;
        *buffer = new GlIndexBuffer(length, {format, usage, length, pool});
        return D3D_OK;
    }
    HResult CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, uint32_t, int32_t,
                               IDirect3DSurface9** surface, void*) override
    {
        *surface = GlSurface::MakeStandalone(
            {format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, width, height});
        return *surface ? D3D_OK : D3DERR_INVALIDCALL;
    }
    HResult CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, uint32_t,
                                      int32_t, IDirect3DSurface9** surface, void*) override
    {
        // Both checks are needed, as a colour format is known to FindFormat as well.
        const GlFormat* f = FindFormat(format);
        if (!f || !f->depth)
            return D3DERR_INVALIDCALL;
        *surface = GlSurface::MakeStandalone(
            {format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, width, height});
        return *surface ? D3D_OK : D3DERR_INVALIDCALL;
    }
    // The pool picks the form: a DEFAULT surface is made standalone and can take part in
    // StretchRect, while the others live in memory and can receive GetRenderTargetData.
    HResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void*) override
    {
        if (!FindFormat(format) || width == 0 || height == 0)
            return D3DERR_INVALIDCALL;
        const D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
        *surface = pool == D3DPOOL_DEFAULT ? GlSurface::MakeStandalone(desc) : GlSurface::MakeMemory(desc);
        return *surface ? D3D_OK : D3DERR_INVALIDCALL;
    }
    HResult CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override
    {
        // The resource-manager and vertex statistics have no counterpart in OpenGL.
        if (type != D3DQUERYTYPE_OCCLUSION && type != D3DQUERYTYPE_EVENT)
            return D3DERR_NOTAVAILABLE;
        // A null pointer asks only whether the type is supported, so success is returned without
        // making a query.
        if (query)
            *query = new GlQuery(type);
        return D3D_OK;
    }

    // There is one back buffer, at index 0; the caller gets a reference of its own to release.
    HResult GetBackBuffer(uint32_t, uint32_t index, uint32_t, IDirect3DSurface9** surface) override
    {
        if (index != 0 || !backBuffer_)
            return D3DERR_INVALIDCALL;
        *surface = Referenced<IDirect3DSurface9>(backBuffer_);
        return D3D_OK;
    }
    HResult SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) override
    {
        auto* target = dynamic_cast<GlSurface*>(surface);
        // Target 0 cannot be removed, while null clears slots 1 to 3. Memory surfaces are refused,
        // because a target has to be attached to a framebuffer.
        if (index >= 4 || (index == 0 && !target) || (surface && (!target || target->IsMemory())))
            return D3DERR_INVALIDCALL;
        // The new reference is taken before the old one is dropped, so setting the surface already
        // in the slot cannot destroy it.
        if (target)
            target->AddRef();
        SafeRelease(targets_[index]);
        targets_[index] = target;
        targetsDirty_ = true;
        // As in Direct3D, a new target 0 resets the viewport to its full size, so a caller's own
        // viewport has to be set after the target.
        if (index == 0)
            SetViewportInternal({0, 0, target->Desc().Width, target->Desc().Height, 0.0f, 1.0f});
        return D3D_OK;
    }
    HResult GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) override
    {
        if (index >= 4 || !targets_[index])
            return D3DERR_NOTFOUND;
        *surface = Referenced<IDirect3DSurface9>(targets_[index]);
        return D3D_OK;
    }
    HResult SetDepthStencilSurface(IDirect3DSurface9* surface) override
    {
        auto* depth = dynamic_cast<GlSurface*>(surface);
        if (surface && !depth)
            return D3DERR_INVALIDCALL;
        // Taken before the release below for the same reason as in SetRenderTarget; null leaves
        // the device without a depth buffer.
        if (depth)
            depth->AddRef();
        SafeRelease(depth_);
        depth_ = depth;
        targetsDirty_ = true;
        return D3D_OK;
    }
    HResult GetDepthStencilSurface(IDirect3DSurface9** surface) override
    {
        if (!depth_)
            return D3DERR_NOTFOUND;
        *surface = Referenced<IDirect3DSurface9>(depth_);
        return D3D_OK;
    }
    // Copies between two surfaces through the read and write framebuffers, so the draw framebuffer
    // and its binding stay untouched. Both must be textures, differ from each other, and be both
    // depth or both colour.
    HResult StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) override
    {
        auto* from = dynamic_cast<GlSurface*>(source);
        auto* to = dynamic_cast<GlSurface*>(destination);
        if (!from || !to || from->IsMemory() || to->IsMemory() || from == to)
            return D3DERR_INVALIDCALL;
        const bool depth = FindFormat(from->Desc().Format)->depth;
        if (depth != FindFormat(to->Desc().Format)->depth)
            return D3DERR_INVALIDCALL;
        const RECT s = sourceRect ? *sourceRect : RECT{0, 0, int32_t(from->Desc().Width), int32_t(from->Desc().Height)};
        const RECT d = destinationRect ? *destinationRect
                                       : RECT{0, 0, int32_t(to->Desc().Width), int32_t(to->Desc().Height)};
        // Depth surfaces attach at the point their format calls for, depth alone or depth with
        // stencil, which can differ between the two.
        const GLenum attachment = depth ? from->DepthAttachment() : GL_COLOR_ATTACHMENT0;
        from->Attach(readFbo_, attachment);
        to->Attach(writeFbo_, depth ? to->DepthAttachment() : GL_COLOR_ATTACHMENT0);
        Disable(GL_SCISSOR_TEST);
        // OpenGL accepts only nearest filtering for a depth blit, so the filter argument counts
        // for colour alone.
        BlitNamedFramebuffer(readFbo_, writeFbo_, s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                             depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                             !depth && filter >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        // A framebuffer that is not bound keeps an attached texture's storage after its deletion,
        // so both surfaces are taken off again.
        NamedFramebufferTexture(readFbo_, attachment, 0, 0);
        NamedFramebufferTexture(writeFbo_, depth ? to->DepthAttachment() : GL_COLOR_ATTACHMENT0, 0, 0);
        return D3D_OK;
    }
    // Reads a texture surface back into a memory surface of the same size. The destination's
    // format decides the layout of the pixels, and OpenGL converts if the source differs;
    // compressed destinations are refused.
    HResult GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override
    {
        auto* from = dynamic_cast<GlSurface*>(renderTarget);
        auto* to = dynamic_cast<GlSurface*>(destination);
        if (!from || !to || from->IsMemory() || !to->IsMemory() || from->Desc().Width != to->Desc().Width ||
            from->Desc().Height != to->Desc().Height)
            return D3DERR_INVALIDCALL;
        const GlFormat* f = FindFormat(to->Desc().Format);
        if (!f || f->compressed)
            return D3DERR_INVALIDCALL;
        // Rows are written without padding between them.
        PixelStorei(GL_PACK_ALIGNMENT, 1);
        // A cube face is addressed as a layer of its texture; surfaces without a face use layer 0.
        const GLint layer = from->Face() >= 0 ? from->Face() : 0;
        GetTextureSubImage(from->Texture(), from->Level(), 0, 0, layer, GLsizei(from->Desc().Width),
                           GLsizei(from->Desc().Height), 1, f->pixels, f->type, GLsizei(to->Memory().size()),
                           to->Memory().data());
        return D3D_OK;
    }

    HResult BeginScene() override
    {
        // The flag checks the pairing of BeginScene and EndScene; the draw calls do not look at
        // it.
        if (inScene_)
            return D3DERR_INVALIDCALL;
        inScene_ = true;
        return D3D_OK;
    }
    HResult EndScene() override
    {
        if (!inScene_)
            return D3DERR_INVALIDCALL;
        inScene_ = false;
        return D3D_OK;
    }
    // Clears the given rectangles, each cut to the viewport, or the whole viewport without any.
    // OpenGL clears a whole framebuffer, so the areas are made with the scissor, one clear each.
    HResult Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) override
    {
        BindTargets();
        // OpenGL clears obey the write masks and Direct3D clears do not, so the masks are opened
        // here and ApplyMasks restores them at the end.
        ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        DepthMask(GL_TRUE);
        Enable(GL_SCISSOR_TEST);
        std::vector<D3DRECT> areas;
        const D3DRECT whole{int32_t(viewport_.X), int32_t(viewport_.Y), int32_t(viewport_.X + viewport_.Width),
                            int32_t(viewport_.Y + viewport_.Height)};
        if (count == 0 || !rects)
            areas.push_back(whole);
        for (uint32_t i = 0; rects && i < count; ++i)
            areas.push_back({std::max(rects[i].x1, whole.x1), std::max(rects[i].y1, whole.y1),
                             std::min(rects[i].x2, whole.x2), std::min(rects[i].y2, whole.y2)});
        // The colour is 0xAARRGGBB: 0xFFFF8000 becomes red 1, green 0.502, blue 0, alpha 1.
        const float rgba[4] = {float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                               float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f};
        for (const D3DRECT& r : areas) {
            // A rectangle outside the viewport ends up empty or reversed after the cut, and
            // glScissor refuses negative sizes. In an 800 by 600 viewport, x from 900 to 1000
            // becomes 900 to 800 and is skipped.
            if (r.x2 <= r.x1 || r.y2 <= r.y1)
                continue;
            Scissor(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
            if (flags & D3DCLEAR_TARGET)
                ClearNamedFramebufferfv(drawFbo_, GL_COLOR, 0, rgba);
            const bool depth = (flags & D3DCLEAR_ZBUFFER) && depth_;
            // Asking for stencil on a format without it is ignored rather than failed.
            const bool stencilToo = (flags & D3DCLEAR_STENCIL) && depth_ && FindFormat(depth_->Desc().Format)->stencil;
            // Depth and stencil are cleared in one call when both are asked for, as they commonly
            // share their storage.
            if (depth && stencilToo)
                ClearNamedFramebufferfi(drawFbo_, GL_DEPTH_STENCIL, 0, z, GLint(stencil));
            else if (depth)
                ClearNamedFramebufferfv(drawFbo_, GL_DEPTH, 0, &z);
            else if (stencilToo) {
                const GLint s = GLint(stencil);
                ClearNamedFramebufferiv(drawFbo_, GL_STENCIL, 0, &s);
            }
        }
        Disable(GL_SCISSOR_TEST);
        ApplyMasks();
        return D3D_OK;
    }
    HResult SetViewport(const D3DVIEWPORT9* viewport) override
    {
        SetViewportInternal(*viewport);
        return D3D_OK;
    }
    HResult GetViewport(D3DVIEWPORT9* viewport) override
    {
        *viewport = viewport_;
        return D3D_OK;
    }
    // Stores the matrix and leaves the product to the next draw, so several changes cost one
    // multiplication. Other transform states are accepted and ignored, and GetTransform answers
    // identity for them.
    HResult SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        if (state == D3DTS_WORLD)
            world_ = *matrix;
        else if (state == D3DTS_VIEW)
            view_ = *matrix;
        else if (state == D3DTS_PROJECTION)
            projection_ = *matrix;
        else
            return D3D_OK;
        transformDirty_ = true;
        return D3D_OK;
    }
    HResult GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override
    {
        *matrix = state == D3DTS_WORLD ? world_ : state == D3DTS_VIEW ? view_ : state == D3DTS_PROJECTION ? projection_
                                                                                                        : Identity();
        return D3D_OK;
    }
    HResult SetLight(uint32_t index, const D3DLIGHT9* light) override
    {
        if (index >= lights_.size())
            lights_.resize(index + 1);
        lights_[index] = *light;
        return D3D_OK;
    }
    // As Direct3D, enabling a light never set makes it (with the default light).
    HResult LightEnable(uint32_t index, int32_t enable) override
    {
        // The bound keeps a stray index from growing the vector without limit.
        if (index >= kMaxLights)
            return D3DERR_INVALIDCALL;
        if (index >= lightsOn_.size())
            lightsOn_.resize(index + 1);
        lightsOn_[index] = enable != 0;
        return D3D_OK;
    }
    // A light neither set nor switched is unknown to the device: the query fails.
    HResult GetLightEnable(uint32_t index, int32_t* enable) override
    {
        if (index >= lights_.size() && index >= lightsOn_.size())
            return D3DERR_INVALIDCALL;
        *enable = index < lightsOn_.size() && lightsOn_[index] ? 1 : 0;
        return D3D_OK;
    }
    HResult SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override
    {
        if (state >= kRenderStates)
            return D3DERR_INVALIDCALL;
        renderStates_[state] = value;
        switch (state) {
        case D3DRS_ZENABLE:
            value ? Enable(GL_DEPTH_TEST) : Disable(GL_DEPTH_TEST);
            break;
        case D3DRS_ZWRITEENABLE:
        case D3DRS_COLORWRITEENABLE:
            // Both masks are set again from the stored states, which is why the value is stored
            // before the switch.
            ApplyMasks();
            break;
        case D3DRS_ZFUNC:
            DepthFunc(Compare(value));
            break;
        case D3DRS_ALPHABLENDENABLE:
            value ? Enable(GL_BLEND) : Disable(GL_BLEND);
            break;
        case D3DRS_SRCBLEND:
        case D3DRS_DESTBLEND:
            // OpenGL takes both factors in one call, so a change of either sends the pair.
            BlendFunc(Blend(renderStates_[D3DRS_SRCBLEND]), Blend(renderStates_[D3DRS_DESTBLEND]));
            break;
        case D3DRS_CULLMODE:
            ApplyCull();
            break;
        case D3DRS_FILLMODE:
            // Fill modes are 1 for points, 2 for lines and 3 for solid; any other value also
            // fills.
            PolygonMode(GL_FRONT_AND_BACK, value == 1 ? GL_POINT : value == 2 ? GL_LINE : GL_FILL);
            break;
        case D3DRS_ALPHATESTENABLE:
        case D3DRS_ALPHAFUNC:
            // A disabled test is stored as 8, the "always" comparison, which lets PixelVariant
            // choose a program without the test.
            uniforms_.alphaFunc = renderStates_[D3DRS_ALPHATESTENABLE] ? GLint(renderStates_[D3DRS_ALPHAFUNC]) : 8;
            ++uniformsVersion_;
            break;
        case D3DRS_ALPHAREF:
            // The reference stays on the 0 to 255 scale: 0x80 is sent as 128.0.
            uniforms_.alphaRef = float(value & 0xFF);
            ++uniformsVersion_;
            break;
        default:
            break;
        }
        return D3D_OK;
    }
    HResult GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override
    {
        if (state >= kRenderStates)
            return D3DERR_INVALIDCALL;
        *value = renderStates_[state];
        return D3D_OK;
    }
    HResult SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE state, uint32_t value) override
    {
        // The upper bound matches the size of samplerStates_; without it a larger state would
        // write past the row.
        if (sampler >= kStages || state > D3DSAMP_MAXANISOTROPY)
            return D3DERR_INVALIDCALL;
        samplerStates_[sampler][state] = value;
        ApplySampler(sampler);
        return D3D_OK;
    }
    HResult SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) override
    {
        if (stage >= kStages)
            return D3DERR_INVALIDCALL;
        // TextureName replaces this with the texture's real target, which the stage 0 test below
        // depends on.
        GLenum target = GL_TEXTURE_2D;
        const GLuint name = texture ? TextureName(texture, target) : 0;
        // A texture that yields no OpenGL name cannot be bound, so the call fails and the old
        // binding stays.
        if (texture && !name)
            return D3DERR_INVALIDCALL;
        BindTextureUnit(stage, name);
        textures_[stage] = name;
        if (stage == 0)
            uniforms_.useTexture = name != 0 && target == GL_TEXTURE_2D;
        return D3D_OK;
    }
    HResult SetFVF(uint32_t fvf) override
    {
        // Refusing formats without a size keeps 0 free to mean that no format is set, which the
        // draw calls test.
        if (FvfVertexSize(fvf) == 0)
            return D3DERR_INVALIDCALL;
        // Laying out the attributes takes many calls, so a repeated format is skipped.
        if (fvf != fvf_) {
            fvf_ = fvf;
            ApplyFvf();
        }
        return D3D_OK;
    }
    HResult SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride) override
    {
        if (stream >= 16)
            return D3DERR_INVALIDCALL;
        auto* vb = dynamic_cast<GlVertexBuffer*>(buffer);
        if (buffer && !vb)
            return D3DERR_INVALIDCALL;
        // The attributes are bound to buffer slot 0 once by ApplyFvf; a new buffer, offset or
        // stride changes the slot alone.
        VertexArrayVertexBuffer(vao_, stream, vb ? vb->Name() : 0, GLintptr(offset), GLsizei(stride));
        if (stream == 0) {
            streamZero_ = vb != nullptr;
            // The ring is no longer on stream 0, so the next DrawPrimitiveUP has to bind it again,
            // even with the same stride.
            ringStride_ = 0;
        }
        return D3D_OK;
    }
    HResult SetIndices(IDirect3DIndexBuffer9* buffer) override
    {
        auto* ib = dynamic_cast<GlIndexBuffer*>(buffer);
        if (buffer && !ib)
            return D3DERR_INVALIDCALL;
        VertexArrayElementBuffer(vao_, ib ? ib->Name() : 0);
        // A size of 0 marks that no index buffer is set, and DrawIndexedPrimitive then refuses to
        // draw.
        indexSize_ = ib ? (ib->Description().Format == D3DFMT_INDEX32 ? 4 : 2) : 0;
        return D3D_OK;
    }
    HResult DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override
    {
        GLenum mode;
        const uint32_t vertices = VertexCount(type, primitiveCount, mode);
        // Tested before PrepareDraw, so a refused draw changes no state.
        if (!streamZero_ || fvf_ == 0)
            return D3DERR_INVALIDCALL;
        PrepareDraw();
        DrawArrays(mode, GLint(startVertex), GLsizei(vertices));
        return D3D_OK;
    }
    HResult DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                 uint32_t primitiveCount) override
    {
        GLenum mode;
        const uint32_t indices = VertexCount(type, primitiveCount, mode);
        if (!streamZero_ || fvf_ == 0 || indexSize_ == 0)
            return D3DERR_INVALIDCALL;
        PrepareDraw();
        // OpenGL wants a byte offset: start index 6 is 12 bytes in with 16-bit indices and 24 with
        // 32-bit ones. The base vertex is added to each index after it is read.
        DrawElementsBaseVertex(mode, GLsizei(indices), indexSize_ == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize_), baseVertex);
        return D3D_OK;
    }
    HResult DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override
    {
        GLenum mode;
        const uint32_t count = VertexCount(type, primitiveCount, mode);
        const uint32_t bytes = count * stride;
        // One draw has to fit the ring whole, as it cannot be split over two storages.
        if (!vertices || stride == 0 || fvf_ == 0 || bytes > kStreamRingBytes)
            return D3DERR_INVALIDCALL;
        // Vertices from memory stream through one ring; a full ring gets new storage
        // rather than waiting for the draws that still read it.
        ringOffset_ = (ringOffset_ + stride - 1) / stride * stride;
        // New storage keeps the buffer's name, so its binding to stream 0 remains valid.
        if (ringOffset_ + bytes > kStreamRingBytes) {
            NamedBufferData(ring_, kStreamRingBytes, nullptr, GL_STREAM_DRAW);
            ringOffset_ = 0;
        }
        NamedBufferSubData(ring_, GLintptr(ringOffset_), GLsizeiptr(bytes), vertices);
        // The ring is bound at offset 0 and draws are told apart by their first vertex, so only a
        // change of stride needs a new binding.
        if (ringStride_ != stride) {
            VertexArrayVertexBuffer(vao_, 0, ring_, 0, GLsizei(stride));
            ringStride_ = stride;
        }
        PrepareDraw();
        // The offset was rounded up to a whole number of strides: after 100 bytes, a stride of 24
        // moves it to 120, and the draw starts at vertex 5.
        DrawArrays(mode, GLint(ringOffset_ / stride), GLsizei(count));
        ringOffset_ += bytes;
        // Direct3D leaves stream 0 unbound after a draw from memory; the ring stays bound
        // in OpenGL until a buffer is set, which saves a binding a draw.
        streamZero_ = false;
        return D3D_OK;
    }

    HResult GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE state, uint32_t* value) override
    {
        if (sampler >= kStages || state > D3DSAMP_MAXANISOTROPY)
            return D3DERR_INVALIDCALL;
        *value = samplerStates_[sampler][state];
        return D3D_OK;
    }
    // The upper half of the version must mark a vertex shader, as in 0xFFFE0200 for 2.0. A null
    // source, a wrong kind and a failed Make all come out as a null shader and an invalid call.
    HResult CreateVertexShader(const D3DSHADERSOURCE* source, IDirect3DVertexShader9** shader) override
    {
        *shader = source && (source->Version >> 16) == 0xFFFE ? GlVertexShader::Make(GL_VERTEX_SHADER, *source) : nullptr;
        return *shader ? D3D_OK : D3DERR_INVALIDCALL;
    }
    HResult CreatePixelShader(const D3DSHADERSOURCE* source, IDirect3DPixelShader9** shader) override
    {
        *shader = source && (source->Version >> 16) == 0xFFFF ? GlPixelShader::Make(GL_FRAGMENT_SHADER, *source) : nullptr;
        return *shader ? D3D_OK : D3DERR_INVALIDCALL;
    }
    HResult SetVertexShader(IDirect3DVertexShader9* shader) override
    {
        auto* own = dynamic_cast<GlVertexShader*>(shader);
        if (shader && !own)
            return D3DERR_INVALIDCALL;
        // Setting the current shader again is free; a real change takes the new reference before
        // dropping the old and leaves the pipeline to the next draw.
        if (own != vertexShader_) {
            if (own)
                own->AddRef();
            SafeRelease(vertexShader_);
            vertexShader_ = own;
            shadersDirty_ = true;
        }
        return D3D_OK;
    }
    HResult SetPixelShader(IDirect3DPixelShader9* shader) override
    {
        auto* own = dynamic_cast<GlPixelShader*>(shader);
        if (shader && !own)
            return D3DERR_INVALIDCALL;
        if (own != pixelShader_) {
            if (own)
                own->AddRef();
            SafeRelease(pixelShader_);
            pixelShader_ = own;
            shadersDirty_ = true;
        }
        return D3D_OK;
    }
    HResult GetVertexShader(IDirect3DVertexShader9** shader) override
    {
        *shader = Referenced<IDirect3DVertexShader9>(vertexShader_);
        return D3D_OK;
    }
    HResult GetPixelShader(IDirect3DPixelShader9** shader) override
    {
        *shader = Referenced<IDirect3DPixelShader9>(pixelShader_);
        return D3D_OK;
    }
    // Changes only the copy in memory. PrepareShaders sends the registers before the next draw
    // with a shader set, so a run of small updates costs one upload.
    HResult SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override
    {
        return SetConstants(vertexConstants_, start, data, count, vertexConstantsDirty_);
    }
    HResult SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override
    {
        return SetConstants(pixelConstants_, start, data, count, pixelConstantsDirty_);
    }
    HResult SetSoftwareVertexProcessing(int32_t software) override
    {
        software_ = software;
        return D3D_OK;
    }
    int32_t GetSoftwareVertexProcessing() override { return software_; }

private:
    static constexpr uint32_t kRenderStates = 256;
    // The stand-in stage's programs and the values of their uniforms, uploaded to a
    // program when it draws with values older than the device's.
    struct Stage {
        GLuint program = 0;
        GLint wvp = -1, viewport = -1, alphaFunc = -1, alphaRef = -1;
        // Starts at 0 while the device's count starts at 1, so a new program gets its uniforms at
        // its first draw.
        uint64_t version = 0;
    };

    static HResult SetConstants(float* registers, uint32_t start, const float* data, uint32_t count, bool& dirty)
    {
        // Written as a subtraction because start + count could wrap around and pass.
        if (!data || start > kConstantRegisters || count > kConstantRegisters - start)
            return D3DERR_INVALIDCALL;
        // A register is four floats, 16 bytes: start 4 and count 2 copy 32 bytes to float 16
        // onwards.
        std::memcpy(registers + size_t(start) * 4, data, size_t(count) * 16);
        dirty = true;
        return D3D_OK;
    }
    // The places of a stand-in program's uniforms; its sampler reads unit 0.
    static void FindUniforms(Stage& stage)
    {
        stage.wvp = GetUniformLocation(stage.program, "worldViewProjection");
        stage.viewport = GetUniformLocation(stage.program, "viewport");
        stage.alphaFunc = GetUniformLocation(stage.program, "alphaFunc");
        stage.alphaRef = GetUniformLocation(stage.program, "alphaRef");
        ProgramUniform1i(stage.program, GetUniformLocation(stage.program, "sampler0"), 0);
    }
    // A half of the stand-in stage as a separate program, with its uniforms' places.
    static Stage Separate(GLenum kind, const std::string& text)
    {
        Stage stage;
        const char* code = text.c_str();
        // Compiles and links in one step and marks the program separable, which a pipeline object
        // demands.
        stage.program = CreateShaderProgramv(kind, 1, &code);
        GLint linked = 0;
        GetProgramiv(stage.program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[1024] = {};
            GetProgramInfoLog(stage.program, sizeof log, nullptr, log);
            std::fprintf(stderr, "pf::gfx: stand-in stage does not link: %s\n", log);
        }
        FindUniforms(stage);
        return stage;
    }
    // One program a combination of diffuse and texture coordinates: a part the format
    // lacks is not read from a disabled attribute, which OpenGL serves slowly. Positions
    // given as pixels have their own variant too.
    static std::string VertexDefines(int variant)
    {
        // Bit 0 is diffuse, bit 1 texture coordinates, bit 2 pixel positions, as ApplyFvf sets
        // them: variant 5 has a diffuse colour and pixel positions but no texture. The version
        // line has to come first in the source, so these texts precede the shader body.
        return std::string("#version 450 core\n#define HAS_DIFFUSE ") + (variant & 1 ? "1" : "0") +
               "\n#define HAS_TEXTURE " + (variant & 2 ? "1" : "0") + "\n#define PRETRANSFORMED " +
               (variant & 4 ? "1" : "0") + "\n";
    }
    static std::string PixelDefines(int variant)
    {
        return std::string("#version 450 core\n#define TEXTURED ") + (variant & 1 ? "1" : "0") +
               "\n#define ALPHA_TEST " + (variant & 2 ? "1" : "0") + "\n";
    }
    // Which pixel half the draw needs: stage 0's texture, the alpha test.
    int PixelVariant() const
    {
        // Comparisons 1 to 7 can reject a pixel; 8 passes everything, so the program without the
        // test serves it.
        const bool alphaTest = uniforms_.alphaFunc >= 1 && uniforms_.alphaFunc <= 7;
        return (uniforms_.useTexture ? 1 : 0) | (alphaTest ? 2 : 0);
    }
    // The whole stand-in for the vertex format and the pixel half, linked at its first use.
    Stage& StandIn(int vertex, int pixel)
    {
        // The vertex variant takes the low three bits: vertex 5 with pixel 2 is entry 5 + 16 = 21
        // of 32.
        Stage& stage = stages_[vertex | pixel << 3];
        if (stage.program)
            return stage;
        stage.program = CreateProgram();
        GLuint vs = Compile(GL_VERTEX_SHADER, VertexDefines(vertex) + "#define SEPARATE 0\n" + kVertexShader);
        GLuint fs = Compile(GL_FRAGMENT_SHADER, PixelDefines(pixel) + "#define SEPARATE 0\n" + kFragmentShader);
        AttachShader(stage.program, vs);
        AttachShader(stage.program, fs);
        LinkProgram(stage.program);
        // An attached shader is only marked for deletion and goes away with the program.
        DeleteShader(vs);
        DeleteShader(fs);
        FindUniforms(stage);
        return stage;
    }
    Stage& StandInVertex(int vertex)
    {
        Stage& stage = standInVertex_[vertex];
        if (!stage.program)
            stage = Separate(GL_VERTEX_SHADER, VertexDefines(vertex) + "#define SEPARATE 1\n" + kVertexShader);
        return stage;
    }
    Stage& StandInPixel(int pixel)
    {
        Stage& stage = standInPixel_[pixel];
        if (!stage.program)
            stage = Separate(GL_FRAGMENT_SHADER, PixelDefines(pixel) + "#define SEPARATE 1\n" + kFragmentShader);
        return stage;
    }
    void UploadSeparate(Stage& stage)
    {
        // Uniform values live in the program, so each one remembers the version it was given;
        // switching between programs uploads only to those that fell behind.
        if (stage.version == uniformsVersion_)
            return;
        stage.version = uniformsVersion_;
        ProgramUniformMatrix4fv(stage.program, stage.wvp, 1, GL_FALSE, &uniforms_.wvp.m[0][0]);
        ProgramUniform4f(stage.program, stage.viewport, uniforms_.viewport[0], uniforms_.viewport[1],
                         uniforms_.viewport[2], uniforms_.viewport[3]);
        ProgramUniform1i(stage.program, stage.alphaFunc, uniforms_.alphaFunc);
        ProgramUniform1f(stage.program, stage.alphaRef, uniforms_.alphaRef);
    }
    // A shader stage set: the programs draw through the pipeline object, a stage the
    // pass leaves to the device by its half of the stand-in, and each shader with the
    // constant registers it reads.
    bool PrepareShaders()
    {
        if (!vertexShader_ && !pixelShader_) {
            if (usingPipeline_) {
                BindProgramPipeline(0);
                usingPipeline_ = false;
                currentStage_ = nullptr;
            }
            return false;
        }
        if (!usingPipeline_) {
            // A current program takes precedence over a bound pipeline, so it must be cleared or
            // the pipeline would have no effect.
            UseProgram(0);
            currentStage_ = nullptr;
            BindProgramPipeline(pipeline_);
            usingPipeline_ = true;
            shadersDirty_ = true;
        }
        // The same step stands in PrepareDraw for draws without shaders; whichever runs first
        // clears the flag for both.
        if (transformDirty_) {
            transformDirty_ = false;
            uniforms_.wvp = Multiply(Multiply(world_, view_), projection_);
            ++uniformsVersion_;
        }
        Stage* vertexStandIn = vertexShader_ ? nullptr : &StandInVertex(vertexVariant_);
        Stage* pixelStandIn = pixelShader_ ? nullptr : &StandInPixel(PixelVariant());
        const GLuint vertexProgram = vertexShader_ ? vertexShader_->Program() : vertexStandIn->program;
        const GLuint pixelProgram = pixelShader_ ? pixelShader_->Program() : pixelStandIn->program;
        if (shadersDirty_ || vertexProgram != boundVertex_ || pixelProgram != boundPixel_) {
            UseProgramStages(pipeline_, GL_VERTEX_SHADER_BIT, vertexProgram);
            UseProgramStages(pipeline_, GL_FRAGMENT_SHADER_BIT, pixelProgram);
            boundVertex_ = vertexProgram;
            boundPixel_ = pixelProgram;
            // The newly attached program may hold constants from an earlier use, so both register
            // sets are sent again.
            vertexConstantsDirty_ = pixelConstantsDirty_ = true;
            shadersDirty_ = false;
        }
        // The same index bytes are read as integers or as floats depending on the shader, so the
        // attribute's format has to be settled before the draw.
        FormatBlendIndices(vertexShader_ && vertexShader_->IntegerBlendIndices());
        if (vertexStandIn)
            UploadSeparate(*vertexStandIn);
        else if (vertexConstantsDirty_ && vertexShader_->Constants() >= 0)
            ProgramUniform4fv(vertexShader_->Program(), vertexShader_->Constants(), GLsizei(vertexShader_->Registers()),
                              vertexConstants_);
        // A shader without constants reports a negative location and is skipped; otherwise as many
        // registers are sent as the shader declares, not the whole array.
        if (pixelStandIn)
            UploadSeparate(*pixelStandIn);
        else if (pixelConstantsDirty_ && pixelShader_->Constants() >= 0)
            ProgramUniform4fv(pixelShader_->Program(), pixelShader_->Constants(), GLsizei(pixelShader_->Registers()),
                              pixelConstants_);
        vertexConstantsDirty_ = pixelConstantsDirty_ = false;
        // Clip space is 2 wide, so 1 / width is half a pixel: an 800 by 600 viewport gives 0.00125
        // and -0.00167. It is sent at each draw because the viewport can change without marking
        // the shader.
        if (vertexShader_)
            ProgramUniform4f(vertexShader_->Program(), vertexShader_->HalfPixel(), 1.0f / uniforms_.viewport[2],
                             -1.0f / uniforms_.viewport[3], 0.0f, 0.0f);
        return true;
    }

    // Builds the program, the table texture and an empty vertex array at the first present that
    // needs them; most of the uniforms are set once here, the sizes at each present.
    void MakeGammaPass()
    {
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kGammaVertex);
        const GLuint pixel = Compile(GL_FRAGMENT_SHADER, kGammaPixel);
        gammaProgram_ = CreateProgram();
        AttachShader(gammaProgram_, vertex);
        AttachShader(gammaProgram_, pixel);
        LinkProgram(gammaProgram_);
        DeleteShader(vertex);
        DeleteShader(pixel);
        GLint units = 16;
        GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
        // Units no stage of the device uses, so nothing has to be bound back.
        gammaPictureUnit_ = GLuint(units - 1);
        gammaRampUnit_ = GLuint(units - 2);
        ProgramUniform1i(gammaProgram_, GetUniformLocation(gammaProgram_, "picture"), GLint(gammaPictureUnit_));
        ProgramUniform1i(gammaProgram_, GetUniformLocation(gammaProgram_, "ramp"), GLint(gammaRampUnit_));
        gammaSizes_ = GetUniformLocation(gammaProgram_, "sizes");
        CreateTextures(GL_TEXTURE_2D, 1, &gammaTexture_);
        // One row per channel, red, green and blue, with 256 entries each in 16 bits, so the table
        // keeps its full precision.
        TextureStorage2D(gammaTexture_, 1, GL_R16, 256, 3);
        // Nearest filtering returns table entries as they are, without mixing neighbours or
        // channels.
        TextureParameteri(gammaTexture_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        TextureParameteri(gammaTexture_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        CreateVertexArrays(1, &gammaVao_);
        // The new texture is empty, so the table has to be uploaded even if it was not changed
        // since.
        gammaDirty_ = true;
    }
    // Draws the back buffer onto the window through the table; every binding and state
    // the device keeps is put back afterwards.
    void PresentThroughGamma(int width, int height)
    {
        if (!gammaProgram_)
            MakeGammaPass();
        if (gammaDirty_) {
            // Copies the three channels one after the other, to match the texture's rows.
            uint16_t rows[3 * 256];
            std::memcpy(rows, gamma_.red, sizeof gamma_.red);
            std::memcpy(rows + 256, gamma_.green, sizeof gamma_.green);
            std::memcpy(rows + 512, gamma_.blue, sizeof gamma_.blue);
            PixelStorei(GL_UNPACK_ALIGNMENT, 2);
            TextureSubImage2D(gammaTexture_, 0, 0, 0, 256, 3, GL_RED, GL_UNSIGNED_SHORT, rows);
            gammaDirty_ = false;
        }
        // These values are asked from OpenGL because the pass runs between arbitrary draws; the
        // masks, fill mode and viewport are rebuilt from the device's own copies instead.
        GLint framebuffer = 0, program = 0, vertexArray = 0, blend = 0, depth = 0, cull = 0, stencil = 0;
        GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        GetIntegerv(GL_CURRENT_PROGRAM, &program);
        GetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        GetIntegerv(GL_BLEND, &blend);
        GetIntegerv(GL_DEPTH_TEST, &depth);
        GetIntegerv(GL_CULL_FACE, &cull);
        GetIntegerv(GL_STENCIL_TEST, &stencil);
        BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        Disable(GL_BLEND);
        Disable(GL_DEPTH_TEST);
        Disable(GL_CULL_FACE);
        Disable(GL_STENCIL_TEST);
        // The game's masks and wireframe setting must not affect the picture on the window.
        ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        Viewport(0, 0, width, height);
        BindTextureUnit(gammaPictureUnit_, backBuffer_->Texture());
        BindTextureUnit(gammaRampUnit_, gammaTexture_);
        // With no sampler object on the units, the textures' own filter settings apply, as set in
        // MakeGammaPass for the table.
        BindSampler(gammaPictureUnit_, 0);
        BindSampler(gammaRampUnit_, 0);
        UseProgram(gammaProgram_);
        // The size of at least 1 keeps a window without area from sending a zero.
        ProgramUniform4f(gammaProgram_, gammaSizes_, float(backBuffer_->Desc().Width), float(backBuffer_->Desc().Height),
                         float(std::max(width, 1)), float(std::max(height, 1)));
        BindVertexArray(gammaVao_);
        // One triangle without vertex buffers: the empty array is bound because a core context
        // does not draw without one.
        DrawArrays(GL_TRIANGLES, 0, 3);
        BindVertexArray(GLuint(vertexArray));
        // If a pipeline was in use, the saved program is 0, and the pipeline, still bound, takes
        // effect again.
        UseProgram(GLuint(program));
        BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
        blend ? Enable(GL_BLEND) : Disable(GL_BLEND);
        depth ? Enable(GL_DEPTH_TEST) : Disable(GL_DEPTH_TEST);
        cull ? Enable(GL_CULL_FACE) : Disable(GL_CULL_FACE);
        stencil ? Enable(GL_STENCIL_TEST) : Disable(GL_STENCIL_TEST);
        ApplyMasks();
        const uint32_t fill = renderStates_[D3DRS_FILLMODE];
        PolygonMode(GL_FRONT_AND_BACK, fill == 1 ? GL_POINT : fill == 2 ? GL_LINE : GL_FILL);
        SetViewportInternal(viewport_);
    }

    // Drops the old surfaces and makes the back buffer and, if asked for, a depth buffer of the
    // same size. The targets are released first, as they hold references to the old surfaces.
    void MakeSwapChain(const D3DPRESENT_PARAMETERS& parameters)
    {
        parameters_ = parameters;
        ReleaseTargets();
        SafeRelease(backBuffer_);
        SafeRelease(autoDepth_);
        D3DFORMAT format = parameters.BackBufferFormat;
        // A back buffer has to be a plain colour format, so an unknown, depth or compressed one is
        // replaced by X8R8G8B8.
        if (!FindFormat(format) || FindFormat(format)->depth || FindFormat(format)->compressed)
            format = D3DFMT_X8R8G8B8;
        // The format in use is stored, so GetBackBuffer's surface and the comparison in Reset
        // agree on it.
        parameters_.BackBufferFormat = format;
        backBuffer_ = GlSurface::MakeStandalone({format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                                 D3DMULTISAMPLE_NONE, 0, parameters.BackBufferWidth,
                                                 parameters.BackBufferHeight});
        if (parameters.EnableAutoDepthStencil)
            autoDepth_ = GlSurface::MakeStandalone({parameters.AutoDepthStencilFormat, D3DRTYPE_SURFACE,
                                                    D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0,
                                                    parameters.BackBufferWidth, parameters.BackBufferHeight});
        targets_[0] = Referenced(backBuffer_);
        depth_ = Referenced(autoDepth_);
        targetsDirty_ = true;
        ApplyPresentation();
    }
    void ApplyPresentation()
    {
        // Changes just the mode the window uses in full screen; switching the window itself is not
        // done here. Starting from the current mode keeps the fields that are not set below.
        if (!parameters_.Windowed) {
            SDL_DisplayMode mode{};
            SDL_GetWindowDisplayMode(window_, &mode);
            mode.w = int(parameters_.BackBufferWidth);
            mode.h = int(parameters_.BackBufferHeight);
            mode.refresh_rate = int(parameters_.FullScreen_RefreshRateInHz);
            SDL_SetWindowDisplayMode(window_, &mode);
        }
        // DEFAULT and the other intervals wait for one refresh; only IMMEDIATE turns the waiting
        // off.
        SDL_GL_SetSwapInterval(parameters_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    }
    void ReleaseTargets()
    {
        for (GlSurface*& target : targets_)
            SafeRelease(target);
        SafeRelease(depth_);
    }
    // Goes through the ordinary setters, so the stored values and OpenGL's state cannot drift
    // apart. It must follow the storing of parameters_.
    void ResetStates()
    {
        std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
        const std::pair<D3DRENDERSTATETYPE, uint32_t> defaults[] = {
            {D3DRS_ZENABLE, parameters_.EnableAutoDepthStencil ? 1u : 0u}, {D3DRS_FILLMODE, 3}, {D3DRS_ZWRITEENABLE, 1},
            {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO},
            {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ALPHAREF, 0},
            {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_LIGHTING, 1},
            {D3DRS_COLORWRITEENABLE, 0xF},
        };
        // The setters look at related states that may still be 0 from the fill above; the masks
        // and blend factors are right once the last of their states is set.
        for (const auto& [state, value] : defaults)
            SetRenderState(state, value);
        for (uint32_t s = 0; s < kStages; ++s) {
            for (uint32_t& v : samplerStates_[s])
                v = 0;
            samplerStates_[s][D3DSAMP_ADDRESSU] = samplerStates_[s][D3DSAMP_ADDRESSV] =
                samplerStates_[s][D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
            samplerStates_[s][D3DSAMP_MAGFILTER] = samplerStates_[s][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
            samplerStates_[s][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
            samplerStates_[s][D3DSAMP_MAXANISOTROPY] = 1;
            // Called after the whole row is written, so the sampler is set up once from finished
            // values.
            ApplySampler(s);
            SetTexture(s, nullptr);
        }
        world_ = view_ = projection_ = Identity();
        transformDirty_ = true;
        // Forgetting the format makes draws fail until SetFVF is called, which then lays out the
        // attributes even for the format used before.
        fvf_ = 0;
        SetViewportInternal({0, 0, parameters_.BackBufferWidth, parameters_.BackBufferHeight, 0.0f, 1.0f});
    }
    void SetViewportInternal(const D3DVIEWPORT9& viewport)
    {
        viewport_ = viewport;
        // No turning over is needed, because the clip origin is at the upper left.
        Viewport(GLint(viewport.X), GLint(viewport.Y), GLsizei(viewport.Width), GLsizei(viewport.Height));
        DepthRangef(viewport.MinZ, viewport.MaxZ);
        uniforms_.viewport[0] = float(viewport.X);
        uniforms_.viewport[1] = float(viewport.Y);
        // At least 1, as PrepareShaders divides by these sizes.
        uniforms_.viewport[2] = float(std::max(1u, viewport.Width));
        uniforms_.viewport[3] = float(std::max(1u, viewport.Height));
        ++uniformsVersion_;
    }
    void ApplyMasks()
    {
        // Bits 0 to 3 are red, green, blue and alpha: 0x7 writes the colours and leaves alpha
        // alone.
        const uint32_t c = renderStates_[D3DRS_COLORWRITEENABLE];
        ColorMask(c & 1 ? GL_TRUE : GL_FALSE, c & 2 ? GL_TRUE : GL_FALSE, c & 4 ? GL_TRUE : GL_FALSE,
                  c & 8 ? GL_TRUE : GL_FALSE);
        DepthMask(renderStates_[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    }
    void ApplyCull()
    {
        // Direct3D culls by the winding seen on the screen; the upper-left origin keeps
        // that sense, so clockwise is front for "cull counter-clockwise".
        const uint32_t mode = renderStates_[D3DRS_CULLMODE];
        if (mode == D3DCULL_NONE) {
            Disable(GL_CULL_FACE);
            return;
        }
        Enable(GL_CULL_FACE);
        CullFace(GL_BACK);
        FrontFace(mode == D3DCULL_CCW ? GL_CW : GL_CCW);
    }
    // Rebuilds the sampler object from the stage's stored states. Clamp and mirror have their own
    // modes, and any other address value repeats.
    void ApplySampler(uint32_t s)
    {
        const uint32_t* v = samplerStates_[s];
        auto address = [](uint32_t a) -> GLint {
            return a == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : a == D3DTADDRESS_MIRROR ? GL_MIRRORED_REPEAT : GL_REPEAT;
        };
        SamplerParameteri(samplers_[s], GL_TEXTURE_WRAP_S, address(v[D3DSAMP_ADDRESSU]));
        SamplerParameteri(samplers_[s], GL_TEXTURE_WRAP_T, address(v[D3DSAMP_ADDRESSV]));
        SamplerParameteri(samplers_[s], GL_TEXTURE_WRAP_R, address(v[D3DSAMP_ADDRESSW]));
        const bool magLinear = v[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
        const bool minLinear = v[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        const uint32_t mip = v[D3DSAMP_MIPFILTER];
        // OpenGL folds the minifying and the mip filter into one value: linear with mip NONE is
        // GL_LINEAR, and linear with mip POINT is GL_LINEAR_MIPMAP_NEAREST.
        GLint min = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mip == D3DTEXF_POINT)
            min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mip >= D3DTEXF_LINEAR)
            min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        SamplerParameteri(samplers_[s], GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        SamplerParameteri(samplers_[s], GL_TEXTURE_MIN_FILTER, min);
        const bool anisotropic = v[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || v[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
        // The stored number counts only while a filter asks for anisotropy; otherwise 1 switches
        // it off.
        SamplerParameterf(samplers_[s], GL_TEXTURE_MAX_ANISOTROPY,
                          anisotropic ? float(std::clamp(v[D3DSAMP_MAXANISOTROPY], 1u, caps_.MaxAnisotropy)) : 1.0f);
    }
    // Lays the attributes out one after another in the fixed order of a flexible vertex format.
    // For XYZ, NORMAL, DIFFUSE and one two-float set the offsets are 0, 12, 24 and 28, and the
    // vertex ends at 36, as FvfVertexSize computes.
    void ApplyFvf()
    {
        // Attributes of the former format would otherwise go on reading from the new layout.
        for (GLuint a = 0; a < 16; ++a)
            DisableVertexArrayAttrib(vao_, a);
        GLuint offset = 0;
        // Adds one attribute at the running offset and moves on by its size, so the order of the
        // calls is the memory layout.
        auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean normalised, GLuint bytes) {
            EnableVertexArrayAttrib(vao_, index);
            VertexArrayAttribFormat(vao_, index, size, type, normalised, offset);
            VertexArrayAttribBinding(vao_, index, 0);
            offset += bytes;
        };
        const uint32_t position = fvf_ & D3DFVF_POSITION_MASK;
        // XYZRHW carries a fourth float; for the other formats OpenGL fills in w as 1.
        attribute(kAttributePosition, position == D3DFVF_XYZRHW ? 4 : 3, GL_FLOAT, GL_FALSE, position == D3DFVF_XYZRHW ? 16 : 12);
        if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB4 + 2) {
            // The position codes go up by 2 for each blend value. XYZB4 gives 4; if the last holds
            // indices, 3 weights lie at 12 to 23 and the indices at 24.
            const GLint betas = GLint((position - D3DFVF_XYZB1) / 2 + 1);
            const bool indices = fvf_ & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR);
            const GLint weights = indices ? betas - 1 : betas;
            // XYZB1 with indices has no weight at all, and an attribute of size 0 is not valid.
            if (weights > 0)
                attribute(kAttributeBlendWeight, weights, GL_FLOAT, GL_FALSE, GLuint(4 * weights));
            if (indices) {
                // As floats until a vertex shader that reads integers is drawn with.
                EnableVertexArrayAttrib(vao_, kAttributeBlendIndices);
                VertexArrayAttribBinding(vao_, kAttributeBlendIndices, 0);
                // The -1 matches no real format, so FormatBlendIndices below does set the
                // attribute.
                blendIndices_ = {offset, (fvf_ & D3DFVF_LASTBETA_D3DCOLOR) != 0, -1};
                FormatBlendIndices(false);
                offset += 4;
            } else {
                blendIndices_.format = kNoBlendIndices;
            }
        } else {
            blendIndices_.format = kNoBlendIndices;
        }
        if (fvf_ & D3DFVF_NORMAL)
            attribute(kAttributeNormal, 3, GL_FLOAT, GL_FALSE, 12);
        if (fvf_ & D3DFVF_PSIZE)
            offset += 4;   // the fixed stage draws points at their render-state size
        // A D3DCOLOR lies in memory as blue, green, red, alpha; GL_BGRA puts the channels back in
        // order, and the bytes are scaled to 0..1.
        if (fvf_ & D3DFVF_DIFFUSE)
            attribute(kAttributeDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
        if (fvf_ & D3DFVF_SPECULAR)
            attribute(kAttributeSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
        const uint32_t textures = (fvf_ & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
        for (uint32_t t = 0; t < textures && t < 8; ++t) {
            static const GLint kFloats[4] = {2, 3, 4, 1};
            // The two bits of set t start at bit 16 + 2t; the codes 0, 1, 2 and 3 mean 2, 3, 4 and
            // 1 floats, as in FvfVertexSize.
            const GLint floats = kFloats[(fvf_ >> (16 + 2 * t)) & 3];
            attribute(GLuint(kAttributeTexture0 + t), floats, GL_FLOAT, GL_FALSE, GLuint(4 * floats));
        }
        uniforms_.pretransformed = position == D3DFVF_XYZRHW;
        // Must match the bits VertexDefines reads, as it selects the program compiled for this
        // layout.
        vertexVariant_ = (fvf_ & D3DFVF_DIFFUSE ? 1 : 0) | (textures > 0 ? 2 : 0) | (uniforms_.pretransformed ? 4 : 0);
        ++uniformsVersion_;
    }
    // As Direct3D 9 gives them to a shader that takes floats: UBYTE4 as the numbers 0 to
    // 255, D3DCOLOR as a colour (its bytes in BGRA order, scaled to 0..1); the bytes as
    // they stand to a shader that takes integers.
    void FormatBlendIndices(bool integer)
    {
        if (blendIndices_.format == kNoBlendIndices)
            return;
        const int format = integer ? 2 : blendIndices_.colour ? 1 : 0;
        // Called at each draw with a shader, so an unchanged format returns without a call to
        // OpenGL.
        if (format == blendIndices_.format)
            return;
        blendIndices_.format = format;
        if (integer)
            VertexArrayAttribIFormat(vao_, kAttributeBlendIndices, 4, GL_UNSIGNED_BYTE, blendIndices_.offset);
        else if (blendIndices_.colour)
            VertexArrayAttribFormat(vao_, kAttributeBlendIndices, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, blendIndices_.offset);
        else
            VertexArrayAttribFormat(vao_, kAttributeBlendIndices, 4, GL_UNSIGNED_BYTE, GL_FALSE, blendIndices_.offset);
    }
    void BindTargets()
    {
        // Attaching is put off to the next clear or draw, so several target changes in a row are
        // carried out once.
        if (!targetsDirty_)
            return;
        targetsDirty_ = false;
        GLenum buffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
        for (GLenum i = 0; i < 4; ++i) {
            if (targets_[i]) {
                targets_[i]->Attach(drawFbo_, GL_COLOR_ATTACHMENT0 + i);
                buffers[i] = GL_COLOR_ATTACHMENT0 + i;
            } else {
                // An empty slot has to be detached, or the surface used there before would stay
                // attached.
                NamedFramebufferTexture(drawFbo_, GL_COLOR_ATTACHMENT0 + i, 0, 0);
            }
        }
        NamedFramebufferDrawBuffers(drawFbo_, 4, buffers);
        // Detaches both depth and stencil first: a new surface with depth alone would otherwise
        // leave the former stencil in place.
        NamedFramebufferTexture(drawFbo_, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
        if (depth_)
            depth_->Attach(drawFbo_, depth_->DepthAttachment());
        // The binding lasts until the next change; blits use named framebuffers, and the gamma
        // pass restores it.
        BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
    }
    void PrepareDraw()
    {
        // Applies to draws with and without shaders, so it comes before the branch.
        BindTargets();
        if (PrepareShaders())
            return;
        if (transformDirty_) {
            transformDirty_ = false;
            uniforms_.wvp = Multiply(Multiply(world_, view_), projection_);
            ++uniformsVersion_;
        }
        Stage* stage = &StandIn(vertexVariant_, PixelVariant());
        // Entries of stages_ do not move, so comparing addresses is enough to tell whether the
        // program changes.
        if (stage != currentStage_) {
            currentStage_ = stage;
            UseProgram(stage->program);
        }
        if (stage->version != uniformsVersion_) {
            stage->version = uniformsVersion_;
            // Sent without transposing, so the matrix rows become the shader matrix's columns, and
            // matrix * vector in the shader equals Direct3D's vector * matrix.
            UniformMatrix4fv(stage->wvp, 1, GL_FALSE, &uniforms_.wvp.m[0][0]);
            Uniform4f(stage->viewport, uniforms_.viewport[0], uniforms_.viewport[1], uniforms_.viewport[2],
                      uniforms_.viewport[3]);
            Uniform1i(stage->alphaFunc, uniforms_.alphaFunc);
            Uniform1f(stage->alphaRef, uniforms_.alphaRef);
        }
    }

    SDL_Window* window_;
    // Deleted by the destructor; the window is left to its owner.
    SDL_GLContext context_;
    D3DCAPS9 caps_;
    D3DPRESENT_PARAMETERS parameters_{};
    // The device's own references; targets_ and depth_ hold separate ones, even to the same
    // surfaces.
    GlSurface* backBuffer_ = nullptr;
    GlSurface* autoDepth_ = nullptr;
    GlSurface* targets_[4] = {};
    GlSurface* depth_ = nullptr;
    bool targetsDirty_ = true;
    bool inScene_ = false;
    // drawFbo_ carries the targets, while readFbo_ and writeFbo_ are the ends of blits and change
    // from use to use.
    GLuint drawFbo_ = 0, readFbo_ = 0, writeFbo_ = 0, vao_ = 0, ring_ = 0;
    struct Uniforms {
        D3DMATRIX wvp = Identity();
        GLint pretransformed = 0;
        float viewport[4] = {0, 0, 1, 1};
        GLint useTexture = 0;
        GLint alphaFunc = 8;
        float alphaRef = 0;
    };
    static constexpr int kVertexVariants = 8, kPixelVariants = 4;
    Stage stages_[kVertexVariants * kPixelVariants];   // by vertex variant | pixel variant << 3
    Stage standInVertex_[kVertexVariants];              // the separate halves
    Stage standInPixel_[kPixelVariants];
    // The programs last put into the pipeline, compared at each draw to find changes.
    GLuint boundVertex_ = 0, boundPixel_ = 0;
    int vertexVariant_ = 0;
    Stage* currentStage_ = nullptr;
    Uniforms uniforms_;
    // Goes up with each change to an uploaded value; a change that skips it would not reach
    // programs already in use.
    uint64_t uniformsVersion_ = 1;
    GLuint samplers_[kStages] = {};
    GLuint textures_[kStages] = {};
    // The next free byte of the ring; data before it may still be read by draws under way.
    uint32_t ringOffset_ = 0;
    uint32_t ringStride_ = 0;   // the ring's stride while it is bound to stream 0, else 0
    uint32_t fvf_ = 0;
    static constexpr int kNoBlendIndices = -2;
    struct BlendIndices {
        GLuint offset = 0;
        bool colour = false;
        int format = kNoBlendIndices;   // as last set: 0 numbers, 1 colour, 2 integers
    } blendIndices_;
    // Whether the caller has a buffer on stream 0. It is false after DrawPrimitiveUP, though the
    // ring is still bound in OpenGL.
    bool streamZero_ = false;
    uint32_t indexSize_ = 0;
    D3DVIEWPORT9 viewport_{};
    D3DMATRIX world_ = Identity(), view_ = Identity(), projection_ = Identity();
    bool transformDirty_ = true;
    uint32_t renderStates_[kRenderStates] = {};
    uint32_t samplerStates_[kStages][D3DSAMP_MAXANISOTROPY + 1] = {};
    std::vector<D3DLIGHT9> lights_;
    static constexpr uint32_t kMaxLights = 4096;
    // Kept apart from lights_, so a light can be switched before it is set; the two may differ in
    // length.
    std::vector<bool> lightsOn_;
    int32_t software_ = 0;
    GLuint pipeline_ = 0;
    bool usingPipeline_ = false, shadersDirty_ = true;
    GlVertexShader* vertexShader_ = nullptr;
    GlPixelShader* pixelShader_ = nullptr;
    float vertexConstants_[kConstantRegisters * 4] = {};
    float pixelConstants_[kConstantRegisters * 4] = {};
    bool vertexConstantsDirty_ = true, pixelConstantsDirty_ = true;
    D3DGAMMARAMP gamma_ = IdentityRamp();
    bool gammaDirty_ = true;
    GLuint gammaProgram_ = 0, gammaTexture_ = 0, gammaVao_ = 0, gammaPictureUnit_ = 0, gammaRampUnit_ = 0;
    GLint gammaSizes_ = -1;
};

} // namespace

// The device takes over the context and deletes it when destroyed. The window has to outlive the
// device, whose destructor still makes the context current on it.
IDirect3DDevice9* MakeGlDevice(SDL_Window* window, SDL_GLContext context, const D3DCAPS9& caps,
                               const D3DPRESENT_PARAMETERS& parameters)
{
    return new GlDevice(window, context, caps, parameters);
}

} // namespace pf::gl
