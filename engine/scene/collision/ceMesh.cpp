/*
 * Keeps a triangle collider in two forms, local triangles and world triangles derived through the
 * matrix, with a split tree over the world ones to narrow point searches. UpdateData derives the
 * world data and empties the tree, and BuildTree then sorts the world triangles in place, so a
 * position in that list means nothing until it is taken through the triangle's index. Translate
 * shifts the derived data instead of deriving it again. A static mesh has no such derivation: its
 * triangles, box and tree come from its own chunk and go back to it unchanged in layout.
 */
#include "engine/scene/collision/ceMesh.h"

#include "base/xClone.h"
#include "base/xMathStream.h"
#include "base/xStr.h"
#include "engine/scene/collision/ceQueries.h"
#include "engine/scene/collision/ceSurfaceProps.h"
#include "engine/scene/collision/ceTriangleMap.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "base/xMath.h"

#include <algorithm>
#include <bit>

namespace ce {

namespace {

// Save writes this ahead of the payload; Load starts after it, at the marker or count.
constexpr int32_t kMeshType = 1;
// Three vertices of 12 bytes and a 4-byte index; ReadCount gets it as the size of one stored
// triangle.
constexpr uint32_t kStaticTriangleBytes = 40;

// Packs a bound and an axis into one word by giving up the two lowest mantissa bits. 1.0f is
// 0x3F800000, so with axis 1 it becomes 0x3F800001.
uint32_t WithBound(float bound, uint32_t axisBits)
{
    return (std::bit_cast<uint32_t>(bound) & ~3u) | (axisBits & 3u);
}

// The axes by decreasing extent, as the tree has always ordered them.
void AxisOrder(const float e[3], int order[3])
{
    // Extents 2, 5, 3 give the order 1, 2, 0. Three equal extents fall through to the last case
    // and give 1, 0, 2, so ties are settled the same way on every run.
    const float ex = e[0], ey = e[1], ez = e[2];
    auto set = [order](int a, int b, int c) { order[0] = a, order[1] = b, order[2] = c; };
    if (ey < ex) {
        if (ey > ez)
            set(0, 1, 2);
        else if (ex > ez)
            set(0, 2, 1);
        else
            set(2, 0, 1);
    } else if (ey < ez) {
        set(2, 1, 0);
    } else if (ex < ez) {
        set(1, 2, 0);
    } else {
        set(1, 0, 2);
    }
}

} // namespace

float Mesh::Bound(uint32_t word)
{
    return std::bit_cast<float>(word & ~3u);
}

// Rebuilds the world triangles in local order, each with its index set to its local position, so
// the effect of an earlier tree sort is undone here.
void Mesh::UpdateData()
{
    if (isStatic) {
        // Stored ready-made: the triangles, box and tree are the world data.
        validData = true;
        return;
    }
    // A mesh without local triangles leaves with this unit box and without setting validData, so a
    // query that checks the flag comes back here.
    aabb = {{0, 0, 0}, {1, 1, 1}};
    if (localTriangles.empty())
        return;
    validData = true;
    triangles.resize(localTriangles.size());
    for (size_t i = 0; i < localTriangles.size(); ++i) {
        Triangle& t = triangles[i];
        t.index = static_cast<int32_t>(i);
        for (int k = 0; k < 3; ++k)
            x::Matrix4x4::TransformPoint(t.vertex[k], localTriangles[i].vertex[k], matrix);
        t.UpdateAll();
    }
    // Starting from a real vertex keeps the box tight; a box started at the origin would stretch
    // to it.
    aabb = {triangles[0].vertex[0], triangles[0].vertex[0]};
    for (const Triangle& t : triangles)
        for (const Vector3& p : t.vertex)
            aabb.Include(p);
    // The old tree holds bounds and positions for the previous triangles. It must go, or HasTree
    // would make BuildTree keep it.
    tree.clear();
}

// Sorts the triangles as a side effect, so positions taken before the call no longer name the same
// triangles.
void Mesh::BuildTree()
{
    if (HasTree())
        return;
    if (!validData)
        UpdateData();
    if (triangles.empty())
        return;
    const uint32_t n = static_cast<uint32_t>(triangles.size());
    // Follows the deepest, rightmost path to find the highest word Build will write. The right
    // half is as deep as the left when it holds more than a quarter of p. For 5 triangles the path
    // goes left to 2, right to 5, right to 11, so the tree gets 12 words.
    uint32_t highest = 1;
    for (uint32_t count = n; count > 1;) {
        const uint32_t p = std::bit_ceil(count);
        const uint32_t right = count - p / 2;
        if (right * 4 > p) {
            highest = 2 * highest + 1;
            count = right;
        } else {
            highest = 2 * highest;
            count = p / 2;
        }
    }
    // Word 0 stays unused because the root is 1. A single triangle gives two words, which is the
    // least HasTree accepts.
    tree.assign(highest + 1, 0);
    Build(1, 0, n - 1);
}

// Writes the subtree of word a over the triangles first to last, both included. The left half is
// built by recursion and the right half by going round the loop.
void Mesh::Build(uint32_t a, uint32_t first, uint32_t last)
{
    while (first < last) {
        const uint32_t count = last - first + 1;
        // The left half gets a power of two, at least half of the range: 5 triangles split into 4
        // and 1. BuildTree's size calculation relies on this same split.
        const uint32_t half = std::bit_ceil(count) / 2;
        const auto begin = triangles.begin() + first;
        const auto end = triangles.begin() + last + 1;
        x::Box_<float> box = begin->GetBounds();
        for (auto it = begin; it != end; ++it)
            box.Extend(it->GetBounds());
        const float extent[3] = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
        int order[3];
        AxisOrder(extent, order);
        // The cost below is at most 2, when both halves span the whole range, so the first axis
        // measured beats this start value. Halves that just meet cost 1, and a gap between them
        // costs less.
        float bestCost = 3.0f;
        int bestAxis = order[0];
        // Coincident triangles keep the range's own box as bounds: -1e38 and 1e38 would
        // hide them from every search.
        float bestLeftMax = Component(box.max, bestAxis), bestRightMin = Component(box.min, bestAxis);
        int sortedAxis = -1;
        for (int k : order) {
            // A flat axis would divide the cost by almost nothing. If all three are flat,
            // sortedAxis stays -1 and the range is split in its present order.
            if (!(extent[k] > x::kNearZero))
                continue;
            std::stable_sort(begin, end, TriangleCenterLess{k});
            sortedAxis = k;
            float leftMax = -1e38f, rightMin = 1e38f;
            for (auto it = begin; it != begin + half; ++it)
                for (const Vector3& p : it->vertex)
                    leftMax = std::max(leftMax, Component(p, k));
            for (auto it = begin + half; it != end; ++it)
                for (const Vector3& p : it->vertex)
                    rightMin = std::min(rightMin, Component(p, k));
            const float cost = ((leftMax - Component(box.min, k)) + (Component(box.max, k) - rightMin)) / extent[k];
            // The comparison is strict, so on equal cost the axis with the larger extent, tried
            // earlier, is kept.
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = k;
                bestLeftMax = leftMax;
                bestRightMin = rightMin;
            }
        }
        // The range now lies in the order of the last axis measured, so it has to be sorted again
        // when an earlier one won.
        if (sortedAxis != bestAxis && sortedAxis != -1)
            std::stable_sort(begin, end, TriangleCenterLess{bestAxis});
        // The upper bits already hold the bound the parent wrote for this word, so just the axis
        // bits change.
        tree[a] = (tree[a] & ~3u) | static_cast<uint32_t>(bestAxis);
        // The bound goes in before the recursive call, which keeps it and adds the child's axis.
        // Written afterwards, it would wipe that axis. If the child is a leaf, its word is
        // replaced whole.
        tree[2 * a] = WithBound(bestLeftMax, 0);
        Build(2 * a, first, first + half - 1);
        tree[2 * a + 1] = WithBound(bestRightMin, 0);
        a = 2 * a + 1;
        first += half;
    }
    // Position 5 is stored as 23, and 23 >> 2 gives 5 back. The leaf has no room for a bound, so
    // searches visit it without a bound test.
    tree[a] = first * 4 + 3;
}

