#pragma once
#include "base/xMatrix.h"
#include "base/xRand.h"
#include "base/xVector.h"

#include <gtest/gtest.h>

namespace test {

// A float drawn evenly from lo .. hi by the system's generator, so that a run repeats.
inline float Uniform(x::Rand& r, float lo, float hi)
{
    return lo + (hi - lo) * float(r.Next()) / float(x::Rand::kMax);
}

inline void ExpectNear(const x::Vector3_<float>& a, const x::Vector3_<float>& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void ExpectNear(const x::Matrix4x4& a, const x::Matrix4x4& b, float eps = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << "m" << r << c;
}

} // namespace test
