/*
 * Links two cells through a polygon, for loading, saving and the visibility flood. Loading reads
 * the points and the cell references, then enters the portal in the lists of its cells. Traverse
 * carries a narrowed frustum from one cell to the other, while the visible area records the
 * portals passed and decides whether to go on.
 */
#include "engine/scene/zoPortal.h"

#include "base/xException.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCell.h"
#include "engine/scene/zoFrustum.h"
#include "engine/scene/zoVisibleArea.h"

#include <algorithm>

namespace zo {

void Portal::LoadChunks(SffReader& reader)
{
    const uint32_t count = reader.ReadCount(12);
    points.clear();
    points.reserve(count);
    x::Stream& in = reader.GetStream();
    for (uint32_t i = 0; i < count; ++i) {
        x::Vector3_<float> p;
        in >> p.x >> p.y >> p.z;
        points.push_back(p);
    }
    // Each point read goes to the head of the list.
    std::reverse(points.begin(), points.end());
    for (;;) {
        reader.ReadChunkId();
        if (reader.GetChunkId() != CellID)
            break;
        Cell* cell = dynamic_cast<Cell*>(reader.GetReferencedObject());
        if (!cell)
            continue;
        // The first cell fills cell1 and a later one cell2; a third would replace the second.
        if (!cell1)
            cell1 = cell;
        else if (cell2.Get() != cell)
            cell2 = cell;
    }
    if (reader.GetChunkId() != CloseID)
        reader.ThrowChunkError(u"Invalid child of Portal");
    // Joined only after the close id is seen, so a chunk that fails earlier leaves no portal in a
    // cell's list.
    if (Cell* first = cell1.Get())
        first->AddPortal(this);
    if (Cell* second = cell2.Get())
        second->AddPortal(this);
}

void Portal::Save(SffWriter& writer)
{
    writer.OpenChunk(PortalID);
    x::Stream& out = writer.GetStream();
    out << static_cast<uint32_t>(points.size());
    for (const x::Vector3_<float>& p : points)
        out << p.x << p.y << p.z;
    // An empty side writes nothing, so a portal left with only cell2 comes back with that cell as
    // cell1.
    if (Cell* first = cell1.Get())
        if (!writer.WriteReference(first))
            throw x::Exception(u"Cell1 Not Found - Invalid Cell::Save() code");
    if (Cell* second = cell2.Get())
        if (!writer.WriteReference(second))
            throw x::Exception(u"Cell2 Not Found - Invalid Cell::Save() code");
    writer.CloseChunk();
}

void Portal::Traverse(Cell* from, Frustum frustum, VisibleArea& area)
{
    Camera* camera = Camera::current.Get();
    if (area.HasPortal(this) || !camera)
        return;
    const x::Matrix4x4 view = camera->GetView();
    // A file order A, B, C is held as C, B, A after loading and becomes A, B, C again here.
    std::vector<x::Vector3_<float>> polygon(points.size());
    // Each point goes to the head: the polygon runs the other way round than the list.
    for (size_t i = 0; i < points.size(); ++i)
        polygon[points.size() - 1 - i] = view * points[i];
    frustum.NarrowToPolygon(polygon);
    if (frustum.GetSidePlanes().empty())
        return;
    // Marked before the other cell is entered, so a path leading back here stops at HasPortal. The
    // frustum is a copy, and narrowing it leaves the caller's as it was.
    area.AddPortal(this);
    Cell* next = nullptr;
    if (from == cell1.Get())
        next = cell2.Get();
    else if (from == cell2.Get())
        next = cell1.Get();
    if (next && area.EnterPortal()) {
        next->CollectVisible(frustum, area);
        area.LeavePortal();
    }
}

void Portal::DescribeClass(x::StdClass& cls) { cls.Register(u"Portal", &x::NewObject<Portal>); }

} // namespace zo
