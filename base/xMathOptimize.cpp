/*
 * Holds the plain bodies of the matrix operations and square roots, and the process-wide pointers
 * through which callers reach them. The pointers start on the plain bodies, so calls work before
 * any choice is made. Choosing first masks the request by the processor's feature words and then
 * sets all five pointers afresh, so nothing of an earlier choice remains.
 */
#include "base/xMathOptimize.h"

#include "base/xCPU.h"
#include "base/xMathSse.h"

#include <cmath>
#include <cstring>

namespace x {

namespace {

void PlainMatrixMultiply(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b)
{
    // Built apart from the arguments: out may be a or b, and later entries still need their old
    // rows and columns.
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.m[row][col] = a.m[row][0] * b.m[0][col] + a.m[row][1] * b.m[1][col] + a.m[row][2] * b.m[2][col] +
                            a.m[row][3] * b.m[3][col];
    out = r;
}

void PlainTransformVector4(Vector4_<float>& out, const Vector4_<float>& v, const Matrix4x4& m)
{
    const Vector4_<float> r(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
                            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
                            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
                            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]);
    out = r;
}

void PlainTransformVector4Array(void* out, uint32_t outStride, const void* in, uint32_t inStride,
                                const Matrix4x4& m, int32_t count)
{
    // Vertices lie wherever their format puts them: copy each vector in and out rather
    // than reading floats from addresses that need not be aligned.
    auto* o = static_cast<unsigned char*>(out);
    const auto* i = static_cast<const unsigned char*>(in);
    // Each vector is read whole before its output is written, so in and out may be one buffer when
    // the strides are equal and at least 16 bytes.
    for (int32_t n = 0; n < count; ++n, o += outStride, i += inStride) {
        Vector4_<float> v;
        std::memcpy(&v, i, sizeof v);
        PlainTransformVector4(v, v, m);
        std::memcpy(o, &v, sizeof v);
    }
}

float PlainSqrt(float value)
{
    return std::sqrt(value);
}

} // namespace

MatrixMultiplyFunc MatrixMultiply = &PlainMatrixMultiply;
TransformVector4Func TransformVector4 = &PlainTransformVector4;
TransformVector4ArrayFunc TransformVector4Array = &PlainTransformVector4Array;
SqrtFunc Sqrt = &PlainSqrt;
SqrtFunc FastSqrt = &PlainSqrt;

uint32_t SetCpuOptimizations(uint32_t requested)
{
    const CPU_Info& info = CPU_Info::Instance();
    return SetCpuOptimizations(requested, info.GetFeatures(), info.GetExtendedFeatures());
}

uint32_t SetCpuOptimizations(uint32_t requested, uint32_t standardFeatures, uint32_t extendedFeatures)
{
    const bool hasMMX = standardFeatures & CPU_Info::kMMX;
    const bool has3DNow = extendedFeatures & CPU_Info::k3DNow;
    const bool hasSSE = standardFeatures & CPU_Info::kSSE;
    // Each test clears one bit the processor lacks. With MMX and SSE but no 3DNow!, a request of
    // 255 becomes 253.
    if (!hasMMX)
        requested &= ~uint32_t(kCpuMMX);
    if (!has3DNow)
        requested &= ~uint32_t(kCpu3DNow);
    if (!hasSSE)
        requested &= ~uint32_t(kCpuSSE);

    // 3DNow! takes precedence, as it did on the processors that had both; here its
    // bodies are the plain ones.
    if (has3DNow && (requested & kCpu3DNow)) {
        // This branch is tested first, so a processor with both sets uses the SSE roots only when
        // the request leaves out the 3DNow! bit.
        Sqrt = &PlainSqrt;
        FastSqrt = &PlainSqrt;
    } else if (hasSSE && (requested & kCpuSSE)) {
        Sqrt = &SseSqrt;
        FastSqrt = &SseFastSqrt;
    } else {
        Sqrt = &PlainSqrt;
        FastSqrt = &PlainSqrt;
    }
    // No instruction set has matrix bodies of its own, so these three are plain whatever bits were
    // kept.
    MatrixMultiply = &PlainMatrixMultiply;
    TransformVector4 = &PlainTransformVector4;
    TransformVector4Array = &PlainTransformVector4Array;
    return requested;
}

} // namespace x
