/*
 * Checks four classes that turn one control's value into a matrix: position, rotation by angles,
 * rotation by quaternion, and scale. A test sets the control's offset or gives it a curve, then
 * compares rows of the matrix or points mapped through it. The play test steps frames, since the
 * control moves on with frame time. The last tests save a control as a chunk and load it back,
 * then feed the reader chunks that break off or hold a bad count or kind.
 */
#include "AnimTestSupport.h"
#include "ControllerTestSupport.h"

#include "engine/anim/zoTransformC.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ErrorText.h"

#include <numbers>

namespace {

using controllertest::Bytes;
using controllertest::ExpectNear;
using V3 = x::Vector3_<float>;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

V3 Map(const x::Matrix4x4& m, const V3& p)
{
    return m * p;
}

TEST(SingleAnimation, RotationTurnsAboutXThenYThenZ)
{
    // The first three rows turn a quarter about one axis each and fix the sense of the turn. The
    // last two settle the order of X and Z: with Z first, (0, 1, 0) would go to (-1, 0, 0) and X
    // would leave it there, so the fourth row would fail.
    struct Case {
        V3 angles, point, expected;
    } cases[] = {
        {{0, 0, kHalfPi}, {1, 0, 0}, {0, 1, 0}},
        {{kHalfPi, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, kHalfPi, 0}, {0, 0, 1}, {1, 0, 0}},
        // X first, then Z: (0, 1, 0) goes to (0, 0, 1), which Z leaves alone.
        {{kHalfPi, 0, kHalfPi}, {0, 1, 0}, {0, 0, 1}},
        // Z last: (0, 0, 1) about X to (0, -1, 0), about Z to (1, 0, 0).
        {{kHalfPi, 0, kHalfPi}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angles.x << " " << c.angles.y << " " << c.angles.z);
        zo::RotationC rotation;
        rotation.GetControl().SetOffset(c.angles);
        const x::Matrix4x4 m = rotation.GetMatrix();
        ExpectNear(Map(m, c.point), c.expected.x, c.expected.y, c.expected.z);
        ExpectNear(controllertest::Row(m, 3), 0, 0, 0);
        EXPECT_EQ(m.m[3][3], 1.0f);
    }
}

TEST(SingleAnimation, ValuesBecomeTransforms)
{
    zo::PositionC position;
    position.GetControl().SetOffset({1, 2, 3});
    EXPECT_EQ(controllertest::Row(position.GetMatrix(), 3), (V3{1, 2, 3}));
    EXPECT_EQ(controllertest::Row(position.GetMatrix(), 0), (V3{1, 0, 0}));

    zo::ScaleC scale;
    scale.GetControl().SetOffset({2, 3, 4});
    EXPECT_EQ(Map(scale.GetMatrix(), {1, 1, 1}), (V3{2, 3, 4}));
    // Reset has to bring a scale back to 1 on each axis; a value of zero would flatten the matrix
    // instead of giving the identity.
    scale.Reset();
    EXPECT_EQ(scale.GetMatrix(), x::Matrix4x4::Identity);

    zo::QuatRotationC quat;
    const float h = std::sqrt(0.5f);
    quat.GetControl().SetOffset({0, 0, h, h});   // half a right angle about Z, twice
    ExpectNear(Map(quat.GetMatrix(), {1, 0, 0}), 0, 1, 0);
    quat.Reset();
    ExpectNear(Map(quat.GetMatrix(), {1, 0, 0}), 1, 0, 0);

    position.Reset();
    EXPECT_EQ(position.GetMatrix(), x::Matrix4x4::Identity);
    zo::RotationC rotation;
    rotation.GetControl().SetOffset({1, 2, 3});
    rotation.Reset();
    EXPECT_EQ(rotation.GetMatrix(), x::Matrix4x4::Identity);
}

// None registers a class: each reports "BaseMatrixC", yet clones keep the kind.
TEST(SingleAnimation, ReportBaseMatrixCAndCloneTheirKind)
{
    zo::PositionC position;
    zo::RotationC rotation;
    zo::QuatRotationC quat;
    zo::ScaleC scale;
    for (zo::BaseMatrixC* c : std::initializer_list<zo::BaseMatrixC*>{&position, &rotation, &quat, &scale}) {
        EXPECT_EQ(c->GetClass()->GetName(), u"BaseMatrixC");
        EXPECT_FALSE(c->IsStatic());
    }
    scale.GetControl().SetOffset({5, 5, 5});
    x::H<x::ManipulatedObject> clone(scale.Clone());
    // The class name cannot tell the kinds apart, so this cast is what proves that the clone is a
    // ScaleC.
    auto* copy = dynamic_cast<zo::ScaleC*>(clone.GetPtr());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMatrix().m[1][1], 5.0f);
}

class SingleAnimationPlay : public animtest::FrameTest {};

