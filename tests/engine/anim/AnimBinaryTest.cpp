/*
 * Checks the binary form of animation curves and controls, both against literal bytes and by
 * reading back what was written. Two helpers write an object into a memory stream and copy the
 * bytes out, Written for whole controls and CurveBytes for single curves, whose bytes are embedded
 * in the control's record. Reading goes through Read or ReadBinary into an object, and a stream
 * that was just written has to be set back to position 0 first. Damaged counts and curve kinds a
 * control cannot make must end in an exception.
 */
#include "AnimTestSupport.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/anim/zoAnimFactory.h"

#include <cstdint>
#include <vector>

namespace {

using animtest::Keyed;
using Bytes = std::vector<uint8_t>;

// Takes anything with a Write to a stream. The bytes are copied because the stream is gone when
// the function returns.
template <class Writable>
Bytes Written(Writable& object)
{
    x::mStream stream;
    object.Write(stream);
    return Bytes(stream.buffer, stream.buffer + stream.size);
}

// Gives the curve's own record, without the byte for its kind that a control puts in front of it.
Bytes CurveBytes(zo::Anim<float>& curve)
{
    x::mStream stream;
    curve.WriteBinary(stream);
    return Bytes(stream.buffer, stream.buffer + stream.size);
}

// One control with two entries, a cycling linear curve and an empty one. It serves as the input of
// the read and as the expected output of the write, so a change of the format on either side alone
// shows up.
const Bytes kGolden = {
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x02, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,
    0x00, 0x00, 0x40, 0x40, 0x01,
};

TEST(AnimBinary, GoldenControlRecordBothWays)
{
    // Built the way a reader leaves it: the value is what was stored, current is 0.
    x::mStream golden(kGolden.data(), static_cast<uint32_t>(kGolden.size()), true);
    zo::AnimControl<float> control;
    control.Read(golden);
    // The reader has to stop exactly at the end of the 37 bytes, since whatever follows in a
    // larger stream starts there.
    EXPECT_EQ(golden.position, 37u);
    EXPECT_EQ(control.GetCurrentAnim(), 0);
    EXPECT_EQ(control.GetOffset(), 0.5f);
    EXPECT_EQ(control.GetRestAnim(), -1);
    ASSERT_EQ(control.GetAnims().size(), 2u);
    // An empty entry keeps its slot, so the indices of current and rest still point at the same
    // curves after a read.
    EXPECT_FALSE(control.GetAnims()[1]);
    auto* linear = dynamic_cast<zo::LinearAnim<float>*>(control.GetAnims()[0].GetPtr());
    ASSERT_NE(linear, nullptr);
    EXPECT_TRUE(linear->GetCycle());
    ASSERT_EQ(linear->keys.size(), 2u);
    EXPECT_EQ(linear->keys[1].time, 2.0f);
    EXPECT_EQ(linear->keys[1].value, 3.0f);
    EXPECT_EQ(control.GetValue(), 1.5f);   // restarted: 1.0 at time 0, plus the offset

    // The same control built in code: played with no offset (value 1.0), then given its
    // offset, which a playing control adds only at its next advance.
    zo::AnimControl<float> made;
    auto curve = Keyed<zo::LinearAnim<float>, float>({{0, 1}, {2, 3}});
    curve->SetCycle(true);
    made.GetAnims() = {curve, nullptr};
    made.Play(0);
    made.SetOffset(0.5f);
    const Bytes bytes = Written(made);
    EXPECT_EQ(bytes, kGolden);
    // Inside the control the curve takes bytes 18 to 35. The byte before them is its kind and the
    // one after them is the empty entry.
    EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.begin() + 36), CurveBytes(*curve));
}

TEST(AnimBinary, CurveRecords)
{
    // With no keys just the flag byte and a count of 0 remain.
    zo::LinearAnim<float> empty;
    EXPECT_EQ(CurveBytes(empty), (Bytes{0x00, 0x00}));

    zo::BezierAnim<float> bezier;
    bezier.keys.resize(1);
    bezier.keys[0].value = 1;
    bezier.keys[0].in = 2;
    bezier.keys[0].out = -2;
    EXPECT_EQ(CurveBytes(bezier), (Bytes{0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0xC0}));

    // A sine curve has no keys and so no count: low, high and period follow the flag byte
    // directly.
    zo::SinAnim<float> sine;
    sine.low = 1;
    sine.high = 2;
    sine.period = 0.5f;
    EXPECT_EQ(CurveBytes(sine), (Bytes{0x00, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0x3F}));

    // The reserved bits travel unchanged.
    x::mStream flags(Bytes{0xFD, 0x00}.data(), 2, true);
    zo::LinearAnim<float> read;
    read.ReadBinary(flags);
    EXPECT_EQ(read.GetFlags(), 0xFD);
    EXPECT_TRUE(read.GetUpdateOffset());
    EXPECT_FALSE(read.GetCycle());
    EXPECT_EQ(CurveBytes(read), (Bytes{0xFD, 0x00}));
}

