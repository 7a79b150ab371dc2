#pragma once
// A chunk as the one node of a scene file: the scene-file group's seeds wrap their chunks so.
#include "engine/scene/sff/zoSffChunkID.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/SffBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

inline void WriteSceneSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& chunk)
{
    WriteSeed(folder, name, test::SffBuilder().Id(zo::SceneID).Id(zo::NodeID).Raw(chunk).Close().Close().Build());
}

} // namespace fuzz
