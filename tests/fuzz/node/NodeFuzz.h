#pragma once

namespace zo {
class SffReader;
} // namespace zo

namespace fuzz {

// A node chunk at the top of a file, read by the node's own reader with the data folder
// as the one, empty, pack; without props, written again it must read back to the same
// bytes.
void ReadNode(zo::SffReader& reader);

} // namespace fuzz
