#pragma once
#include <cstdint>

namespace zo {

// An object that brings itself up to date at most once a frame, when it is read: it
// remembers the frame counter of its last update.
class AutoUpdateObjectConst {
public:
    AutoUpdateObjectConst() = default;
    AutoUpdateObjectConst(const AutoUpdateObjectConst&) {}   // a copy has not been updated yet
    AutoUpdateObjectConst& operator=(const AutoUpdateObjectConst&) { return *this; }
    virtual ~AutoUpdateObjectConst() = default;

    // Stores the program's frame counter; overrides run this first.
    virtual void Update();
    // False while no program runs.
    virtual bool NeedsUpdate() const;
    virtual void UpdateIfNeeded();

    int32_t GetFrameNumber() const { return frameNumber_; }

private:
    int32_t frameNumber_ = 0;
};

} // namespace zo
