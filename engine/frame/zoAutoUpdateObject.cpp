/*
 * Skips the virtual Update when the stored frame count already equals the program's; without a
 * program nothing is updated or stored.
 */
#include "engine/frame/zoAutoUpdateObject.h"

#include "engine/frame/zoProgram.h"

namespace zo {

void AutoUpdateObjectConst::Update()
{
    if (Program* program = GetProgram())
        frameNumber_ = program->frameCount;
}

bool AutoUpdateObjectConst::NeedsUpdate() const
{
    const Program* program = GetProgram();
    return program && frameNumber_ != program->frameCount;
}

void AutoUpdateObjectConst::UpdateIfNeeded()
{
    if (NeedsUpdate())
        Update();
}

} // namespace zo