TEST(AnimBinary, ReadingResizesTheKeyList)
{
    // The target starts with more keys than the stream holds, so a read that just overwrote the
    // front would leave three old ones behind.
    auto five = Keyed<zo::BSplineAnim<float>, float>({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
    auto two = Keyed<zo::BSplineAnim<float>, float>({{0, 0}, {1, 6}});
    x::mStream stream;
    two->WriteBinary(stream);
    // Writing leaves the position at the end, where there is nothing to read.
    stream.position = 0;
    five->ReadBinary(stream);
    ASSERT_EQ(five->keys.size(), 2u);
    EXPECT_EQ(five->keys[1].value, 6);
    EXPECT_EQ(five->keys[0].c0, 1);   // coefficients from the read's own PreCalc
    EXPECT_EQ(five->keys[0].c3, -2);
}

TEST(AnimBinary, LongKeyCountForm)
{
    zo::LinearAnim<float> curve;
    curve.keys.resize(300);
    for (size_t i = 0; i < curve.keys.size(); ++i)
        curve.keys[i].time = static_cast<float>(i);
    const Bytes bytes = CurveBytes(curve);
    // One flag byte, three bytes of count and eight for the time and value of each key. 300 does
    // not fit into one byte, so 0xFF announces the longer form and 0x012C follows with its low
    // byte first.
    ASSERT_EQ(bytes.size(), 1u + 3u + 300u * 8u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x00, 0xFF, 0x2C, 0x01}));
    x::mStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    zo::LinearAnim<float> read;
    read.ReadBinary(stream);
    ASSERT_EQ(read.keys.size(), 300u);
    EXPECT_EQ(read.keys[299].time, 299);
}

TEST(AnimBinary, BadInputFailsTheRead)
{
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        // A key count far beyond the bytes that follow.
        {"key count", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 2, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x40}},
        // An entry count far beyond the bytes that follow.
        {"entry count", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        // Kinds no float control makes: the plain curve, the unassigned id, the rotation.
        {"kind 0", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1}},
        {"kind 7", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 7, 0, 0}},
        {"kind 8", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x::mStream stream(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), true);
        zo::AnimControl<float> control;
        // Just x::Exception and types derived from it pass, so a failed allocation caused by a
        // huge count would not be accepted in its place.
        EXPECT_THROW(control.Read(stream), x::Exception);
    }

    // A rotation control cannot read back the linear rotation curve it wrote.
    zo::AnimControl<x::Quat> rotation;
    // Writing does not check whether the kind can be read again, so the failure shows up in the
    // reader.
    rotation.GetAnims().push_back(Keyed<zo::LinearAnim<x::Quat>, x::Quat>({{0, {}}, {1, {}}}));
    x::mStream stream;
    rotation.Write(stream);
    stream.position = 0;
    zo::AnimControl<x::Quat> back;
    EXPECT_THROW(back.Read(stream), x::Exception);
}

TEST(AnimBinary, StoredCurrentWithoutCurveRestartsNothing)
{
    // None of the three names a curve: -1 is no index, 1 is the empty entry and 5 lies past the
    // end of the two entries.
    for (int32_t current : {-1, 1, 5}) {
        SCOPED_TRACE(current);
        zo::AnimControl<float> control;
        control.GetAnims() = {Keyed<zo::LinearAnim<float>, float>({{0, 1}, {1, 2}}), nullptr};
        // Nothing is playing, so the offset becomes the value at once and 2 is stored for both.
        control.SetOffset(2);
        x::mStream stream;
        control.Write(stream);
        // The current index takes bytes 12 to 15, low byte first. For -1 the upper three have to
        // be 0xFF as well, or the reader would see 255.
        stream.buffer[12] = static_cast<uint8_t>(current);
        stream.buffer[13] = stream.buffer[14] = stream.buffer[15] = current < 0 ? 0xFF : 0;
        stream.position = 0;
        zo::AnimControl<float> read;
        read.Read(stream);
        EXPECT_EQ(read.GetCurrentAnim(), -1);
        EXPECT_EQ(read.GetValue(), 2);   // the stored value
    }
}

