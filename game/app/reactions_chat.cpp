#include "game/app/reactions.h"

namespace g {

void InstallChatReactions() {}

} // namespace g
