/*
 * Holds the source of the effect that the shapes are drawn with and writes it out as text. The
 * light term runs from 0.35 for a surface seen edge-on to 1 for one facing along z, and its
 * absolute value lights front and back alike.
 */
#include "tools/datagen/datagen.h"

#include <fstream>
#include <stdexcept>

namespace datagen {

// WriteShapeFile puts this same name into each material, so the effect must be written to the
// folder that holds the node files.
const char* const kShapeEffectName = "shape.fx";

namespace {

// Lit from the viewer's side, so that a solid shape shows its roundness in its colour.
const char* const kShapeEffect = R"(// The debug panel's solid shapes: lit from the viewer's side, both faces drawn.
float4x4 place : matWorldViewProj;
float4x4 world : matWorld;
float4 colour : TEXTUREFACTOR;   // the shape's colour, which the panel puts in the device's texture factor

struct ShapeOut
{
    float4 position : POSITION;
    float light : TEXCOORD0;
};

ShapeOut ShapeVs(float4 position : POSITION, float3 normal : NORMAL)
{
    ShapeOut o;
    o.position = mul(position, place);
    o.light = 0.35 + 0.65 * abs(dot(normalize(mul(normal, (float3x3)world)), float3(0, 0, -1)));
    return o;
}

float4 ShapePs(float light : TEXCOORD0) : COLOR { return float4(colour.rgb * light, 1); }

technique Shape
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 ShapeVs();
        PixelShader = compile ps_2_0 ShapePs();
    }
}
)";

} // namespace

void WriteShapeEffect(const std::string& folder)
{
    const std::string path = folder + "/" + kShapeEffectName;
    std::ofstream out(path, std::ios::binary);
    out << kShapeEffect;
    // A file that did not open leaves the stream failed and the output above does nothing, so this
    // check covers opening too. The folder must already exist, as the stream creates none.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace datagen
