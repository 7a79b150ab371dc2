/*
 * Helpers for the scene tests: scenes go to bytes with Saved and back with Loaded or LoadedNode,
 * all in memory, and small cells and portals are put together by hand. SceneError runs Loaded and
 * turns its exception into text.
 */
#pragma once
#include "NodeFixtures.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/scene/zoCell.h"
#include "engine/scene/zoPortal.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scenetest {

using Bytes = std::vector<uint8_t>;
using nodetest::V3;

inline Bytes Saved(zo::Scene& scene, const std::u16string& name = u"levels\\club.sff")
{
    x::H<x::mStream> stream(new x::mStream);
    zo::SaveSceneFile(&scene, stream.GetPtr(), name);
    return Bytes(stream->buffer, stream->buffer + stream->size);
}

inline x::H<zo::Scene> Loaded(const Bytes& bytes, const std::u16string& name = u"levels\\club.sff")
{
    x::H<x::Stream> stream(new x::mStream(bytes.data(), static_cast<uint32_t>(bytes.size()), false));
    return zo::LoadSceneFile(stream.GetPtr(), name);
}

inline x::H<zo::Node> LoadedNode(const Bytes& bytes, const std::u16string& name = u"shapes\\box.sff")
{
    x::H<x::Stream> stream(new x::mStream(bytes.data(), static_cast<uint32_t>(bytes.size()), false));
    return zo::LoadNodeFile(stream.GetPtr(), name);
}

// The text of the error the bytes end with; empty when they load.
inline std::u16string SceneError(const Bytes& bytes, const std::u16string& name = u"levels\\club.sff")
{
    try {
        Loaded(bytes, name);
    } catch (const x::Exception& e) {
        return e.GetText();
    }
    return {};
}

// The name goes to the inner node, and boxLoaded is set by hand because writing box does not set
// it. The cell is in no scene yet.
inline x::H<zo::Cell> MakeCell(const std::u16string& name, const x::Box_<float>& box)
{
    x::H<zo::Cell> cell(new zo::Cell);
    cell->GetInnerNode()->name = name;
    cell->box = box;
    cell->boxLoaded = true;
    return cell;
}

// Enters the portal in the scene and in each cell that is not null; with a and b the same it is
// listed there twice. The cells are not added to the scene, which the caller does when a save has
// to find them.
inline x::H<zo::Portal> Join(zo::Scene& scene, zo::Cell* a, zo::Cell* b, std::vector<V3> points)
{
    x::H<zo::Portal> portal(new zo::Portal);
    portal->cell1 = a;
    portal->cell2 = b;
    portal->points = std::move(points);
    if (a)
        a->AddPortal(portal.GetPtr());
    if (b)
        b->AddPortal(portal.GetPtr());
    scene.AddPortal(portal.GetPtr());
    return portal;
}

// A square of side 2 facing the camera at the origin, at depth z around (cx, cy).
inline std::vector<V3> Square(float z, float cx = 0, float cy = 0)
{
    // Counter-clockwise with x to the right and y up; Square(5, 2) spans x 1 to 3 and y -1 to 1.
    return {{cx - 1, cy - 1, z}, {cx + 1, cy - 1, z}, {cx + 1, cy + 1, z}, {cx - 1, cy + 1, z}};
}

// Names of the nodes an enumeration visits, in order.
class NameList : public x::Enumerator<zo::Node> {
public:
    void Visit(zo::Node* node) override { names.push_back(node->name); }
    std::vector<std::u16string> names;
};

inline std::vector<std::u16string> ChildNames(const zo::Node* node)
{
    std::vector<std::u16string> names;
    for (const x::H<zo::Node>& child : node->GetChildren())
        names.push_back(child->name);
    return names;
}

} // namespace scenetest