// Appends to out. The refresh runs even when the data is valid, so a non-static mesh with local
// triangles returns them in local order and loses its tree.
void Mesh::GetWorldTriangles(std::vector<Triangle>& out)
{
    UpdateData();
    out.insert(out.end(), triangles.begin(), triangles.end());
}

void Mesh::GetLocalTriangles(std::vector<LocalTriangle>& out)
{
    out.insert(out.end(), localTriangles.begin(), localTriangles.end());
}

void Mesh::Translate(const Vector3& v)
{
    if (v.IsNearZero())
        return;
    // The base moves the matrix and the box; triangles and tree must follow here, since validData
    // is left as it was. A shift changes no order along any axis, so the tree can be moved rather
    // than rebuilt.
    Object::Translate(v);
    for (Triangle& t : triangles)
        t.Translate(v);
    if (HasTree())
        TranslateTree(1, v);
}

void Mesh::TranslateTree(uint32_t a, const Vector3& v)
{
    const uint32_t word = tree[a];
    if (IsLeaf(word))
        return;
    // The children's bounds lie along this node's axis, not their own. With axis 1 and a move of
    // (0, 2, 0), a child's bound of 3 becomes 5.
    const float offset = Component(v, static_cast<int>(word & 3));
    for (uint32_t child : {2 * a, 2 * a + 1}) {
        const uint32_t w = tree[child];
        if (IsLeaf(w))
            continue;
        // Passing the old word keeps the child's own axis bits.
        tree[child] = WithBound(Bound(w) + offset, w);
        TranslateTree(child, v);
    }
}

