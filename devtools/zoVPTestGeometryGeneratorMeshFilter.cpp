/*
 * Generates the vertices of a small test grid: a parameter sets the level, the layout gives the
 * byte offsets of position and texture coordinate, and each vertex is written at those offsets.
 * The layout has to be set before vertices are generated, as both offsets start at 0.
 */
#include "devtools/zoVPTestGeometryGeneratorMeshFilter.h"

#include "base/xStr.h"
#include "platform/gfx/pfGfx.h"

#include <algorithm>
#include <cstring>

namespace zo {

void VPTestGeometryGeneratorMeshFilter::SetParameters(const std::vector<std::u16string>& words)
{
    // Any other number of words leaves the level as it was. A word of "9" gives level 7.
    if (words.size() == 1)
        level = std::clamp(x::ToUInt(words[0].c_str()), 2u, 7u);
}

uint32_t VPTestGeometryGeneratorMeshFilter::GetVertexFormat() const { return pf::D3DFVF_XYZ | pf::D3DFVF_TEX1; }

void VPTestGeometryGeneratorMeshFilter::SetVertexLayout(const VertexLayout& layout)
{
    position_ = layout.position;
    texture_ = layout.texture[0];
}

void VPTestGeometryGeneratorMeshFilter::GenerateVertex(uint8_t* vertex, float u, float v, float)
{
    const float position[3] = {0.2f * u - 1, 0.2f * v - 1, 0};
    const float coordinates[2] = {u, 1 - v};
    // A negative offset leaves that component out of the vertex.
    if (position_ >= 0)
        std::memcpy(vertex + position_, position, sizeof position);
    if (texture_ >= 0)
        std::memcpy(vertex + texture_, coordinates, sizeof coordinates);
}

} // namespace zo
