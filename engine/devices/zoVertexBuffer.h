#pragma once
#include "engine/devices/zoCOMInterface.h"
#include "engine/devices/zoVertexTypes.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>

namespace zo {

// One vertex buffer of the device with its stride and capacity in vertices (-1 until
// created). A failed creation raises the located DirectX error.
class VertexBuffer : public COMInterface<pf::IDirect3DVertexBuffer9> {
public:
    VertexBuffer() = default;
    VertexBuffer(int32_t capacity, int32_t stride, uint32_t fvf, uint32_t usage, pf::D3DPOOL pool);

    int32_t GetCapacity() const { return capacity_; }
    int32_t GetStride() const { return stride_; }
    // Vertices [first, first + count) for writing, or null without a buffer; a failed lock
    // raises the located DirectX error.
    void* Lock(int32_t first, int32_t count, uint32_t flags);
    void Unlock();

private:
    int32_t stride_ = 0;
    int32_t capacity_ = -1;
};

template <class B>
class DynamicBufferBase;

// A per-frame vertex stream: batches are appended behind each other without waiting for
// the GPU, and the buffer is discarded only when a batch no longer fits.
template <>
class DynamicBufferBase<VertexBuffer> : public x::RefCount {
public:
    DynamicBufferBase(int32_t capacity, int32_t stride, uint32_t fvf, uint32_t usage);

    // Room for n vertices, or null when n is more than the buffer holds.
    void* Lock(int32_t n);
    // The first vertex index of the batch just written.
    int32_t Unlock();

    VertexBuffer& GetVertexBuffer() { return buffer_; }
    int32_t GetWritePosition() const { return writePosition_; }
    // Draws primitives of the batch that starts at `first` (Unlock's answer) from stream 0
    // in the format, and counts them in the device's frame statistics.
    void Draw(uint32_t fvf, pf::D3DPRIMITIVETYPE type, int32_t first, uint32_t primitiveCount);

private:
    VertexBuffer buffer_;
    int32_t writePosition_ = 0;
    int32_t lastBatch_ = 0;
};

// The stream named by its vertex type.
template <class B, class V>
class DynamicBuffer : public DynamicBufferBase<B> {
public:
    static constexpr uint32_t kFVF = V::kFVF;
    DynamicBuffer(int32_t capacity, uint32_t usage = 0) : DynamicBufferBase<B>(capacity, sizeof(V), V::kFVF, usage) {}
    V* Lock(int32_t n) { return static_cast<V*>(DynamicBufferBase<B>::Lock(n)); }
    void Draw(pf::D3DPRIMITIVETYPE type, int32_t first, uint32_t primitiveCount)
    {
        DynamicBufferBase<B>::Draw(V::kFVF, type, first, primitiveCount);
    }
};

} // namespace zo