// maxDistance is both the search limit and the result. It and closest change only when a point
// strictly nearer than the limit is found.
bool Mesh::FindClosestPoint(const Vector3& point, float& maxDistance, Vector3& closest)
{
    if (!validData)
        UpdateData();
    const Vector3 r{maxDistance, maxDistance, maxDistance};
    x::Box_<float> query(point - r, point + r);
    if (!x::Intersects(query, aabb))
        return false;
    bool found = false;
    auto visit = [&](const Triangle& t) {
        if (!x::Intersects(t.GetBounds(), query))
            return;
        Vector3 p;
        const float distance = ClosestPointOnTriangle(t, point, p);
        if (distance < maxDistance) {
            maxDistance = distance;
            closest = p;
            const Vector3 d{distance, distance, distance};
            // Shrinking the query with each find lets the bound tests and box tests reject more of
            // what is left.
            query = {point - d, point + d};
            found = true;
        }
    };
    if (!HasTree()) {
        for (const Triangle& t : triangles)
            visit(t);
        return found;
    }
    auto search = [&](auto& self, uint32_t a) -> void {
        const uint32_t word = tree[a];
        if (IsLeaf(word)) {
            visit(triangles[word >> 2]);
            return;
        }
        const int k = static_cast<int>(word & 3);
        const uint32_t left = tree[2 * a];
        // With the point at 10 on this axis and a distance of 3, the query starts at 7, so a left
        // half ending at 6 is skipped. A leaf child carries no bound and is visited directly.
        if (IsLeaf(left) || Bound(left) > Component(query.min, k))
            self(self, 2 * a);
        const uint32_t right = tree[2 * a + 1];
        // Read after the left half was searched, so it profits from a query that may have shrunk
        // there.
        if (IsLeaf(right) || Component(query.max, k) > Bound(right))
            self(self, 2 * a + 1);
    };
    search(search, 1);
    return found;
}

// Takes a world triangle position, which tree building reorders, and reaches the surface through
// the triangle's index. Gives -1 when either step is out of range.
int Mesh::GetSurfaceId(int triangle) const
{
    if (triangle < 0 || static_cast<size_t>(triangle) >= triangles.size())
        return -1;
    const int32_t index = triangles[triangle].index;
    if (index < 0 || static_cast<size_t>(index) >= surfaceIds.size())
        return -1;
    return surfaceIds[index];
}

// Writes surfaceIds directly, so the number here is a local triangle index, not a world position
// as in GetSurfaceId. Gaps are filled with 0: setting triangle 3 on an empty list stores 0, 0, 0
// and the id.
void Mesh::SetSurfaceId(int triangle, int surfaceId)
{
    if (triangle < 0)
        return;
    if (static_cast<size_t>(triangle) >= surfaceIds.size())
        surfaceIds.resize(static_cast<size_t>(triangle) + 1, 0);
    surfaceIds[triangle] = surfaceId;
}

void Mesh::SetSurfaceName(int surfaceId)
{
    surfaceNames[surfaceId] = ce::GetSurfaceName(surfaceId);
}

void Mesh::Save(zo::SffWriter& writer)
{
    x::Stream& s = writer.GetStream();
    if (isStatic) {
        writer.OpenChunk(zo::StaticMeshCollisionID);
        SaveStatic(s);
        writer.CloseChunk();
        return;
    }
    writer.OpenChunk(zo::CollisionID);
    // The marker is negative, so Load can tell this header from a payload that begins with its
    // triangle count. The matrix is not written; Load starts from identity.
    s << kMeshType << kMarker << kVersion << static_cast<int32_t>(localTriangles.size());
    for (const LocalTriangle& t : localTriangles)
        s << t.vertex[0] << t.vertex[1] << t.vertex[2];
    s << static_cast<int32_t>(surfaceIds.size());
    for (int32_t id : surfaceIds)
        s << id;
    s << static_cast<int32_t>(surfaceNames.size());
    for (const auto& [id, name] : surfaceNames)
        s << id << name;
    writer.CloseChunk();
}