TEST_F(SingleAnimationPlay, ForwardsToTheControl)
{
    zo::PositionC position;
    // The curve runs from 0 to 4 over two seconds, so x grows by 2 a second.
    auto curve = animtest::Keyed<zo::LinearAnim<V3>, V3>({{0, {0, 0, 0}}, {2, {4, 0, 0}}});
    position.GetControl().GetAnims() = {x::H<zo::Anim<V3>>(curve.GetPtr())};
    position.GetControl().Play(0);
    position.SetPlaybackSpeed(2);
    EXPECT_FLOAT_EQ(position.GetPlaybackSpeed(), 2.0f);
    // A quarter second at speed 2 moves the time by 0.5, and at 2 units a second that puts x at 1.
    Frame(0.25f);
    EXPECT_FLOAT_EQ(position.GetTime(), 0.5f);
    EXPECT_FLOAT_EQ(position.GetMatrix().m[3][0], 1.0f);
    position.Update();   // the control advances when read, once a frame
    EXPECT_FLOAT_EQ(position.GetMatrix().m[3][0], 1.0f);
    position.SetCycle(true);
    EXPECT_TRUE(curve->GetCycle());
    // The curve is two seconds long and now cycles, so 7 wraps to 7 - 3 * 2 = 1.
    position.SetTime(7);
    EXPECT_FLOAT_EQ(position.GetTime(), 1.0f);
}

template <class C, class T>
void ExpectRoundTrip(uint16_t id, const T& value, x::H<zo::Anim<T>> curve)
{
    C c;
    // The empty slot in front of the curve has to survive the trip: the loaded list still has size
    // 2.
    c.GetControl().GetAnims() = {nullptr, curve};
    c.GetControl().SetOffset(value);
    const Bytes chunk = controllertest::SavedChunk(c);
    ASSERT_GE(chunk.size(), 4u);
    EXPECT_EQ(chunk[0] | chunk[1] << 8, id);
    EXPECT_EQ(Bytes(chunk.end() - 2, chunk.end()), (Bytes{50, 0}));
    x::H<C> loaded = controllertest::LoadedFrom<C>(chunk, id);
    EXPECT_EQ(loaded->GetControl().GetOffset(), value);
    EXPECT_EQ(loaded->GetControl().GetAnims().size(), 2u);
    // Saving the loaded object again must give the same bytes, which also covers what the getters
    // above do not show, such as the curve's keys.
    EXPECT_EQ(controllertest::SavedChunk(*loaded), chunk);
}

TEST(SingleAnimation, ChunksRoundTrip)
{
    auto v3 = [] { return x::H<zo::Anim<V3>>(animtest::Keyed<zo::LinearAnim<V3>, V3>({{0, {1, 2, 3}}, {1, {4, 5, 6}}}).GetPtr()); };
    ExpectRoundTrip<zo::PositionC>(zo::PositionControlID, V3{1, 2, 3}, v3());
    ExpectRoundTrip<zo::RotationC>(zo::RotationControlID, V3{0.5f, 0, 1}, v3());
    ExpectRoundTrip<zo::ScaleC>(zo::ScaleControlID, V3{2, 2, 2}, v3());
    x::H<zo::Anim<x::Quat>> quats(
        animtest::Keyed<zo::QuatAnim, x::Quat>({{0, {0, 0, 0, 1}}, {1, {0, 1, 0, 0}}}).GetPtr());
    ExpectRoundTrip<zo::QuatRotationC>(zo::QuatRotationControlID, x::Quat{0, 0, 1, 0}, quats);
}

TEST(SingleAnimation, BrokenChunksFailInTheReadersForm)
{
    // value, offset, rest anim and current anim of a 3D control, then its curve count.
    test::SffBuilder control;
    control.Id(zo::PositionControlID).Floats({0, 0, 0, 0, 0, 0}).Int32(-1).Int32(-1);
    // The expected positions add up from the layout: 7 bytes before the chunk, 2 of id, 24 of
    // floats, 8 of integers and 1 of count make 42, and the two bytes of NameID make 44. A field
    // added to the control moves both numbers.
    struct Case {
        const char* what;
        Bytes chunk;
        std::u16string text;
    } cases[] = {
        {"no curves, no close",
         test::SffBuilder(control).PackedCount(0).Id(zo::NameID).Build(), u"CloseID not found" + sfftest::At(44)},
        {"curves beyond the file", test::SffBuilder(control).PackedCount(200).Close().Build(),
         u"#PositionControl - fStreamException: readError" + sfftest::At(42)},
        {"a curve kind no factory makes", test::SffBuilder(control).PackedCount(1).PackedCount(7).Close().Build(),
         u"AnimControl_Vector3::Read(). Unknown anim type 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the 7 bytes the builder puts in front, so that the chunk begins at its id, as
        // those from SavedChunk do.
        const Bytes chunk(c.chunk.begin() + 7, c.chunk.end());
        const auto load = [&] { controllertest::LoadedFrom<zo::PositionC>(chunk, zo::PositionControlID); };
        EXPECT_EQ(pf::Utf16ToUtf8(test::ErrorText(load)), pf::Utf16ToUtf8(c.text));
    }
}

} // namespace
