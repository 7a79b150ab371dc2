#pragma once
#include "base/xMatrix.h"
#include "base/xVector.h"

#include <cstdint>

namespace x {

// The hot operations of the engine's per-frame code, called through process-wide
// pointers so that the processor's own instructions can serve them. They hold the plain
// bodies until SetCpuOptimizations chooses; each call chooses again from its request.
// Only the main thread chooses; a change takes effect at the next call.

// out = a x b. out may be a or b.
using MatrixMultiplyFunc = void (*)(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b);
// out = v x m for a 4-vector. out may be v.
using TransformVector4Func = void (*)(Vector4_<float>& out, const Vector4_<float>& v, const Matrix4x4& m);
// Output i (at out + i outStride bytes) = input i (at in + i inStride bytes) x m; a count
// of 0 or less transforms nothing. The vectors need no alignment.
using TransformVector4ArrayFunc = void (*)(void* out, uint32_t outStride, const void* in, uint32_t inStride,
                                           const Matrix4x4& m, int32_t count);
using SqrtFunc = float (*)(float value);

extern MatrixMultiplyFunc MatrixMultiply;
extern TransformVector4Func TransformVector4;
extern TransformVector4ArrayFunc TransformVector4Array;
extern SqrtFunc Sqrt;        // full precision
extern SqrtFunc FastSqrt;    // may trade precision for speed

// The processor-specific instruction sets, as bits of a request.
enum CpuOptimization : uint32_t {
    kCpuMMX = 1,
    kCpu3DNow = 2,
    kCpuSSE = 4,
    kCpuAll = 255,
};

// The words by which texts name the bits.
struct CpuOptimizationName {
    CpuOptimization bit;
    const char16_t* name;
};
inline constexpr CpuOptimizationName kCpuOptimizationNames[] = {
    {kCpuMMX, u"MMX"},
    {kCpu3DNow, u"3DNow"},
    {kCpuSSE, u"SSE"},
    {kCpuAll, u"All"},
};

// Keeps of the requested bits those the processor has (MMX: standard bit 23; 3DNow!:
// extended bit 31; SSE: standard bit 25; other bits pass untouched), points the
// operations at the bodies of the kept sets and answers the kept bits. 3DNow! has no
// instructions on x86-64; its bodies are the plain ones. SSE serves the square roots,
// the matrix operations stay plain. The first form asks x::CPU_Info for the words.
uint32_t SetCpuOptimizations(uint32_t requested);
uint32_t SetCpuOptimizations(uint32_t requested, uint32_t standardFeatures, uint32_t extendedFeatures);

} // namespace x