void Mesh::Load(zo::SffReader& reader)
{
    x::Stream& s = reader.GetStream();
    isStatic = false;
    reader.ExpectBytes(4);
    int32_t first = 0;
    s >> first;
    // Without a marker the first number is the count itself and no surface data follows the
    // triangles.
    int32_t version = 1;
    uint32_t count = 0;
    if (first == kMarker) {
        reader.ExpectBytes(4);
        s >> version;
        count = reader.ReadCount(sizeof(LocalTriangle));
    } else {
        // Checked before allocating, with a 64-bit product so that a huge count cannot wrap round
        // to a small size.
        if (first < 0 || uint64_t(first) * sizeof(LocalTriangle) > s.Remaining())
            reader.ThrowChunkError(u"Invalid count " + x::IntToStr(first));
        count = static_cast<uint32_t>(first);
    }
    if (version != 0) {
        localTriangles.assign(count, LocalTriangle{});
        triangles.assign(count, Triangle{});
        for (LocalTriangle& t : localTriangles)
            s >> t.vertex[0] >> t.vertex[1] >> t.vertex[2];
    }
    if (version > 1) {
        surfaceIds.assign(reader.ReadCount(4), 0);
        for (int32_t& id : surfaceIds)
            s >> id;
        std::map<int32_t, std::u16string> stored;
        // A name entry takes at least 5 bytes: 4 for the id and one or more for the name.
        const uint32_t names = reader.ReadCount(5);
        for (uint32_t i = 0; i < names; ++i) {
            reader.ExpectBytes(5);
            int32_t id = 0;
            std::u16string name;
            reader.ReadFields([&] { s >> id >> name; });
            stored[id] = name;
        }
        // The file's ids are another program's: go through the names.
        for (int32_t& id : surfaceIds) {
            const auto it = stored.find(id);
            // An id with no stored name is looked up by the empty name.
            id = ce::GetSurfaceId(it == stored.end() ? std::u16string() : it->second);
        }
        surfaceNames.clear();
        // Keyed by this program's ids, so stored names that resolve to the same id share one
        // entry.
        for (const auto& [id, name] : stored)
            surfaceNames[ce::GetSurfaceId(name)] = name;
    }
    matrix = x::Matrix4x4::Identity;
    // The triangles were only sized above; the first query derives them, and that also drops a
    // tree left from earlier contents.
    validData = false;
}

void Mesh::LoadStatic(zo::SffReader& reader)
{
    x::Stream& s = reader.GetStream();
    isStatic = true;
    // The box is six floats, 24 bytes.
    reader.ExpectBytes(24);
    s >> aabb;
    triangles.assign(reader.ReadCount(kStaticTriangleBytes), Triangle{});
    for (Triangle& t : triangles) {
        s >> t.vertex[0] >> t.vertex[1] >> t.vertex[2] >> t.index;
        t.UpdateAll();
    }
    tree.assign(reader.ReadCount(4), 0);
    for (uint32_t& word : tree)
        s >> word;
    // Searches use the words as positions without a range check, so a tree that points outside its
    // arrays has to be refused here.
    if (HasTree() && !CheckTree(1))
        reader.ThrowChunkError(u"Invalid collision tree");
    matrix = x::Matrix4x4::Identity;
    validData = true;
}

// Checks the words reachable from a. The index at least doubles on each level, so the recursion
// ends at the array's size.
bool Mesh::CheckTree(uint32_t a) const
{
    const uint32_t word = tree[a];
    if (IsLeaf(word))
        return (word >> 2) < triangles.size();
    if ((word & 3) == 3)
        return false;
    // Computed in 64 bits so the right child's index cannot wrap. If that one fits, the left one
    // does too.
    if (uint64_t(a) * 2 + 1 >= tree.size())
        return false;
    return CheckTree(2 * a) && CheckTree(2 * a + 1);
}

// The order of fields must match LoadStatic. Triangles go out in their present order, because the
// leaves refer to them by position.
void Mesh::SaveStatic(x::Stream& s) const
{
    s << aabb << static_cast<int32_t>(triangles.size());
    for (const Triangle& t : triangles)
        s << t.vertex[0] << t.vertex[1] << t.vertex[2] << t.index;
    s << static_cast<int32_t>(tree.size());
    for (uint32_t word : tree)
        s << word;
}

void Mesh::BuildTriangleMap() const
{
    FillTriangleMap(localTriangles.data(), localTriangles.size());
}

void Mesh::ClearTriangleMap()
{
    DeleteTriangleMap();
}

x::ManipulatedObject* Mesh::Clone() const
{
    return x::CloneObject(this);
}

void Mesh::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ceMesh", &x::NewObject<Mesh>);
}

} // namespace ce
