/*
 * Creates a Direct3D 9 index buffer and hands out ranges of it for writing. Callers count in
 * indices; the element size fixed by Create converts these to the bytes Direct3D expects. A range
 * from Lock has to be followed by Unlock before the buffer is drawn from.
 */
#include "engine/render/zoIndexBuffer.h"

#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoDXException.h"

namespace zo {

namespace {

constexpr const char* kIndexBufferSource = "zoIndexBuffer.cpp";

} // namespace

IndexBuffer::IndexBuffer(int32_t count, pf::D3DFORMAT format, uint32_t usage, pf::D3DPOOL pool)
{
    Create(count, format, usage, pool);
}

void IndexBuffer::Create(int32_t count, pf::D3DFORMAT format, uint32_t usage, pf::D3DPOOL pool)
{
    if (format == pf::D3DFMT_INDEX16)
        indexSize_ = 2;
    else if (format == pf::D3DFMT_INDEX32)
        indexSize_ = 4;
    else
        throw x::Exception(u"IndexBuffer::IndexBuffer() - invalid format");
    GfxDevice* device = GetGfxDevice();
    // A negative count would turn into a huge byte size in the unsigned cast below.
    ZO_GFX_ASSERT(device && device->GetInterface() && count >= 0);
    pf::IDirect3DIndexBuffer9* made = nullptr;
    const pf::HResult hr = device->GetInterface()->CreateIndexBuffer(uint32_t(count) * uint32_t(indexSize_), usage,
                                                                     format, pool, &made, nullptr);
    count_ = count;
    VerifyDX(hr, kIndexBufferSource, __LINE__);
    // Covers a call that reports success but delivers no buffer, so that Adopt never receives
    // null.
    if (!made)
        VerifyDX(pf::D3DERR_INVALIDCALL, kIndexBufferSource, __LINE__);
    Adopt(made);
}

void* IndexBuffer::Lock(int32_t first, int32_t n)
{
    // Written as a subtraction because first + n could overflow. With 6 indices, first 4 and n 3
    // fail since 3 > 2, while n 2 passes and, at 2 bytes an index, locks 4 bytes from offset 8.
    if (!object_ || first < 0 || n < 0 || first > count_ || n > count_ - first)
        return nullptr;
    void* data = nullptr;
    VerifyDX(object_->Lock(uint32_t(first * indexSize_), uint32_t(n * indexSize_), &data, 0), kIndexBufferSource, __LINE__);
    if (!data)
        VerifyDX(pf::D3DERR_INVALIDCALL, kIndexBufferSource, __LINE__);
    return data;
}

void IndexBuffer::Unlock()
{
    if (object_)
        StoreDX(object_->Unlock());
}

} // namespace zo
