#pragma once
// The chunk tree of saved bytes, walked apart from the engine's readers: a test sees
// which chunks a writer wrote and in what order, which a reader that takes every order
// cannot show.
#include "base/xMemoryStream.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/sff/zoSffReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scenetest {

namespace outline {

// Steps over the payload of the chunk just opened; false for a chunk it cannot walk.
inline bool SkipPayload(x::mStream& in, uint16_t id)
{
    auto skip = [&](uint32_t bytes) {
        if (in.Remaining() < bytes)
            return false;
        in.position += bytes;
        return true;
    };
    std::u16string text;
    int32_t count = 0;
    switch (id) {
    case zo::BoneNodeID:
    case zo::SkinID:
        return skip(4);   // the index; the size of the bone table
    case zo::SceneID:
    case zo::NodeID:
    case zo::LightID:
    case zo::LightCID:
        return true;
    case zo::LightParamsID:
        return skip(105);   // the record and the active byte
    case zo::MatrixDID:
        return skip(64);
    case zo::NameID:
    case zo::PropertiesID:
        in >> text;
        return true;
    case zo::AttributesID:
        in >> count;
        for (int32_t i = 0; i < 2 * count && in.Remaining() > 0; ++i)
            in >> text;
        return count >= 0;
    default:
        return false;
    }
}

// Appends one chunk from its id on; false when the walk cannot go on.
inline bool Chunk(x::mStream& in, uint16_t id, std::string& out)
{
    out += std::to_string(id);
    if (id == zo::ReferenceID) {   // the position, nothing nested, no close id
        if (in.Remaining() < 4) {
            out += "?";
            return false;
        }
        in.position += 4;
        return true;
    }
    if (!SkipPayload(in, id)) {
        out += "?";
        return false;
    }
    std::string nested;
    bool closed = false;
    while (in.Remaining() >= 2) {
        uint16_t next = 0;
        in >> next;
        if (next == zo::CloseID) {
            closed = true;
            break;
        }
        if (!nested.empty())
            nested += " ";
        if (!Chunk(in, next, nested))
            break;
    }
    if (!closed)
        nested += "?";
    if (!nested.empty())
        out += "(" + nested + ")";
    return closed;
}

} // namespace outline

// The chunk ids of a scene file in order, the chunks inside one in brackets after its
// id, a reference as 20: "202(404 54 202(20 54))". Where the walk cannot go on (a chunk
// it does not know, bytes that run out) the outline ends with "?".
inline std::string ChunkOutline(const std::vector<uint8_t>& bytes)
{
    x::H<x::mStream> stream(new x::mStream(bytes.data(), static_cast<uint32_t>(bytes.size()), false));
    zo::SffReader header(stream.GetPtr(), u"outline.sff");
    std::string out;
    while (stream->Remaining() >= 2) {
        uint16_t id = 0;
        *stream >> id;
        if (!out.empty())
            out += " ";
        if (!outline::Chunk(*stream, id, out))
            break;
    }
    return out;
}

} // namespace scenetest
