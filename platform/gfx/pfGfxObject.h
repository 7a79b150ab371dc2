#pragma once
#include "platform/gfx/pfGfx.h"

#include <cstdint>

namespace pf {

// A surface that may live inside a texture: there its references are the texture's,
// else its own.
template <class I>
class Contained : public I {
public:
    explicit Contained(IUnknown* container) : container_(container) {}
    uint32_t AddRef() override { return container_ ? container_->AddRef() : ++count_; }
    uint32_t Release() override
    {
        if (container_)
            return container_->Release();
        const uint32_t left = --count_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    IUnknown* container_;

private:
    uint32_t count_ = 1;
};

// Bytes per pixel of the formats the backends keep in memory; 4 for the rest.
uint32_t BytesPerPixel(D3DFORMAT format);

// The locked layout of a level: bytes from one row to the next (a row of 4 by 4 blocks
// for DXT1-5) and the number of such rows.
uint32_t SurfacePitch(D3DFORMAT format, uint32_t width);
uint32_t SurfaceRows(D3DFORMAT format, uint32_t height);

template <class T>
void SafeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

template <class T>
T* Referenced(T* object)
{
    if (object)
        object->AddRef();
    return object;
}

} // namespace pf
