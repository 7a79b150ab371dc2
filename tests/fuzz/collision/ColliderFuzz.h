#pragma once
#include <string>

namespace zo {
class SffReader;
} // namespace zo

namespace fuzz {

// The collider chunk (1400 or 1401) whose id the reader has just read: loaded, used by
// a few queries, and written again it must read back to the same chunk.
void ReadCollider(zo::SffReader& reader);

// Colliders written by their own writers and damaged copies, as scenes of one node.
void WriteColliderSeeds(const std::string& folder);

} // namespace fuzz
