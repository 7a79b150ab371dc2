#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoVertexBuffer.h"
#include "engine/render/zoIndexBuffer.h"

#include <cstdint>
#include <map>
#include <utility>

namespace zo {

// The buffers meshes share: per pool (managed, or system memory for software vertex
// processing) one index buffer of a million indices and one vertex buffer of 50000
// vertices per format. The pools hold them weakly: a buffer goes with its last mesh.
// Space handed out is never given back.
class VertexBufferManager {
public:
    static constexpr int32_t kSharedVertices = 50000;
    static constexpr int32_t kSharedIndices = 1000000;
    static constexpr pf::D3DFORMAT kIndexFormat = pf::D3DFMT_INDEX16;
    static constexpr uint32_t kUsage = pf::D3DUSAGE_WRITEONLY;

    template <class B>
    struct SharedBuffer {
        x::WH<B> buffer;
        int32_t used = 0;
    };
    class SharedVertexBufferMap : public x::RefCount {
    public:
        std::map<uint32_t, SharedBuffer<VertexBuffer>> buffers;
    };

    // Indexed by the software-vertex-processing flag.
    static SharedBuffer<IndexBuffer>* GetIndexSlots();
    static SharedVertexBufferMap* GetVertexBufferMaps();

    // (buffer, first item): a range of the pool's shared buffer, or a dedicated buffer
    // for more than a shared one holds.
    static std::pair<x::H<IndexBuffer>, int32_t> AllocateIndices(bool softwareVertexProcessing, int32_t n);
    static std::pair<x::H<VertexBuffer>, int32_t> AllocateVertices(bool softwareVertexProcessing, uint32_t fvf,
                                                                   int32_t stride, int32_t n);
};

} // namespace zo
