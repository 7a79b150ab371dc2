#pragma once
#include "engine/devices/zoLightInfo.h"

#include <cstdint>

namespace zo {

// The lights that act on what is drawn next, as the scene's light filters hand them to
// the device state: all of them by index, and those of one type (0 to 3) by index.
class LightArray {
public:
    virtual int32_t GetLightCount() const = 0;
    virtual const LightInfo& GetLight(int32_t index) const = 0;
    // An array without lists of its own finds them among all lights, in their order.
    virtual int32_t GetCountOfType(int32_t type) const;
    virtual const LightInfo& GetLightOfType(int32_t type, int32_t index) const;

protected:
    ~LightArray() = default;
};

// No lights: every request gets one all-zero light.
class EmptyLightArray : public LightArray {
public:
    int32_t GetLightCount() const override { return 0; }
    const LightInfo& GetLight(int32_t) const override { return none_; }
    int32_t GetCountOfType(int32_t) const override { return 0; }
    const LightInfo& GetLightOfType(int32_t, int32_t) const override { return none_; }

private:
    LightInfo none_;
};

} // namespace zo
