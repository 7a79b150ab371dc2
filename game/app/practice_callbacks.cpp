/*
 * Asks the running program to quit; without one, nothing happens.
 */
#include "game/app/practice_callbacks.h"

#include "engine/frame/zoProgram.h"

namespace g {

void ConfirmPracticeExit()
{
    if (zo::Program* program = zo::GetProgram())
        program->Quit();
}

} // namespace g
