#include "game/app/reactions.h"

namespace g {

void InstallTableReactions() {}

} // namespace g
