#pragma once
#include "base/xSmartPtr.h"
#include "game/table/snooker_frame_state.h"

#include <vector>

namespace g {

// The practice frame's snapshots, oldest first, one pushed before each shot of the local
// player; "Undo shot" takes the newest back. No limit: a frame has few shots.
class SnookerUndoList : public x::RefCount {
public:
    void Push(FrameStateHost& referee);
    // Nothing when the list is empty.
    void Undo(FrameStateHost& referee);
    void Clear() { states_.clear(); }
    size_t GetCount() const { return states_.size(); }

private:
    std::vector<SnookerFrameState> states_;
};

} // namespace g
