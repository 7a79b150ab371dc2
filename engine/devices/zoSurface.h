#pragma once
#include "engine/devices/zoCOMInterface.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>

namespace zo {

// A held surface: the screenshots and the render-target reads lock it whole.
class Surface : public COMInterface<pf::IDirect3DSurface9> {
public:
    explicit Surface(pf::IDirect3DSurface9* surface) : COMInterface(surface) {}

    void LockRect(int32_t& pitch, void*& bits);
    void UnlockRect();
    void GetDesc(pf::D3DSURFACE_DESC& desc);
};

// A query of the device; empty when the device does not offer its type.
class GfxQuery : public COMInterface<pf::IDirect3DQuery9> {
public:
    explicit GfxQuery(pf::D3DQUERYTYPE type);
    ~GfxQuery() override;

    // The data of the last finished query without waiting; null while it is not ready
    // (the last data stays in the buffer) or when there is no query.
    const void* GetData();
    // Whether a fetch has allocated the buffer.
    bool HasData() const { return data_ != nullptr; }
    uint32_t GetSize() const { return size_; }
    const void* Data() const { return data_; }   // the last fetched data, or null

private:
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};

} // namespace zo
