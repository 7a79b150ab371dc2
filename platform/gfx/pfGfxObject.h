#pragma once
#include "platform/gfx/pfGfx.h"

#include <cstdint>

namespace pf {

// A surface that lives inside a texture: its references are the texture's.
template <class I>
class Contained : public I {
public:
    explicit Contained(IUnknown* container) : container_(container) {}
    uint32_t AddRef() override { return container_->AddRef(); }
    uint32_t Release() override { return container_->Release(); }

protected:
    IUnknown* container_;
};

// Bytes per pixel of the formats the backends keep in memory; 4 for the rest.
uint32_t BytesPerPixel(D3DFORMAT format);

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
