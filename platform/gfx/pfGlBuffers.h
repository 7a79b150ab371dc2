#pragma once
#include "platform/gfx/pfGfx.h"
#include "platform/gfx/pfGfxObject.h"

#include <GL/glcorearb.h>

#include <cstdint>
#include <vector>

// The OpenGL backend's vertex and index buffers and its queries.
namespace pf::gl {

// Vertex and index buffers. DISCARD gives the buffer new storage, so the draws still
// reading the old contents are never waited for; NOOVERWRITE maps without waiting.
// A dynamic buffer is locked many times a frame: it keeps its bytes in memory and sends
// the locked range on unlock, as a mapping costs the driver far more than a copy.
template <class I, class Desc>
class GlBuffer : public Counted<I> {
public:
    GlBuffer(uint32_t length, const Desc& desc);
    ~GlBuffer() override;
    D3DRESOURCETYPE GetType() override;
    HResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
    HResult Unlock() override;
    HResult GetDesc(Desc* desc) override;
    GLuint Name() const { return buffer_; }
    const Desc& Description() const { return desc_; }

private:
    GLuint buffer_ = 0;
    uint32_t length_;
    Desc desc_;
    bool mapped_ = false;
    std::vector<uint8_t> shadow_;   // a dynamic buffer's bytes
    uint32_t lockOffset_ = 0, lockSize_ = 0;
};

using GlVertexBuffer = GlBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using GlIndexBuffer = GlBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;
extern template class GlBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
extern template class GlBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

// Occlusion queries count the samples passed; an event query is answered at once.
class GlQuery : public Counted<IDirect3DQuery9> {
public:
    explicit GlQuery(D3DQUERYTYPE type);
    ~GlQuery() override;
    D3DQUERYTYPE GetType() override { return type_; }
    uint32_t GetDataSize() override { return 4; }
    HResult Issue(uint32_t flags) override;
    HResult GetData(void* data, uint32_t size, uint32_t flags) override;

private:
    D3DQUERYTYPE type_;
    GLuint query_ = 0;
    bool running_ = false;
    bool issued_ = false;
};

} // namespace pf::gl
