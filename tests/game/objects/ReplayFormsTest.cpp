// The replay classes made by name under their bases, and the binary forms of the
// channels and of the surface-contact action: exact bytes written and read back (and
// kept as the fuzz harness's golden files), the packed key count at its three widths,
// reading that appends, and malformed forms that fail with the stream's read error
// before anything is made or appended.
#include "tests/game/objects/ReplayFixtures.h"

#include "base/xException.h"
#include "base/xMatrix.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoNode.h"
#include "game/objects/actor_replay_channel.h"
#include "game/objects/replay_action.h"
#include "game/objects/replay_channel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using replaytest::Bytes;
using replaytest::Form;
using replaytest::FormBytes;

// Two keys of a node: at (1, 2, 3) unturned with scale (1, 2, 3), then at (-4, 0, 0.5)
// half a turn about z with scale (2, 1, 1); recorded with an interval of 0.25 s.
Bytes TransformForm()
{
    // The bytes run in this order: the clock, the packed key count, the keys (time, position,
    // rotation, scale), then the interval and the time accumulated since the last key.
    test::SffBuilder b = Form();
    b.Float(0.5f).PackedCount(2);
    b.Float(0.25f).Vector(1, 2, 3).Floats({0, 0, 0, 1}).Vector(1, 2, 3);
    b.Float(0.5f).Vector(-4, 0, 0.5f).Floats({0, 0, 1, 0}).Vector(2, 1, 1);
    b.Floats({0.25f, 0.125f});
    return FormBytes(b);
}

// Drives a live node through the recorder so that the written channel must equal TransformForm
// byte for byte. The node is handed out through the caller's handle, so it lives on after the
// return.
x::H<zo::TransformReplayChannel> RecordedTransform(x::H<zo::Node>& node)
{
    node = new zo::Node;
    node->SetControl(new zo::MatrixC);
    x::H<zo::TransformReplayChannel> channel(new zo::TransformReplayChannel);
    channel->GetTrack().SetInterval(0.25f);
    channel->SetTarget(node.GetPtr());
    x::Matrix4x4 first;
    // Only the entries that differ from the identity are set: the untouched m[0][0] of 1 gives the
    // scale (1, 2, 3), and the fourth row holds the position.
    first.m[1][1] = 2, first.m[2][2] = 3;
    first.m[3][0] = 1, first.m[3][1] = 2, first.m[3][2] = 3;
    node->GetControl()->SetMatrix(first);
    // A whole interval at once makes the first key, at 0.25 s.
    channel->Record(0.25f);
    x::Matrix4x4 second;
    // A half turn about z has the diagonal (-1, -1, 1); times the scale (2, 1, 1) that gives (-2,
    // -1, 1), which the form stores as rotation (0, 0, 1, 0) and positive scales.
    second.m[0][0] = -2, second.m[1][1] = -1;
    second.m[3][0] = -4, second.m[3][2] = 0.5f;
    node->GetControl()->SetMatrix(second);
    // Half an interval makes no key yet. The next call brings the sum to 0.25 and makes the key at
    // 0.5 s, and the third leaves 0.125 accumulated. The clock stays at 0.5, the last key's time,
    // although 0.625 s have been passed in.
    channel->Record(0.125f);
    channel->Record(0.125f);
    channel->Record(0.125f);
    return channel;
}

// Two keys of the three-channel blender (the set first), recorded 0.5 s apart.
Bytes BlenderForm()
{
    // Each key is its time, a packed sample count and that many pairs of weight and phase; three
    // channels and the set make four pairs. The tail is the untouched interval of 0.1 s and
    // nothing accumulated.
    test::SffBuilder b = Form();
    b.Float(1.0f).PackedCount(2);
    b.Float(0.5f).PackedCount(4).Floats({1, 0, 0.25f, 0.5f, 0.75f, 0.125f, 0, 1});
    b.Float(1.0f).PackedCount(4).Floats({1, 0, 0.5f, 0.75f, 0.5f, 0.25f, 0, 1});
    b.Floats({0.1f, 0});
    return FormBytes(b);
}

// Records the state that BlenderForm spells out, setting each key's weights and phases on the
// channel list before the call that samples them. The blender is handed out through the caller's
// handle.
x::H<zo::AnimBlenderReplayChannel> RecordedBlender(x::H<zo::AnimBlender>& blender)
{
    blender = replaytest::ThreeChannelBlender();
    x::H<zo::AnimBlenderReplayChannel> channel(new zo::AnimBlenderReplayChannel);
    channel->SetTarget(blender.GetPtr());
    const auto& list = blender->GetChannelList();
    const float first[4][2] = {{1, 0}, {0.25f, 0.5f}, {0.75f, 0.125f}, {0, 1}};
    const float second[4][2] = {{1, 0}, {0.5f, 0.75f}, {0.5f, 0.25f}, {0, 1}};
    for (const auto* key : {&first, &second}) {
        for (size_t i = 0; i < 4; ++i) {
            list[i]->SetWeight((*key)[i][0]);
            list[i]->SetPhase((*key)[i][1]);
        }
        // A step of 0.5 s is five times the interval of 0.1 s, yet it makes a single key and
        // leaves nothing accumulated, so two calls give exactly the keys at 0.5 and 1.0.
        channel->Record(0.5f);
    }
    return channel;
}

