#include "base/xMathSse.h"

#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace x {

#if defined(__SSE__)

float SseSqrt(float value)
{
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(value)));
}

// About 12 bits, no refinement. 0 gives 0: the estimate of 0 is infinity, whose
// reciprocal is 0.
float SseFastSqrt(float value)
{
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_rsqrt_ss(_mm_set_ss(value))));
}

#else

// A processor without SSE never has these chosen; they stay the plain bodies.
float SseSqrt(float value) { return std::sqrt(value); }
float SseFastSqrt(float value) { return std::sqrt(value); }

#endif

} // namespace x
