#pragma once
#include "base/xVector.h"
#include "engine/render/zoMesh.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zo {

struct VertexLayout;

// What the filters that walk a mesh's edges (shadow volumes, outlines) share.
namespace edges {

using V3 = x::Vector3_<float>;

// A float at a time: a 12-byte copy goes through memory in pieces of other sizes, and
// reading those back costs more than the copy.
inline V3 Read(const uint8_t* at)
{
    V3 v;
    std::memcpy(&v.x, at, 4);
    std::memcpy(&v.y, at + 4, 4);
    std::memcpy(&v.z, at + 8, 4);
    return v;
}

inline void Write(uint8_t* at, const V3& v)
{
    std::memcpy(at, &v.x, 4);
    std::memcpy(at + 4, &v.y, 4);
    std::memcpy(at + 8, &v.z, 4);
}

// A triangle list with float positions and normals, else "<filter>: the mesh needs ...".
void RequireTrianglesWithNormals(const SWMesh& mesh, const VertexLayout& layout, const std::u16string& filter);
// Every index of the first `triangles` triangles names a vertex, else "<filter>: index past ...".
void RequireIndicesInRange(const SWMesh& mesh, uint32_t triangles, const std::u16string& filter);
// Every vertex's normal at unit length (Normalize, so a zero normal stays zero), in
// vertex order: each vertex's once, however many corners use it.
std::vector<V3> UnitNormals(const SWMesh& mesh, int32_t normalOffset);
// While a debug panel is up, the run log's line of what the filter made of the mesh.
void LogSummary(const std::u16string& filter, uint32_t triangles, uint32_t vertices, const SWMesh& made);

// Edges between welded ids, one entry per pair of ends whichever way it runs, each with
// a number, in one flat table that grows by doubling: no allocation per edge. The filters
// keep in the number what tells them which way the entry's edge ran.
class EdgeTable {
public:
    // Room for `expected` entries before the first growth.
    explicit EdgeTable(size_t expected);

    // The slot of the pair {a, b}: its entry, or a new one holding `value` (`made` true).
    // A slot stays valid until the next Enter.
    size_t Enter(uint32_t a, uint32_t b, uint32_t value, bool& made)
    {
        // At most half full.
        if (2 * (size_ + 1) > slots_.size())
            Grow();
        const uint32_t low = a < b ? a : b, high = a < b ? b : a;
        size_t at = Home(low, high);
        for (; slots_[at].low != kEmpty; at = (at + 1) & mask_)
            if (slots_[at].low == low && slots_[at].high == high) {
                made = false;
                return at;
            }
        slots_[at] = {low, high, value};
        ++size_;
        made = true;
        return at;
    }
    uint32_t& Value(size_t slot) { return slots_[slot].value; }
    void Remove(size_t slot);
    size_t Size() const { return size_; }
    // The numbers of the entries, in no particular order.
    std::vector<uint32_t> Values() const;

private:
    // Ids count vertices, so no id is the largest number.
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        uint32_t low, high, value;
    };
    size_t Home(uint32_t low, uint32_t high) const
    {
        return size_t(((uint64_t(low) << 32 | high) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void Grow();

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    uint32_t shift_ = 0;
    size_t size_ = 0;
};

} // namespace edges
} // namespace zo
