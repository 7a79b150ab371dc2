#include "game/table/game_callbacks.h"

namespace g {

GameCallbackTable GameCallbacks;

} // namespace g
