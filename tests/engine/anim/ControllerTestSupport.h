#pragma once
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/SffBuilder.h"

#include "base/xMatrix.h"
#include "base/xVector.h"

#include <gtest/gtest.h>

namespace controllertest {

using sfftest::Bytes;

// The chunk the controller's Save writes, the file header left off.
template <class C>
Bytes SavedChunk(C& controller)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        zo::SffWriter writer(stream.GetPtr(), u"c.sff");
        controller.Save(writer);
    }
    const Bytes all = sfftest::Written(*stream);
    return Bytes(all.begin() + 7, all.end());
}

// A new controller of class C read from a file holding the chunk; the chunk's id must be
// the one given.
template <class C>
x::H<C> LoadedFrom(const Bytes& chunk, uint16_t id)
{
    auto reader = sfftest::ReaderOver(test::SffBuilder().Raw(chunk).Build());
    reader->ReadChunkId();
    EXPECT_EQ(reader->GetChunkId(), id);
    x::H<C> controller(new C);
    controller->Load(*reader);
    return controller;
}

inline void ExpectNear(const x::Vector3_<float>& v, float x, float y, float z)
{
    constexpr float kTolerance = 1e-5f;   // the rounding of sines and cosines
    EXPECT_NEAR(v.x, x, kTolerance);
    EXPECT_NEAR(v.y, y, kTolerance);
    EXPECT_NEAR(v.z, z, kTolerance);
}

inline x::Vector3_<float> Row(const x::Matrix4x4& m, int r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

} // namespace controllertest
