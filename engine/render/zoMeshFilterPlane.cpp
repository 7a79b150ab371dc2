/*
 * Replaces a mesh's contents with a generated square grid. Apply sizes the arrays and hands the
 * layout to the subclass, then a HilbertWalk fires OnVisit for each cell; EmitQuad writes the
 * cell's six indices, and PointVertex has GenerateVertex fill a vertex the first time its grid
 * point is needed. The output pointers aim into the mesh's arrays, so these must not be resized
 * during the walk.
 */
#include "engine/render/zoMeshFilterPlane.h"

#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zo {

namespace {

const MeshFilterRegistration<PlaneGeneratorMeshFilter> kMeshFilterPlaneRegistration(u"PlaneGenerator");

} // namespace

// The start cell is reported here and the rest by Move, one per step. A curve of level k makes 4^k
// - 1 moves, so level 2 reports 16 cells.
void HilbertWalk::Run(uint32_t level)
{
    step_ = 1;
    x_ = y_ = 0;
    OnVisit.Fire({0, 0});
    A(level);
}

void HilbertWalk::Move(int32_t dx, int32_t dy)
{
    x_ += dx * step_;
    y_ += dy * step_;
    OnVisit.Fire({x_, y_});
}

// Joins four curves of the next lower level by three unit moves. A ends at the top of its starting
// column, B at the far end of its starting row, and C and D mirror B and A in the negative
// directions. The order of calls and moves must stay, or the quarters no longer meet in adjacent
// cells.
void HilbertWalk::A(uint32_t k)
{
    if (k == 0)
        return;
    B(k - 1);
    Move(1, 0);
    A(k - 1);
    Move(0, 1);
    A(k - 1);
    Move(-1, 0);
    C(k - 1);
}

void HilbertWalk::B(uint32_t k)
{
    if (k == 0)
        return;
    A(k - 1);
    Move(0, 1);
    B(k - 1);
    Move(1, 0);
    B(k - 1);
    Move(0, -1);
    D(k - 1);
}

void HilbertWalk::C(uint32_t k)
{
    if (k == 0)
        return;
    D(k - 1);
    Move(0, -1);
    C(k - 1);
    Move(-1, 0);
    C(k - 1);
    Move(0, 1);
    A(k - 1);
}

void HilbertWalk::D(uint32_t k)
{
    if (k == 0)
        return;
    C(k - 1);
    Move(-1, 0);
    D(k - 1);
    Move(0, -1);
    D(k - 1);
    Move(1, 0);
    B(k - 1);
}

// Any two plane generators count as the same kind; their levels are not compared.
bool AbstractPlaneGeneratorMeshFilter::IsSameKind(const MeshFilter& other) const
{
    return dynamic_cast<const AbstractPlaneGeneratorMeshFilter*>(&other) != nullptr;
}

void AbstractPlaneGeneratorMeshFilter::Apply(SWMesh& mesh)
{
    // More than 7 levels would number past 16-bit vertices.
    const uint32_t safeLevel = std::min(level, 7u);
    // Level 2 gives 4 cells per side, 32 triangles and 25 vertices. Level 7 gives 129 * 129 =
    // 16641 vertices, while level 8 would need 66049.
    cells_ = 1 << safeLevel;
    triangles_ = 2 * cells_ * cells_;
    vertices_ = (cells_ + 1) * (cells_ + 1);
    cache_.assign(size_t(vertices_), -1);

    // The format comes first: the layout and the vertex size used below follow from it.
    mesh.SetFVF(GetVertexFormat());
    SetVertexLayout(VertexLayout(mesh));
    vertexSize_ = int32_t(mesh.vertexSize);
    mesh.indices.assign(size_t(triangles_) * 3, 0);
    mesh.vertices.assign(size_t(vertices_) * mesh.vertexSize, 0);
    mesh.indexCount = uint32_t(triangles_) * 3;
    mesh.vertexCount = uint32_t(vertices_);
    indexOut_ = mesh.indices.data();
    vertexOut_ = mesh.vertices.data();
    indexPosition_ = 0;
    nextVertex_ = 0;

    HilbertWalk walk;
    walk.OnVisit.Connect(this, &AbstractPlaneGeneratorMeshFilter::EmitQuad);
    walk.Run(safeLevel);
    walk.OnVisit.Disconnect(this, &AbstractPlaneGeneratorMeshFilter::EmitQuad);
    indexOut_ = nullptr;
    vertexOut_ = nullptr;
}

// Numbers vertices in order of first use; -1 in the cache marks a point not made yet.
uint16_t AbstractPlaneGeneratorMeshFilter::PointVertex(int32_t i, int32_t j)
{
    int32_t& entry = cache_[size_t(i + j * (cells_ + 1))];
    if (entry == -1) {
        const float step = 1.0f / float(cells_);
        GenerateVertex(vertexOut_ + size_t(nextVertex_) * size_t(vertexSize_), float(i) * step, float(j) * step, 0);
        entry = nextVertex_++;
    }
    return uint16_t(entry);
}

void AbstractPlaneGeneratorMeshFilter::EmitQuad(GridCell cell)
{
    if (cell.x < 0 || cell.y < 0 || cell.x >= cells_ || cell.y >= cells_ || indexPosition_ + 6 > triangles_ * 3)
        return;
    // Made in the order a, b, c, d, the first cell's vertices are 0 to 3 and its indices 0, 1, 2,
    // 1, 3, 2. Both triangles wind the same way. At level 2 the next cell is (0, 1), which reuses
    // 2 and 3.
    const uint16_t a = PointVertex(cell.x, cell.y), b = PointVertex(cell.x + 1, cell.y);
    const uint16_t c = PointVertex(cell.x, cell.y + 1), d = PointVertex(cell.x + 1, cell.y + 1);
    const uint16_t quad[6] = {a, b, c, b, d, c};
    std::memcpy(indexOut_ + indexPosition_, quad, sizeof quad);
    indexPosition_ += 6;
}

void PlaneGeneratorMeshFilter::SetParameters(const std::vector<std::u16string>& words)
{
    // Too many words leave the level as it was, and so does an empty list; a parsed 9 becomes 7.
    if (words.size() > 1) {
        if (Program* program = GetProgram())
            program->Log(u"^PlaneGeneratorMeshFilter: invalid parameter count\n", false);
        return;
    }
    if (words.size() == 1)
        level = std::clamp(x::ToUInt(words[0].c_str()), 2u, 7u);
}

uint32_t PlaneGeneratorMeshFilter::GetVertexFormat() const
{
    return pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL;
}

void PlaneGeneratorMeshFilter::SetVertexLayout(const VertexLayout& layout)
{
    position_ = layout.position;
    normal_ = layout.normal;
}

void PlaneGeneratorMeshFilter::GenerateVertex(uint8_t* vertex, float u, float v, float)
{
    // At u = 0.25, v = 0.5 both angles are a quarter turn, so the normal is (0, 1, 0) and the
    // position (-0.5, 0, 0).
    const float theta = u * (2 * x::kPi), phi = (1 - v) * x::kPi;
    const float normal[3] = {std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)};
    const float position[3] = {2 * u - 1, 2 * v - 1, 0};
    if (normal_ >= 0)
        std::memcpy(vertex + normal_, normal, 12);
    if (position_ >= 0)
        std::memcpy(vertex + position_, position, 12);
}

} // namespace zo
