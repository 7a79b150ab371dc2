#pragma once
#include "engine/render/zoMeshFilterPlane.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

// The vertex test's grid: many vertices over few pixels, a square of 0.2 by 0.2 at the
// corner (-1, -1), each vertex a position and one texture coordinate.
class VPTestGeometryGeneratorMeshFilter : public AbstractPlaneGeneratorMeshFilter {
public:
    // One word: the level, held to 2..7.
    void SetParameters(const std::vector<std::u16string>& words) override;
    uint32_t GetVertexFormat() const override;   // 258: XYZ with TEX1
    void GenerateVertex(uint8_t* vertex, float u, float v, float w) override;
    void SetVertexLayout(const VertexLayout& layout) override;

private:
    int32_t position_ = 0;
    int32_t texture_ = 0;
};

} // namespace zo