// Every control type with every curve kind its reader makes: written, read into a new
// control, written again to the same bytes, and playing the same values.
template <class T>
void RoundTrip(std::initializer_list<int32_t> kinds, T a, T b)
{
    for (int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        // The curve comes from the factory by its kind, so a kind that the factory does not make
        // for T ends the test here.
        x::H<zo::Anim<T>> curve(zo::CreateAnim<T>(kind));
        ASSERT_TRUE(curve);
        curve->SetUpdateOffset(true);
        // A sine curve is set through its fields. The keyed kinds have key types of their own, so
        // they are filled through the base's ReadBinary from a stream built by hand.
        if (auto* sine = dynamic_cast<zo::SinAnim<T>*>(curve.GetPtr())) {
            sine->low = a;
            sine->high = b;
            sine->period = 0.75f;
        } else {
            x::mStream keys;
            // The order is the one the curve records use: the flag byte, the packed count and then
            // the keys, here at times 0, 1 and 2 with values a, b and a.
            keys << uint8_t(1);
            keys.WritePackedCount(3);
            const bool bezier = kind == zo::kAnimBezier;
            for (int i = 0; i < 3; ++i) {
                // A Bezier key carries two more values than the other kinds. Leaving them out
                // would shift the keys after it.
                keys << static_cast<float>(i) << (i == 1 ? b : a);
                if (bezier)
                    keys << b << a;
            }
            keys.position = 0;
            curve->ReadBinary(keys);
        }
        zo::AnimControl<T> control;
        // The curve stands second, so its index 1 differs from the rest index 0 and a reader that
        // swapped the two would be caught.
        control.GetAnims() = {nullptr, curve};
        control.SetOffset(a);
        control.SetRestAnim(0);
        control.Play(1);
        const Bytes first = Written(control);
        x::mStream stream(first.data(), static_cast<uint32_t>(first.size()), true);
        zo::AnimControl<T> read;
        read.Read(stream);
        // Bytes left over would go unnoticed in the comparison below if reader and writer both
        // ignored them.
        EXPECT_EQ(stream.position, first.size());
        EXPECT_EQ(Written(read), first);
        ASSERT_TRUE(read.GetAnims()[1]);
        EXPECT_EQ(read.GetAnims()[1]->GetAnimType(), kind);
        EXPECT_EQ(read.GetRestAnim(), 0);
        EXPECT_EQ(read.GetCurrentAnim(), 1);
        // The times take in the first key, a point between keys, a key hit exactly and the second
        // stretch. The curves are evaluated directly, so the controls' clocks and offsets play no
        // part.
        for (float t : {0.0f, 0.3f, 1.0f, 1.7f}) {
            T x0{}, x1{};
            curve->Evaluate(x0, t);
            read.GetAnims()[1]->Evaluate(x1, t);
            EXPECT_EQ(x0, x1) << t;
        }
    }
}

TEST(AnimBinary, RoundTripOfEveryControlAndKind)
{
    RoundTrip<float>({2, 3, 4, 5, 6}, 1.5f, -4);
    RoundTrip<x::Vector3_<float>>({2, 3, 4, 5, 6}, {1, 2, 3}, {-1, 0.5f, 8});
    RoundTrip<x::Vector4_<float>>({2, 3, 4, 5, 6}, {1, 2, 3, 4}, {-1, 0.5f, 8, 0});
    // Rotations go through with kind 8 alone, the kind that the float control refuses above.
    RoundTrip<x::Quat>({8}, {0, 0, 0, 1}, {0, 1, 0, 0});
}

TEST(AnimBinary, WriteOnlyControlsShareTheirNeighboursBytes)
{
    zo::AnimControl<x::Color4_<float>> colour;
    zo::AnimControl<x::Vector4_<float>> vector;
    // The same four numbers go into both controls, so equal bytes mean that the color is stored in
    // the vector's component order and with the same curve kind.
    colour.GetAnims().push_back(Keyed<zo::LinearAnim<x::Color4_<float>>, x::Color4_<float>>({{0, {1, 0.5f, 0, 1}}}));
    vector.GetAnims().push_back(Keyed<zo::LinearAnim<x::Vector4_<float>>, x::Vector4_<float>>({{0, {1, 0.5f, 0, 1}}}));
    colour.SetOffset({0.25f, 0, 0, 1});
    vector.SetOffset({0.25f, 0, 0, 1});
    EXPECT_EQ(Written(colour), Written(vector));

    zo::AnimControl<int32_t> ints;
    // With nothing playing, the offset is also the value, so -2 appears twice. The rest and
    // current indices follow as -1 each, then a single 0 for no entries, 17 bytes in all.
    ints.SetOffset(-2);
    EXPECT_EQ(Written(ints), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0x00}));
}

} // namespace
