#pragma once
#include "engine/devices/zoCOMInterface.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>

namespace zo {

class GfxDevice;

// Counts the pixels drawn between Begin and End that pass the depth test.
class GfxOcclusionQuery : public COMInterface<pf::IDirect3DQuery9> {
public:
    explicit GfxOcclusionQuery(GfxDevice& device);

    void Begin();
    void End();
    // Waits for the processor of the pictures; 0 when the query fails without an answer
    // or none comes within two seconds (said once a query).
    uint32_t GetPixelCount();

private:
    bool reportedTimeOut_ = false;
};

} // namespace zo
