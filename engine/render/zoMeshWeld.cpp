#include "engine/render/zoMeshWeld.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace zo {

namespace {

struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell&) const = default;
};

struct CellHash {
    size_t operator()(const Cell& c) const
    {
        return size_t(c.x * 73856093) ^ size_t(c.y * 19349663) ^ size_t(c.z * 83492791);
    }
};

uint32_t Root(std::vector<uint32_t>& parent, uint32_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

int64_t CellOf(float value)
{
    const double cell = std::floor(double(value) / double(kWeldTolerance));
    // Non-finite and huge coordinates all land in one far cell.
    return std::isfinite(cell) && std::fabs(cell) < 4e18 ? int64_t(cell) : INT64_MAX;
}

} // namespace

std::vector<uint32_t> WeldPositions(const SWMesh& mesh, int32_t positionOffset, uint32_t& clusters)
{
    const uint32_t n = mesh.vertexCount;
    std::vector<float> p(size_t(n) * 3);
    for (uint32_t i = 0; i < n; ++i)
        std::memcpy(&p[size_t(i) * 3], mesh.Vertex(i) + positionOffset, 12);
    std::vector<uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);

    // Neighbours within the tolerance lie in the same or an adjacent cell of that size.
    std::unordered_map<Cell, std::vector<uint32_t>, CellHash> grid;
    grid.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const float* a = &p[size_t(i) * 3];
        const Cell c{CellOf(a[0]), CellOf(a[1]), CellOf(a[2])};
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    auto found = grid.find({c.x + dx, c.y + dy, c.z + dz});
                    if (found == grid.end())
                        continue;
                    for (uint32_t j : found->second) {
                        const float* b = &p[size_t(j) * 3];
                        if (std::fabs(a[0] - b[0]) < kWeldTolerance && std::fabs(a[1] - b[1]) < kWeldTolerance &&
                            std::fabs(a[2] - b[2]) < kWeldTolerance) {
                            const uint32_t ra = Root(parent, i), rb = Root(parent, j);
                            if (ra != rb)
                                parent[std::max(ra, rb)] = std::min(ra, rb);
                        }
                    }
                }
        grid[c].push_back(i);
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
