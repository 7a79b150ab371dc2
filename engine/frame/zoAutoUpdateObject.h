#pragma once
#include <cstdint>

namespace zo {

// An object that brings itself up to date at most once a frame, when it is read: it
// remembers the program's frame count at its last update.
class AutoUpdateObjectConst {
public:
    AutoUpdateObjectConst() = default;
    AutoUpdateObjectConst(const AutoUpdateObjectConst&) {}   // a copy has not been updated yet
    AutoUpdateObjectConst& operator=(const AutoUpdateObjectConst&) { return *this; }
    virtual ~AutoUpdateObjectConst() = default;

    // Stores the program's frame count; overrides do their work, then run this.
    virtual void Update();
    // False while there is no program object.
    virtual bool NeedsUpdate() const;
    virtual void UpdateIfNeeded();

    uint32_t GetFrameNumber() const { return frameNumber_; }

private:
    uint32_t frameNumber_ = 0;
};

} // namespace zo
