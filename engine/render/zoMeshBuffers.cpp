/*
 * Serves each request by advancing the used count of the matching slot, starting a fresh shared
 * buffer when the old one is gone or its remainder is too small. The slots keep no buffer alive,
 * so the caller must hold the returned handle for as long as it uses the range.
 */
#include "engine/render/zoMeshBuffers.h"

namespace zo {

namespace {

pf::D3DPOOL Pool(bool software)
{
    return software ? pf::D3DPOOL_SYSTEMMEM : pf::D3DPOOL_MANAGED;
}

} // namespace

VertexBufferManager::SharedBuffer<IndexBuffer>* VertexBufferManager::GetIndexSlots()
{
    static SharedBuffer<IndexBuffer> slots[2];
    return slots;
}

VertexBufferManager::SharedVertexBufferMap* VertexBufferManager::GetVertexBufferMaps()
{
    static SharedVertexBufferMap maps[2];
    return maps;
}

std::pair<x::H<IndexBuffer>, int32_t> VertexBufferManager::AllocateIndices(bool software, int32_t n)
{
    if (n > kSharedIndices)
        return {new IndexBuffer(n, kIndexFormat, kUsage, Pool(software)), 0};
    SharedBuffer<IndexBuffer>& slot = GetIndexSlots()[software ? 1 : 0];
    // The strong handle keeps the buffer alive until the return; the slot's weak one could not.
    x::H<IndexBuffer> buffer = slot.buffer.Get();
    if (!buffer || buffer->GetCount() - slot.used < n) {
        buffer = new IndexBuffer(kSharedIndices, kIndexFormat, kUsage, Pool(software));
        slot.buffer = buffer;
        slot.used = 0;
    }
    const int32_t start = slot.used;
    slot.used += n;
    return {buffer, start};
}

std::pair<x::H<VertexBuffer>, int32_t> VertexBufferManager::AllocateVertices(bool software, uint32_t fvf,
                                                                             int32_t stride, int32_t n)
{
    if (n > kSharedVertices)
        return {new VertexBuffer(n, stride, fvf, kUsage, Pool(software)), 0};
    // The format alone is the key, so equal formats must come with equal strides.
    SharedBuffer<VertexBuffer>& slot = GetVertexBufferMaps()[software ? 1 : 0].buffers[fvf];
    x::H<VertexBuffer> buffer = slot.buffer.Get();
    // With 49000 of 50000 vertices used, a request for 2000 opens a new buffer at 0; the old tail
    // of 1000 is not handed out again.
    if (!buffer || buffer->GetCapacity() - slot.used < n) {
        buffer = new VertexBuffer(kSharedVertices, stride, fvf, kUsage, Pool(software));
        slot.buffer = buffer;
        slot.used = 0;
    }
    const int32_t start = slot.used;
    slot.used += n;
    return {buffer, start};
}

} // namespace zo
