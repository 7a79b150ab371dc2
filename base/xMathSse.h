#pragma once

namespace x {

// The SSE bodies of the square roots; x::SetCpuOptimizations points x::Sqrt and
// x::FastSqrt at them. On a build without SSE they are the plain bodies.
float SseSqrt(float value);         // the correctly rounded scalar square root
float SseFastSqrt(float value);     // reciprocal of the reciprocal square-root estimate

} // namespace x
