#pragma once
#include "engine/devices/zoCOMInterface.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>

namespace zo {

// One index buffer of the device with its index count (-1 until created). Its buffers
// live in the managed or system-memory pool and survive a device reset.
class IndexBuffer : public COMInterface<pf::IDirect3DIndexBuffer9> {
public:
    // 16- or 32-bit indices; any other format throws.
    IndexBuffer(int32_t count, pf::D3DFORMAT format, uint32_t usage, pf::D3DPOOL pool);
    void Create(int32_t count, pf::D3DFORMAT format, uint32_t usage, pf::D3DPOOL pool);

    int32_t GetCount() const { return count_; }
    int32_t GetIndexSize() const { return indexSize_; }
    // Indices [first, first + n) for writing, or null without a buffer; a failed lock
    // raises the located DirectX error.
    void* Lock(int32_t first, int32_t n);
    void Unlock();

private:
    int32_t count_ = -1;
    int32_t indexSize_ = 2;
};

} // namespace zo
