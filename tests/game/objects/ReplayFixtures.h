#pragma once
// What the replay suites share: the binary forms as bytes (built field by field with the
// scene-file builder, its header left off), a channel or action written to bytes and read
// from them, the golden files kept beside the tests, and a blender of three channels
// under one set.
#include "base/xMemoryStream.h"
#include "engine/anim/zoAnimBlender.h"
#include "engine/anim/zoAnimBlenderChannelSet.h"
#include "tests/support/KeptFile.h"
#include "tests/support/SffBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace replaytest {

using Bytes = std::vector<uint8_t>;

// The builder's fields alone: a builder without magic puts only its 4-byte version first.
inline test::SffBuilder Form()
{
    test::SffBuilder b;
    b.Magic("");
    return b;
}
inline Bytes FormBytes(const test::SffBuilder& b)
{
    const Bytes all = b.Build();
    return Bytes(all.begin() + 4, all.end());
}

template <class T>
Bytes Written(T& object)
{
    x::mStream stream;
    object.Write(stream);
    return Bytes(stream.buffer, stream.buffer + stream.size);
}

// Reads the bytes into the object; answers how many bytes were left over.
template <class T>
uint64_t ReadInto(T& object, const Bytes& bytes)
{
    x::mStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    object.Read(stream);
    return stream.Remaining();
}

// tests/game/objects/replay/<name>: the forms the fuzz harness starts from, kept equal
// to what the writers write.
inline ::testing::AssertionResult MatchesGoldenFile(const std::string& name, const Bytes& bytes)
{
    return test::MatchesKeptFile("tests/game/objects/replay/" + name, bytes);
}

// The set "All" over "Idle", "Walk" and "Fight": the blender's list is the set first,
// then its channels.
inline x::H<zo::AnimBlender> ThreeChannelBlender()
{
    x::H<zo::AnimBlenderChannelSet> all(new zo::AnimBlenderChannelSet);
    all->SetName(u"All");
    for (const char16_t* name : {u"Idle", u"Walk", u"Fight"}) {
        x::H<zo::AnimBlenderChannel> channel(new zo::AnimBlenderChannel);
        channel->SetName(name);
        all->AddChannel(channel);
    }
    x::H<zo::AnimBlender> blender(new zo::AnimBlender);
    blender->SetRoot(x::H<zo::AnimBlenderChannel>(all.GetPtr()));
    blender->RebuildChannelMap();
    return blender;
}

} // namespace replaytest
