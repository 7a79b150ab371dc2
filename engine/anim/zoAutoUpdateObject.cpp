/*
 * Compares an object's stored frame number with the clock's, so repeated reads within a frame
 * update it once; UpdateIfNeeded does nothing while the clock is stopped.
 */
#include "engine/anim/zoAutoUpdateObject.h"

#include "engine/anim/zoFrameClock.h"

namespace zo {

void AutoUpdateObjectConst::Update()
{
    if (FrameClock::IsRunning())
        frameNumber_ = FrameClock::GetFrameNumber();
}

bool AutoUpdateObjectConst::NeedsUpdate() const
{
    return FrameClock::IsRunning() && frameNumber_ != FrameClock::GetFrameNumber();
}

void AutoUpdateObjectConst::UpdateIfNeeded()
{
    if (NeedsUpdate())
        Update();
}

} // namespace zo
