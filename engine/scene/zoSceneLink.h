#pragma once
// What a node asks of the scene it belongs to: its collision world and its light filters.
#include "engine/scene/zoCollisionWorld.h"
#include "engine/scene/zoScene.h"
