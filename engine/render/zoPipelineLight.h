#pragma once
#include "base/xBox.h"
#include "engine/devices/zoLightInfo.h"

#include <cstdint>

namespace zo {

// What the pipeline and the light filters know of a scene light: its record (null when
// it has none), whether it is on, the light group it belongs to and the box it reaches.
class PipelineLight {
public:
    virtual const LightInfo* GetLightRecord() const = 0;
    virtual bool IsLightActive() const = 0;
    virtual uint32_t GetLightGroup() const = 0;
    virtual x::Box_<float> GetLightBounds() = 0;

protected:
    ~PipelineLight() = default;
};

} // namespace zo
