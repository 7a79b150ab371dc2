#pragma once
#include "base/xEvent.h"
#include "engine/render/zoMeshFilter.h"
#include "engine/render/zoMeshLayout.h"

#include <cstdint>
#include <vector>

namespace zo {

// A cell the Hilbert walk visits.
struct GridCell {
    int32_t x, y;
};

// Walks the cells of a 2^level grid along a Hilbert curve from (0, 0), reporting each.
class HilbertWalk {
public:
    void Run(uint32_t level);
    x::Event<GridCell> OnVisit;

private:
    void A(uint32_t k);
    void B(uint32_t k);
    void C(uint32_t k);
    void D(uint32_t k);
    void Move(int32_t dx, int32_t dy);

    int32_t step_ = 1;
    int32_t x_ = 0, y_ = 0;
};

// A grid of 2^level cells per side as two triangles a cell, visited in Hilbert order so
// that neighbouring triangles share recently made vertices; each grid point is one vertex.
class AbstractPlaneGeneratorMeshFilter : public MeshFilter {
public:
    bool IsSameKind(const MeshFilter& other) const override;
    void Apply(SWMesh& mesh) override;

    virtual uint32_t GetVertexFormat() const = 0;
    // (u, v, w) are the grid point's coordinates from 0 to 1.
    virtual void GenerateVertex(uint8_t* vertex, float u, float v, float w) = 0;
    virtual void SetVertexLayout(const VertexLayout& layout) = 0;

    uint32_t level = 2;

private:
    void EmitQuad(GridCell cell);
    uint16_t PointVertex(int32_t i, int32_t j);

    int32_t cells_ = 0;
    int32_t triangles_ = 0;
    int32_t vertices_ = 0;
    std::vector<int32_t> cache_;
    int32_t vertexSize_ = 0;
    uint16_t* indexOut_ = nullptr;
    uint8_t* vertexOut_ = nullptr;
    int32_t indexPosition_ = 0;
    uint16_t nextVertex_ = 0;
};

// A flat square from -1 to 1 whose normals point as a unit sphere's do at the same (u, v).
class PlaneGeneratorMeshFilter : public AbstractPlaneGeneratorMeshFilter {
public:
    // One word: the level, 2 to 7.
    void SetParameters(const std::vector<std::u16string>& words) override;
    uint32_t GetVertexFormat() const override;
    void GenerateVertex(uint8_t* vertex, float u, float v, float w) override;
    void SetVertexLayout(const VertexLayout& layout) override;

private:
    int32_t position_ = 0;
    int32_t normal_ = 0;
};

} // namespace zo
