#pragma once
#include "platform/gfx/pfGfx.h"

#include <cstdint>
#include <vector>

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

// A Direct3D object that lists its display modes by adapter and format: the count and
// the enumeration read the one list, so they never disagree.
class ModeListDirect3D : public Counted<IDirect3D9> {
public:
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override
    {
        return uint32_t(ModesOf(adapter, format).size());
    }
    HResult EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE* mode) override
    {
        const std::vector<D3DDISPLAYMODE> modes = ModesOf(adapter, format);
        if (index >= modes.size())
            return D3DERR_INVALIDCALL;
        *mode = modes[index];
        return D3D_OK;
    }

protected:
    // The adapter's modes of the format in the order enumerated; none for an adapter
    // that does not exist.
    virtual std::vector<D3DDISPLAYMODE> ModesOf(uint32_t adapter, D3DFORMAT format) = 0;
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
