/*
 * Loads a node, saves it, loads the saved bytes into a second node and saves that, then compares
 * the two outputs byte for byte. An exception from the first load passes to the caller, since the
 * input may be damaged, while one from the node's own output aborts.
 */
#include "tests/fuzz/node/NodeFuzz.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoNode.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/node/NodeBytes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

} // namespace

void ReadNode(zo::SffReader& reader)
{
    // The static initialiser sets up the data pack once, before the first node is loaded, however
    // many inputs follow.
    static const bool pack = (UseDataPack(), true);
    (void)pack;
    x::H<zo::Node> node(new zo::Node);
    node->LoadChunks(reader);
    if (zo::Node::loadingNode) {
        std::fprintf(stderr, "loadingNode left set\n");
        std::abort();
    }
    AnyProps props;
    node->Enumerate(&props);
    if (props.found)
        return;
    // Both saves use the same file name, so the name cannot make the outputs differ.
    const Bytes first = NodeBytes(*node, u"again.sff");
    x::H<x::Stream> stream(new x::mStream(first.data(), static_cast<uint32_t>(first.size()), false));
    x::H<zo::Node> again(new zo::Node);
    try {
        zo::SffReader back(stream.GetPtr(), u"again.sff");
        back.ReadChunkId();
        // With another id the second node stays as constructed, and the comparison below decides.
        if (back.GetChunkId() == zo::NodeID)
            again->LoadChunks(back);
    } catch (const x::Exception& e) {
        std::fprintf(stderr, "a written node does not read back: %s\n", e.what());
        std::abort();
    }
    if (NodeBytes(*again, u"again.sff") != first) {
        std::fprintf(stderr, "a written node reads back otherwise\n");
        std::abort();
    }
}

} // namespace fuzz