// The fields in written order: surface1, surface2, position, value, and the flag as one byte. The
// values all differ, so swapped fields would show.
Bytes EffectForm()
{
    test::SffBuilder b = Form();
    b.Int32(7).Int32(2).Vector(0.5f, -1, 2).Int32(-3).Byte(1);
    return FormBytes(b);
}

// Looks each class up in the registry and makes an object from its name alone, so a missing
// registration or a wrong base fails here.
TEST(ReplayForms, ClassesAreMadeByNameUnderTheirBasesWithoutReflectedMembers)
{
    const struct {
        const char16_t* name;
        const char16_t* base;   // none for the two abstract roots, which make nothing
    } cases[] = {
        {u"ReplayChannel", nullptr},
        {u"ReplayAction", nullptr},
        {u"TransformReplayChannel", u"ReplayChannel"},
        {u"AnimBlenderReplayChannel", u"ReplayChannel"},
        {u"ActorReplayChannel", u"ReplayChannel"},
        {u"Sound3DReplayAction", u"ReplayAction"},
        {u"SoundEffectReplayAction", u"ReplayAction"},
    };
    for (const auto& c : cases) {
        // Narrows the name one character at a time, which is enough because these names are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        x::Class* cls = x::ClassRegistry::Instance().FindClass(c.name);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->GetPropertyCount(), 0);
        EXPECT_EQ(cls->GetChildPropertyCount(), 0);
        x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(c.name));
        if (!c.base) {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(cls->GetBaseCount(), 0);
            // The roots have neither an object nor a base, so the checks below, which use both,
            // must be skipped.
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClass(), cls);
        ASSERT_EQ(cls->GetBaseCount(), 1);
        EXPECT_EQ(cls->GetBase(0)->GetName(), c.base);
    }
}

// Runs each class both ways against bytes spelled out by hand. A layout mistake made alike in
// reading and writing would survive the round trip but not the comparison with the expected bytes.
TEST(ReplayForms, EveryChannelAndActionWritesItsGoldenBytesAndReadsThemBack)
{
    // The lambdas below capture these handles by reference and fill them when called, so both must
    // be declared before the table and outlive it.
    x::H<zo::Node> node;
    x::H<zo::AnimBlender> blender;
    struct Case {
        const char* file;
        std::function<Bytes()> write;             // an object made in code, written
        std::function<Bytes(const Bytes&)> reread;  // a new object reads them and writes again
        Bytes expected;
    };
    const auto reread = [](auto make) {
        // The factory is captured by value because the returned function is called long after this
        // one has ended.
        return [make](const Bytes& bytes) {
            auto object = make();
            EXPECT_EQ(replaytest::ReadInto(*object, bytes), 0u);
            return replaytest::Written(*object);
        };
    };
    const auto newTransform = [] { return x::H<zo::TransformReplayChannel>(new zo::TransformReplayChannel); };
    const auto newBlender = [] { return x::H<zo::AnimBlenderReplayChannel>(new zo::AnimBlenderReplayChannel); };
    const auto newActor = [] { return x::H<g::ActorReplayChannel>(new g::ActorReplayChannel); };
    const auto newSound = [] { return x::H<zo::Sound3DReplayAction>(new zo::Sound3DReplayAction); };
    const auto newEffect = [] { return x::H<zo::SoundEffectReplayAction>(new zo::SoundEffectReplayAction); };
    // The actor's form has no header or length of its own: the second part starts where the first
    // ends.
    Bytes actor = BlenderForm();
    const Bytes transform = TransformForm();
    actor.insert(actor.end(), transform.begin(), transform.end());
    test::SffBuilder silent = Form();
    silent.WideString(u"").Vector(1, 2, 3).Floats({2, 40});
    test::SffBuilder empty = Form();
    empty.Float(0).PackedCount(0).Floats({0.1f, 0});

    const Case cases[] = {
        {"transform.bin", [&] { return replaytest::Written(*RecordedTransform(node)); }, reread(newTransform), transform},
        // Interval 0.1 s and nothing else: 13 bytes.
        {"transform_empty.bin", [&] { return replaytest::Written(*newTransform()); }, reread(newTransform),
         FormBytes(empty)},
        {"blender.bin", [&] { return replaytest::Written(*RecordedBlender(blender)); }, reread(newBlender),
         BlenderForm()},
        // The blender's form, then the node's.
        {"actor.bin",
         [&] {
             x::H<g::ActorReplayChannel> channel = newActor();
             // The parts are filled by reading, not recording, so this case checks only how the
             // actor joins them.
             replaytest::ReadInto(channel->GetBlenderChannel(), BlenderForm());
             replaytest::ReadInto(channel->GetTransformChannel(), TransformForm());
             return replaytest::Written(*channel);
         },
         reread(newActor), actor},
        // Without a sound the name is the empty string.
        {"sound3d_silent.bin",
         [&] {
             x::H<zo::Sound3DReplayAction> action = newSound();
             action->position = {1, 2, 3};
             action->minDistance = 2;
             action->maxDistance = 40;
             return replaytest::Written(*action);
         },
         reread(newSound), FormBytes(silent)},
        {"sound_effect.bin",
         [&] {
             x::H<zo::SoundEffectReplayAction> action = newEffect();
             action->surface1 = 7;
             action->surface2 = 2;
             action->position = {0.5f, -1, 2};
             action->value = -3;
             action->flag = true;
             return replaytest::Written(*action);
         },
         reread(newEffect), EffectForm()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.write(), c.expected);
        EXPECT_EQ(c.reread(c.expected), c.expected);
        EXPECT_TRUE(replaytest::MatchesGoldenFile(c.file, c.expected));
    }
    // Clock 4, count 1, interval and accumulated time 8.
    EXPECT_EQ(FormBytes(empty).size(), 13u);
    // Two surfaces 8, position 12, value 4, flag 1.
    EXPECT_EQ(EffectForm().size(), 25u);
}

