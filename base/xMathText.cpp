/*
 * Reads vectors, colours and matrices from text by listing the addresses of their floats in
 * reading order and handing that list to one shared loop, which checks brackets and commas.
 */
#include "base/xMathText.h"

namespace x {

void ReadFloatComponents(Parser& parser, float* const* components, int count)
{
    parser.Expect(u'(');
    // Commas stand only between components, so one before the closing bracket is an error.
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            parser.Expect(u',');
        *components[i] = parser.ReadFloat();
    }
    parser.Expect(u')');
}

void ReadVector4(Parser& parser, Vector4_<float>& v)
{
    float* const components[] = {&v.x, &v.y, &v.z, &v.w};
    ReadFloatComponents(parser, components, 4);
}

void ReadVector4(Parser& parser, Color4_<float>& c)
{
    float* const components[] = {&c.r, &c.g, &c.b, &c.a};
    ReadFloatComponents(parser, components, 4);
}

void ReadMatrix4x4(Parser& parser, Matrix4x4& m)
{
    // Row 3, column 1 lands at index 13, the fourteenth number read.
    float* components[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            components[r * 4 + c] = &m.m[r][c];
    ReadFloatComponents(parser, components, 16);
}

} // namespace x
