#include "engine/render/zoMeshWeld.h"

#include <cmath>
#include <cstring>
#include <numeric>

namespace zo {

namespace {

// The grid's cells are several tolerances wide, so that most vertices lie clear of their
// cell's faces and look into their own cell alone; one near a face looks across it too.
constexpr double kCell = 16.0 * double(kWeldTolerance);
// A little more than the tolerance, so that rounding never hides a neighbour.
constexpr double kReach = 1.01 * double(kWeldTolerance);
// Beyond this a float's neighbours within the tolerance are only itself: such coordinates,
// and those that are not finite, all share one far cell.
constexpr double kFar = 1e9;
constexpr int64_t kFarCell = INT64_MAX;

// Any cell numbering that never decreases along the axis finds every neighbour.
int64_t CellOf(double value)
{
    const double scaled = value * (1.0 / kCell);
    const int64_t cell = int64_t(scaled);
    return double(cell) > scaled ? cell - 1 : cell;
}

// The cells a coordinate's neighbours may lie in: one or two.
void CellsAround(float value, int64_t& own, int64_t& low, int64_t& high)
{
    if (!std::isfinite(value) || std::fabs(double(value)) >= kFar) {
        own = low = high = kFarCell;
        return;
    }
    own = CellOf(value);
    low = CellOf(double(value) - kReach);
    high = CellOf(double(value) + kReach);
}

uint32_t Root(std::vector<uint32_t>& parent, uint32_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// Occupied cells in one flat table of vertex numbers: each slot holds the newest vertex of
// its cell, which links on to the older ones; a vertex's cell is kept beside it.
class Grid {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit Grid(uint32_t vertices)
    {
        size_t capacity = 16;
        shift_ = 60;
        while (capacity < 2 * size_t(vertices)) {
            capacity *= 2;
            --shift_;
        }
        slots_.assign(capacity, kNone);
        mask_ = capacity - 1;
        next_.resize(vertices);
        cells_.resize(size_t(vertices) * 3);
    }

    // The newest vertex of the cell, or kNone.
    uint32_t First(int64_t x, int64_t y, int64_t z) const
    {
        for (size_t at = Home(x, y, z);; at = (at + 1) & mask_) {
            const uint32_t head = slots_[at];
            if (head == kNone || In(head, x, y, z))
                return head;
        }
    }
    uint32_t Next(uint32_t vertex) const { return next_[vertex]; }
    void Add(int64_t x, int64_t y, int64_t z, uint32_t vertex)
    {
        cells_[size_t(vertex) * 3] = x, cells_[size_t(vertex) * 3 + 1] = y, cells_[size_t(vertex) * 3 + 2] = z;
        for (size_t at = Home(x, y, z);; at = (at + 1) & mask_) {
            uint32_t& head = slots_[at];
            if (head == kNone || In(head, x, y, z)) {
                next_[vertex] = head;
                head = vertex;
                return;
            }
        }
    }

private:
    bool In(uint32_t vertex, int64_t x, int64_t y, int64_t z) const
    {
        const int64_t* c = &cells_[size_t(vertex) * 3];
        return c[0] == x && c[1] == y && c[2] == z;
    }
    size_t Home(int64_t x, int64_t y, int64_t z) const
    {
        uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full;
        h ^= uint64_t(z) * 0x165667B19E3779F9ull;
        return size_t((h ^ (h >> 29)) >> shift_) & mask_;
    }

    std::vector<uint32_t> slots_;
    std::vector<uint32_t> next_;
    std::vector<int64_t> cells_;
    size_t mask_ = 0;
    uint32_t shift_ = 0;
};

} // namespace

std::vector<uint32_t> WeldPositions(const SWMesh& mesh, int32_t positionOffset, uint32_t& clusters)
{
    const uint32_t n = mesh.vertexCount;
    std::vector<float> p(size_t(n) * 3);
    for (uint32_t i = 0; i < n; ++i)
        std::memcpy(&p[size_t(i) * 3], mesh.Vertex(i) + positionOffset, 12);
    std::vector<uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);

    Grid grid(n);
    for (uint32_t i = 0; i < n; ++i) {
        const float* a = &p[size_t(i) * 3];
        int64_t own[3], low[3], high[3];
        for (int k = 0; k < 3; ++k)
            CellsAround(a[k], own[k], low[k], high[k]);
        for (int64_t x = low[0];; x = high[0]) {
            for (int64_t y = low[1];; y = high[1]) {
                for (int64_t z = low[2];; z = high[2]) {
                    for (uint32_t j = grid.First(x, y, z); j != Grid::kNone; j = grid.Next(j)) {
                        const float* b = &p[size_t(j) * 3];
                        if (std::fabs(a[0] - b[0]) < kWeldTolerance && std::fabs(a[1] - b[1]) < kWeldTolerance &&
                            std::fabs(a[2] - b[2]) < kWeldTolerance) {
                            const uint32_t ra = Root(parent, i), rb = Root(parent, j);
                            if (ra != rb)
                                parent[std::max(ra, rb)] = std::min(ra, rb);
                        }
                    }
                    if (z == high[2])
                        break;
                }
                if (y == high[1])
                    break;
            }
            if (x == high[0])
                break;
        }
        grid.Add(own[0], own[1], own[2], i);
    }
    std::vector<uint32_t> ids(n);
    std::vector<uint32_t> idOfRoot(n, UINT32_MAX);
    clusters = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t r = Root(parent, i);
        if (idOfRoot[r] == UINT32_MAX)
            idOfRoot[r] = clusters++;
        ids[i] = idOfRoot[r];
    }
    return ids;
}

} // namespace zo