// Checks single fields, which the round trips cannot: two fields swapped in memory, but alike in
// reading and writing, would still give back the same bytes.
TEST(ReplayForms, ReadValuesLandInTheirFieldsAndASecondReadAppends)
{
    x::H<zo::TransformReplayChannel> channel(new zo::TransformReplayChannel);
    replaytest::ReadInto(*channel, TransformForm());
    const zo::TransformReplayChannel::Track& track = channel->GetTrack();
    ASSERT_EQ(track.GetKeys().size(), 2u);
    EXPECT_EQ(track.GetClock(), 0.5f);
    EXPECT_EQ(track.GetInterval(), 0.25f);
    EXPECT_EQ(track.GetAccumulated(), 0.125f);
    // Use this reference only before the second read below, since appending may move the keys.
    const zo::TransformReplayKey& second = track.GetKeys()[1];
    EXPECT_EQ(second.time, 0.5f);
    EXPECT_EQ(second.position, (x::Vector3_<float>{-4, 0, 0.5f}));
    EXPECT_EQ(second.rotation, (x::Quat{0, 0, 1, 0}));
    EXPECT_EQ(second.scale, (x::Vector3_<float>{2, 1, 1}));

    // Reading into a used channel mixes the tracks: the keys follow the old ones.
    replaytest::ReadInto(*channel, TransformForm());
    ASSERT_EQ(track.GetKeys().size(), 4u);
    // The appended times are not shifted by the old clock: they run 0.25, 0.5, 0.25, 0.5 and no
    // longer rise throughout.
    EXPECT_EQ(track.GetKeys()[2].time, 0.25f);

    x::H<zo::SoundEffectReplayAction> effect(new zo::SoundEffectReplayAction);
    replaytest::ReadInto(*effect, EffectForm());
    EXPECT_EQ(effect->surface1, 7);
    EXPECT_EQ(effect->surface2, 2);
    EXPECT_EQ(effect->position, (x::Vector3_<float>{0.5f, -1, 2}));
    EXPECT_EQ(effect->value, -3);
    EXPECT_TRUE(effect->flag);
}

// The cases sit where the width changes. A byte of 0xFF announces a 16-bit count, and 0xFFFF there
// announces a 32-bit one, low byte first. So 254 fits one byte, 255 needs FF, FF 00, and 65535
// needs FF, FF FF, FF FF 00 00.
TEST(ReplayForms, TheKeyCountIsPackedInOneThreeOrSevenBytes)
{
    const struct {
        uint32_t keys;
        Bytes count;
    } cases[] = {
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        test::SffBuilder b = Form();
        b.Float(9).PackedCount(c.keys);
        // Each key carries its index as time and x, so the last key read shows whether the reader
        // kept its place.
        for (uint32_t i = 0; i < c.keys; ++i)
            b.Float(float(i)).Vector(float(i), 0, 0).Floats({0, 0, 0, 1}).Vector(1, 1, 1);
        b.Floats({0.1f, 0});
        const Bytes bytes = FormBytes(b);
        // A key takes 4 + 12 + 16 + 12 = 44 bytes, between the 4 of the clock and the 8 of the
        // tail. For 254 keys that is 4 + 1 + 11176 + 8 = 11189.
        ASSERT_EQ(bytes.size(), 4 + c.count.size() + size_t(c.keys) * 44 + 8);
        EXPECT_TRUE(std::equal(c.count.begin(), c.count.end(), bytes.begin() + 4));

        x::H<zo::TransformReplayChannel> channel(new zo::TransformReplayChannel);
        EXPECT_EQ(replaytest::ReadInto(*channel, bytes), 0u);
        ASSERT_EQ(channel->GetTrack().GetKeys().size(), c.keys);
        EXPECT_EQ(channel->GetTrack().GetKeys().back().position.x, float(c.keys - 1));
        EXPECT_EQ(replaytest::Written(*channel), bytes);
    }
}

