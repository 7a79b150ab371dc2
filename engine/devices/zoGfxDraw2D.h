#pragma once
#include "engine/devices/zoCOMInterface.h"
#include "platform/gfx/pfDirectDraw.h"

namespace zo {

// The DirectDraw object, kept only for its two capability records: the memory report
// reads the driver's total and free video memory from the first.
class GfxDraw2D : public COMInterface<pf::ddraw::IDirectDraw7> {
public:
    // Complete or raised: a missing library, entry, object or record is an exception.
    GfxDraw2D();
    ~GfxDraw2D() override;

    pf::ddraw::DDCAPS driverCaps;
    pf::ddraw::DDCAPS emulationCaps;

private:
    pf::ddraw::Library library_;
    pf::ddraw::CreateFunc create_ = nullptr;
};

} // namespace zo
