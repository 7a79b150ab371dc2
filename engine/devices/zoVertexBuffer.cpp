/*
 * Creates and locks device vertex buffers and streams per-frame batches through a dynamic one. A
 * batch goes through Lock, writing, Unlock and Draw in that order: Lock chooses the place, Unlock
 * moves the write position past the batch and answers its first vertex, and Draw starts there.
 * Positions count vertices; VertexBuffer::Lock turns them into bytes with the stride.
 */
#include "engine/devices/zoVertexBuffer.h"

#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoDXException.h"

namespace zo {

namespace {

constexpr const char* kVertexBufferSource = "zoVertexBuffer.cpp";

} // namespace

VertexBuffer::VertexBuffer(int32_t capacity, int32_t stride, uint32_t fvf, uint32_t usage, pf::D3DPOOL pool)
{
    GfxDevice* device = GetGfxDevice();
    ZO_GFX_ASSERT(device && device->GetInterface() && capacity >= 0 && stride > 0);
    pf::IDirect3DVertexBuffer9* made = nullptr;
    VerifyDX(device->GetInterface()->CreateVertexBuffer(uint32_t(capacity) * uint32_t(stride), usage, fvf, pool,
                                                        &made, nullptr),
             kVertexBufferSource, __LINE__);
    if (!made)
        VerifyDX(pf::D3DERR_INVALIDCALL, kVertexBufferSource, __LINE__);
    Adopt(made);
    capacity_ = capacity;
    stride_ = stride;
}

void* VertexBuffer::Lock(int32_t first, int32_t count, uint32_t flags)
{
    // The room is compared by subtraction because first + count could overflow.
    if (!object_ || first < 0 || count < 0 || first > capacity_ || count > capacity_ - first)
        return nullptr;
    void* data = nullptr;
    VerifyDX(object_->Lock(uint32_t(first * stride_), uint32_t(count * stride_), &data, flags), kVertexBufferSource,
             __LINE__);
    if (!data)
        VerifyDX(pf::D3DERR_INVALIDCALL, kVertexBufferSource, __LINE__);
    return data;
}

void VertexBuffer::Unlock()
{
    if (object_)
        StoreDX(object_->Unlock());
}

// Direct3D does not allow dynamic buffers in the managed pool, so this one must be released before
// a device reset.
DynamicBufferBase<VertexBuffer>::DynamicBufferBase(int32_t capacity, int32_t stride, uint32_t fvf, uint32_t usage)
    : buffer_(capacity, stride, fvf, usage | pf::D3DUSAGE_DYNAMIC | pf::D3DUSAGE_WRITEONLY, pf::D3DPOOL_DEFAULT)
{
}

void* DynamicBufferBase<VertexBuffer>::Lock(int32_t n)
{
    const int32_t capacity = buffer_.GetCapacity();
    if (n < 0 || n > capacity || !buffer_.GetInterface())
        return nullptr;
    uint32_t flags = pf::D3DLOCK_NOOVERWRITE;
    // With capacity 100 and position 80, 20 vertices still fit, while 21 start again at 0.
    // Discarding then gives fresh memory, so the GPU can finish reading the old batches; the
    // no-overwrite flag promises that appending leaves them alone.
    if (capacity - n < writePosition_) {
        writePosition_ = 0;
        flags = pf::D3DLOCK_DISCARD;
    }
    void* data = buffer_.Lock(writePosition_, n, flags);
    lastBatch_ = n;
    return data;
}

int32_t DynamicBufferBase<VertexBuffer>::Unlock()
{
    buffer_.Unlock();
    const int32_t first = writePosition_;
    writePosition_ += lastBatch_;
    lastBatch_ = 0;   // a second Unlock must not skip room that nothing was written to
    return first;
}

void DynamicBufferBase<VertexBuffer>::Draw(uint32_t fvf, pf::D3DPRIMITIVETYPE type, int32_t first,
                                           uint32_t primitiveCount)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !buffer_.GetInterface() || primitiveCount == 0)
        return;
    device->SetVertexBuffer(0, &buffer_, uint32_t(buffer_.GetStride()));
    device->SetFVF(fvf);
    StoreDX(device->GetInterface()->DrawPrimitive(type, uint32_t(first), primitiveCount));
    device->CountDraw(primitiveCount);
}

} // namespace zo
