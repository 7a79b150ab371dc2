/*
 * Implements lockable vertex and index buffers and queries on OpenGL objects. A buffer made with
 * dynamic usage hands out a copy in memory and uploads the locked range on Unlock; another is
 * mapped directly, with access bits chosen from the lock flags. Lock and Unlock must alternate,
 * which one flag enforces. A query goes from begin to end to polling, and occlusion alone needs an
 * OpenGL object.
 */
#include "platform/gfx/pfGlBuffers.h"

#include "platform/gfx/pfGlFunctions.h"

#include <cstring>
#include <type_traits>

namespace pf::gl {

template <class I, class Desc>
GlBuffer<I, Desc>::GlBuffer(uint32_t length, const Desc& desc) : length_(length), desc_(desc)
{
    CreateBuffers(1, &buffer_);
    NamedBufferData(buffer_, GLsizeiptr(length), nullptr, GL_DYNAMIC_DRAW);
    if (desc.Usage & D3DUSAGE_DYNAMIC)
        shadow_.resize(length);
}

template <class I, class Desc>
GlBuffer<I, Desc>::~GlBuffer()
{
    DeleteBuffers(1, &buffer_);
}

template <class I, class Desc>
D3DRESOURCETYPE GlBuffer<I, Desc>::GetType()
{
    return std::is_same_v<I, IDirect3DVertexBuffer9> ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER;
}

template <class I, class Desc>
HResult GlBuffer<I, Desc>::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    // Testing the offset first keeps length_ - offset from wrapping below zero. With 100 bytes and
    // offset 80, size 0 means the remaining 20, and size 30 is refused.
    if (mapped_ || offset > length_)
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = length_ - offset;
    if (size > length_ - offset)
        return D3DERR_INVALIDCALL;
    if (!shadow_.empty()) {
        if (flags & D3DLOCK_DISCARD)
            NamedBufferData(buffer_, GLsizeiptr(length_), nullptr, GL_DYNAMIC_DRAW);
        lockOffset_ = offset;
        // A size of 0 tells Unlock that there is nothing to send.
        lockSize_ = flags & D3DLOCK_READONLY ? 0 : size;
        *data = shadow_.data() + offset;
        mapped_ = true;
        return D3D_OK;
    }
    GLbitfield access = GL_MAP_WRITE_BIT;
    if (flags & D3DLOCK_DISCARD) {
        NamedBufferData(buffer_, GLsizeiptr(length_), nullptr, GL_DYNAMIC_DRAW);
        // The read bit is left out here and for NOOVERWRITE, because OpenGL refuses to combine it
        // with invalidating or unsynchronised mappings.
        access |= GL_MAP_INVALIDATE_RANGE_BIT;
    } else if (flags & D3DLOCK_NOOVERWRITE) {
        access |= GL_MAP_UNSYNCHRONIZED_BIT;
    } else if (flags & D3DLOCK_READONLY) {
        access = GL_MAP_READ_BIT;
    } else {
        // A plain lock may read the old contents as well as write them.
        access |= GL_MAP_READ_BIT;
    }
    *data = MapNamedBufferRange(buffer_, GLintptr(offset), GLsizeiptr(size), access);
    mapped_ = *data != nullptr;
    return mapped_ ? D3D_OK : D3DERR_INVALIDCALL;
}

template <class I, class Desc>
HResult GlBuffer<I, Desc>::Unlock()
{
    if (!mapped_)
        return D3DERR_INVALIDCALL;
    mapped_ = false;
    if (shadow_.empty())
        UnmapNamedBuffer(buffer_);
    else if (lockSize_)
        NamedBufferSubData(buffer_, GLintptr(lockOffset_), GLsizeiptr(lockSize_), shadow_.data() + lockOffset_);
    return D3D_OK;
}

template <class I, class Desc>
HResult GlBuffer<I, Desc>::GetDesc(Desc* desc)
{
    *desc = desc_;
    return D3D_OK;
}

// The header declares both instantiations extern, so they have to be made here or users fail to
// link.
template class GlBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class GlBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

GlQuery::GlQuery(D3DQUERYTYPE type) : type_(type)
{
    if (type_ == D3DQUERYTYPE_OCCLUSION)
        CreateQueries(GL_SAMPLES_PASSED, 1, &query_);
}

GlQuery::~GlQuery()
{
    if (query_)
        DeleteQueries(1, &query_);
}

HResult GlQuery::Issue(uint32_t flags)
{
    if (!query_)
        return D3D_OK;
    if (flags & D3DISSUE_BEGIN) {
        // OpenGL allows one active query per target, so a repeated begin closes the running one
        // first.
        if (running_)
            EndQuery(GL_SAMPLES_PASSED);
        BeginQuery(GL_SAMPLES_PASSED, query_);
        running_ = true;
    } else if ((flags & D3DISSUE_END) && running_) {
        EndQuery(GL_SAMPLES_PASSED);
        running_ = false;
        issued_ = true;
    }
    return D3D_OK;
}

HResult GlQuery::GetData(void* data, uint32_t size, uint32_t flags)
{
    uint32_t value = 0;
    if (query_) {
        if (!issued_)
            return D3DERR_INVALIDCALL;
        GLuint available = 0;
        GetQueryObjectuiv(query_, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) {
            // The flush pushes the waiting commands out, so a caller polling in a loop does not
            // wait for work still queued.
            if (flags & D3DGETDATA_FLUSH)
                Flush();
            return S_FALSE;
        }
        GetQueryObjectuiv(query_, GL_QUERY_RESULT, &value);
    }
    if (data && size >= 4)
        std::memcpy(data, &value, 4);
    return D3D_OK;
}

} // namespace pf::gl
