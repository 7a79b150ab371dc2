/*
 * Runs the installers in a fixed order: program, chat, then table.
 */
#include "game/app/reactions.h"

namespace g {

void InstallReactions()
{
    InstallProgramReactions();
    InstallChatReactions();
    InstallTableReactions();
}

} // namespace g
