/*
 * Keeps frame snapshots as a stack: Undo copies the newest out, removes it, and only then restores
 * it.
 */
#include "game/table/snooker_undo_list.h"

namespace g {

void SnookerUndoList::Push(FrameStateHost& referee)
{
    states_.emplace_back();
    states_.back().Capture(referee);
}

void SnookerUndoList::Undo(FrameStateHost& referee)
{
    if (states_.empty())
        return;
    const SnookerFrameState newest = states_.back();
    states_.pop_back();
    newest.Restore(referee);
}

} // namespace g
