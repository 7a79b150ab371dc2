/*
 * Forwards surface calls to the held Direct3D interface, and wraps a device query that is polled
 * for its result. A query that could not be created stays without an interface, and fetching from
 * it gives null.
 */
#include "engine/devices/zoSurface.h"

#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoGfxDevice.h"

namespace zo {

void Surface::LockRect(int32_t& pitch, void*& bits)
{
    pf::D3DLOCKED_RECT locked{};
    ZO_GFX_VERIFY(GetInterface()->LockRect(&locked, nullptr, pf::D3DLOCK_NOSYSLOCK));
    pitch = locked.Pitch;
    bits = locked.pBits;
}

void Surface::UnlockRect()
{
    ZO_GFX_VERIFY(GetInterface()->UnlockRect());
}

void Surface::GetDesc(pf::D3DSURFACE_DESC& desc)
{
    ZO_GFX_VERIFY(GetInterface()->GetDesc(&desc));
}

GfxQuery::GfxQuery(pf::D3DQUERYTYPE type)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->GetInterface())
        return;
    pf::IDirect3DQuery9* query = nullptr;
    if (pf::SUCCEEDED(StoreDX(device->GetInterface()->CreateQuery(type, &query))))
        Adopt(query);
}

GfxQuery::~GfxQuery()
{
    delete[] data_;
}

const void* GfxQuery::GetData()
{
    pf::IDirect3DQuery9* query = GetInterface();
    if (!query)
        return nullptr;
    if (!data_) {
        size_ = query->GetDataSize();
        if (size_ == 0)
            return nullptr;
        // Allocated once, zero-filled, and reused by later fetches until the destructor frees it.
        data_ = new uint8_t[size_]();
    }
    // No flush flag is passed, so a pending query answers S_FALSE at once, which counts as null
    // here.
    return StoreDX(query->GetData(data_, size_, 0)) == pf::S_OK ? data_ : nullptr;
}

} // namespace zo
