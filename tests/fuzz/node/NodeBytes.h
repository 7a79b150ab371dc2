#pragma once
// A node tree as the scene writer writes it, for the node harnesses and their seeds.
#include "base/xMemoryStream.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

inline std::vector<uint8_t> NodeBytes(zo::Node& node, const std::u16string& fileName)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        zo::SffWriter writer(stream.GetPtr(), fileName);
        node.Save(writer);
    }
    return std::vector<uint8_t>(stream->buffer, stream->buffer + stream->size);
}

// Whether a node of the tree it walks holds props.
struct AnyProps : x::Enumerator<zo::Node> {
    bool found = false;
    void Visit(zo::Node* node) override { found = found || !node->props.empty(); }
};

} // namespace fuzz
