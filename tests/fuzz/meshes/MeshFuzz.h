#pragma once

namespace zo {
class SffReader;
} // namespace zo

namespace fuzz {

// A mesh node (201) or bone node (202) at the top of a file, read by its own reader; its
// meshes are read from the file when asked for, and written again it must read back to
// the same bytes.
void ReadMeshNode(zo::SffReader& reader);
void ReadBoneNode(zo::SffReader& reader);

} // namespace fuzz
