#pragma once
#include "engine/devices/zoLightInfo.h"

#include <cstdint>

namespace zo {

// The lights that act on what is drawn next, as the scene's light filters hand them to
// the device state.
class LightArray {
public:
    virtual int32_t GetLightCount() const = 0;
    virtual const LightInfo& GetLight(int32_t index) const = 0;

protected:
    ~LightArray() = default;
};

// No lights: every request gets one all-zero light.
class EmptyLightArray : public LightArray {
public:
    int32_t GetLightCount() const override { return 0; }
    const LightInfo& GetLight(int32_t) const override { return none_; }

private:
    LightInfo none_;
};

} // namespace zo