// Starts each case from filled channels, since only there can a half-finished read be seen to
// change something.
TEST(ReplayForms, MalformedChannelsFailWithTheReadErrorAndAppendNothing)
{
    const Bytes transform = TransformForm();
    const Bytes blender = BlenderForm();
    // Dropped bytes are counted from the end: 8 removes the interval and accumulated time, 8 + 44
    // the last transform key too, while the count still says two.
    const auto cut = [](const Bytes& bytes, size_t dropped) { return Bytes(bytes.begin(), bytes.end() - ptrdiff_t(dropped)); };
    const auto joined = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The count must be checked against the bytes left before memory is reserved for it; a failed
    // allocation would be another exception than the one expected.
    test::SffBuilder hugeKeys = Form();
    hugeKeys.Float(0).PackedCount(0xFFFFFFFFu).Floats({0.1f, 0});
    // 0x10000000 samples of 8 bytes are 0x80000000 bytes, which is negative in a signed 32-bit
    // size, while one sample's bytes follow.
    test::SffBuilder hugeSamples = Form();
    hugeSamples.Float(0).PackedCount(1).Float(0).PackedCount(0x10000000u).Floats({1, 0});
    // Even an empty blender key takes 5 bytes, so three need 15 and only 10 follow.
    test::SffBuilder moreKeysThanBytes = Form();
    moreKeysThanBytes.Float(0).PackedCount(3).Float(0).PackedCount(0).Float(0).PackedCount(0);
    enum Kind { Transform, Blender, Actor };
    const struct {
        const char* what;
        Kind kind;
        Bytes bytes;
    } cases[] = {
        {"nothing at all", Transform, {}},
        {"a key short", Transform, cut(transform, 8 + 44)},
        {"the interval and accumulated time missing", Transform, cut(transform, 8)},
        {"the accumulated time cut", Transform, cut(transform, 1)},
        {"four billion keys", Transform, FormBytes(hugeKeys)},
        {"nothing at all", Blender, {}},
        {"a sample count beyond the bytes", Blender, FormBytes(hugeSamples)},
        {"three keys in the bytes of two", Blender, FormBytes(moreKeysThanBytes)},
        {"the last sample cut", Blender, cut(blender, 8 + 1)},
        {"the node's part cut", Actor, joined(blender, cut(transform, 4))},
        {"the node's part missing", Actor, blender},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every channel holds the golden keys already; a failed read leaves them alone.
        x::H<zo::TransformReplayChannel> node(new zo::TransformReplayChannel);
        x::H<zo::AnimBlenderReplayChannel> animation(new zo::AnimBlenderReplayChannel);
        x::H<g::ActorReplayChannel> actor(new g::ActorReplayChannel);
        replaytest::ReadInto(*node, transform);
        replaytest::ReadInto(*animation, blender);
        replaytest::ReadInto(*actor, joined(blender, transform));
        // The casts give the branches one common type, which the conditional operator needs.
        zo::ReplayChannel* channel = c.kind == Transform ? static_cast<zo::ReplayChannel*>(node.GetPtr())
                                     : c.kind == Blender ? static_cast<zo::ReplayChannel*>(animation.GetPtr())
                                                         : static_cast<zo::ReplayChannel*>(actor.GetPtr());
        const Bytes before = replaytest::Written(*channel);
        // Starts as none, so a read that throws nothing fails the check below.
        uint32_t kind = x::fStreamException::none;
        try {
            replaytest::ReadInto(*channel, c.bytes);
        } catch (const x::fStreamException& error) {
            kind = error.GetKind();
        }
        EXPECT_EQ(kind, x::fStreamException::readError);
        // Compares whole forms, so a changed clock shows as well as an added key: the huge count
        // comes with clock 0 where the golden one is 0.5. For the actor, a good blender part must
        // not be kept when the node's part fails.
        EXPECT_EQ(replaytest::Written(*channel), before);
    }
}

} // namespace
