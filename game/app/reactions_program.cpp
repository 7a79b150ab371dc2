#include "game/app/reactions.h"

namespace g {

void InstallProgramReactions() {}

} // namespace g
