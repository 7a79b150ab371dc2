/*
 * Tests the bone controller that mixes its tracks into one matrix, and AnimC, which composes
 * position, rotation and scale. A bone gets entries through AddAnim and a blender whose channels
 * pick entries by index; its matrix is read after Update. The last tests load AnimC from chunks
 * built in memory and compare matrices, saved bytes and error text.
 */
#include "BlendTestSupport.h"
#include "ControllerTestSupport.h"

#include "base/xClassBuilder.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ErrorText.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using blendtest::Channel;
using blendtest::kRoot;
using blendtest::Pose;
using blendtest::Still;
using blendtest::V3;
using controllertest::Bytes;
using controllertest::Row;

// No part is an identity and the scale differs on each axis, so a part left out or axes swapped
// show in the matrix.
const Pose kTurned{{4, 5, 6}, {0, 0, kRoot, kRoot}, {2, 3, 4}};

x::H<zo::AnimBlender> OneChannel(int32_t index, float weight)
{
    return blendtest::BlenderOver(Channel(u"c", index, weight));
}

TEST(CompoundAnim, IdentityWhenNothingContributes)
{
    struct Case {
        const char* what;
        bool blender;
        int32_t index;
        float weight;
    } cases[] = {
        {"no blender", false, 0, 1},
        {"channel without weight", true, 0, 0},
        {"no entry at the channel's index", true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zo::CompoundAnimC bone;
        // The entry itself has weight 1, so only the case's own condition can keep it out.
        bone.AddAnim(Still(kTurned), 1);
        if (c.blender)
            bone.SetBlender(OneChannel(c.index, c.weight));
        bone.Update();
        EXPECT_EQ(bone.GetMatrix(), x::Matrix4x4::Identity);
        // Update marks the bone as changed even when the result is the identity.
        EXPECT_TRUE(bone.IsChanged());
    }
    // A blender without a root, and no entries at all.
    zo::CompoundAnimC empty;
    empty.SetBlender(x::H<zo::AnimBlender>(new zo::AnimBlender));
    empty.Update();
    EXPECT_EQ(empty.GetMatrix(), x::Matrix4x4::Identity);
}

TEST(CompoundAnim, OneEntryReproducesItsCurvesAtTheChannelsPhase)
{
    // From kTurned to twice its position over 2 s; phase 0.5 is one second in.
    Pose to = kTurned;
    // Only the position moves, so the rotation and scale expected below are those of kTurned.
    to.position = {8, 10, 12};
    zo::CompoundAnimC bone;
    bone.AddAnim(blendtest::Track(kTurned, to, 2), 1);
    auto blender = OneChannel(0, 1);
    blender->GetRoot()->SetPhase(0.5f);
    bone.SetBlender(blender);
    bone.Update();
    // Rows 0 to 2 show where the scaled axes go and row 3 holds the translation.
    const x::Matrix4x4 m = bone.GetMatrix();
    // Scale first, then the quarter turn about Z: X goes to Y, Y to -X.
    controllertest::ExpectNear(Row(m, 0), 0, 2, 0);
    controllertest::ExpectNear(Row(m, 1), -3, 0, 0);
    controllertest::ExpectNear(Row(m, 2), 0, 0, 4);
    // Halfway between the keys: (4 + 8) / 2 = 6, (5 + 10) / 2 = 7.5 and (6 + 12) / 2 = 9.
    EXPECT_EQ(Row(m, 3), (V3{6, 7.5f, 9}));
    EXPECT_EQ(m.m[3][3], 1);
}

TEST(CompoundAnim, EntriesByIndex)
{
    zo::CompoundAnimC bone;
    x::H<zo::AnimC> track = Still(kTurned);
    bone.AddAnim(track, 0.5f);
    // A null track still takes a place, so the indices the channels use stay in step with the
    // order of the AddAnim calls.
    bone.AddAnim(nullptr, 1);
    ASSERT_EQ(bone.GetAnimCount(), 2);
    EXPECT_EQ(bone.GetAnimInfo(0)->m_pAnim.GetPtr(), track.GetPtr());
    EXPECT_EQ(bone.GetAnimWeight(0), 0.5f);
    // An index out of range reads as null or 0, and writing a weight there does nothing.
    EXPECT_EQ(bone.GetAnimInfo(2), nullptr);
    EXPECT_EQ(bone.GetAnimInfo(-1), nullptr);
    EXPECT_EQ(bone.GetAnimWeight(2), 0);
    bone.SetAnimWeight(2, 7);
    bone.SetAnimWeight(-1, 7);
    bone.SetAnimWeight(1, 0.25f);
    EXPECT_EQ(bone.GetAnimWeight(1), 0.25f);
    EXPECT_FALSE(bone.GetAnimInfo(1)->positionAnim);
}

TEST(CompoundAnim, EntriesKeepTheCurvesPlayedWhenTheyWereMade)
{
    x::H<zo::AnimC> track = Still(kTurned);
    zo::CompoundAnimC::AnimInfo entry(track, 1);
    auto* position = dynamic_cast<zo::PositionC*>(track->GetPosition());
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(entry.positionAnim.GetPtr(), position->GetControl().GetAnims()[0].GetPtr());
    EXPECT_TRUE(entry.rotationAnim);
    EXPECT_TRUE(entry.scaleAnim);
    // The entry holds its own handle on the curve, so emptying the control does not take it away.
    position->GetControl().GetAnims().clear();
    EXPECT_TRUE(entry.positionAnim);

    // Euler angles, a control that plays nothing, a path: no curve.
    x::H<zo::AnimC> other(new zo::AnimC);
    // Reset fills in children without curves; the rotation it makes uses Euler angles.
    other->Reset();
    zo::CompoundAnimC::AnimInfo none(other, 1);
    EXPECT_FALSE(none.positionAnim);
    EXPECT_FALSE(none.rotationAnim);
    EXPECT_FALSE(none.scaleAnim);

    // Made by name, as a description makes it: no curves.
    x::H<x::ManipulatedObject> named(x::ClassRegistry::Instance().CreateObject(u"AnimInfo"));
    auto* byName = x::DynamicCast<zo::CompoundAnimC::AnimInfo>(named.GetPtr());
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->m_fWeight, 0);
    EXPECT_FALSE(byName->m_pAnim);
}

// The copy's entries are built anew around cloned tracks, so their curves are picked up from the
// clones.
TEST(CompoundAnim, CopyRemakesEveryEntryFromAClone)
{
    zo::CompoundAnimC bone;
    bone.AddAnim(Still(kTurned), 1);
    bone.AddAnim(nullptr, 0.5f);
    bone.SetBlender(OneChannel(0, 1));
    x::H<zo::CompoundAnimC> copy(static_cast<zo::CompoundAnimC*>(bone.Clone()));
    ASSERT_EQ(copy->GetAnimCount(), 2);
    EXPECT_NE(copy->GetAnimInfo(0)->m_pAnim.GetPtr(), bone.GetAnimInfo(0)->m_pAnim.GetPtr());
    EXPECT_TRUE(copy->GetAnimInfo(0)->positionAnim);
    // Entries without a track are copied too, which keeps the indices the cloned blender uses
    // valid.
    EXPECT_FALSE(copy->GetAnimInfo(1)->m_pAnim);
    EXPECT_EQ(copy->GetAnimWeight(1), 0.5f);
    EXPECT_NE(copy->GetBlender().GetPtr(), bone.GetBlender().GetPtr());
    // The matrix is worked out in Update, so both are updated before they are compared.
    copy->Update();
    bone.Update();
    EXPECT_EQ(copy->GetMatrix(), bone.GetMatrix());
}

TEST(CompoundAnim, SpeedAndTimeOverTheEntries)
{
    zo::CompoundAnimC bone;
    // With no entries the mean must be 0 and not a division by zero.
    EXPECT_EQ(bone.GetPlaybackSpeed(), 0);
    EXPECT_EQ(bone.GetTime(), 0);
    x::H<zo::AnimC> a = Still(kTurned), b = Still(kTurned);
    bone.AddAnim(a, 1);
    bone.AddAnim(b, 1);
    // The null entry is passed over when the speed is set but still counts in the mean.
    bone.AddAnim(nullptr, 1);
    bone.SetPlaybackSpeed(3);
    EXPECT_EQ(a->GetPlaybackSpeed(), 3);
    // Two entries with an animation, three entries: (3 + 3) / 3.
    EXPECT_EQ(bone.GetPlaybackSpeed(), 2);
    bone.SetCycle(false);
    EXPECT_FALSE(bone.IsStatic());
}

TEST(CompoundAnimClasses, RegisteredWithoutABase)
{
    x::StdClass* compound = zo::CompoundAnimC::GetStaticClass();
    EXPECT_EQ(pf::Utf16ToUtf8(compound->GetName()), "CompoundAnimC");
    EXPECT_EQ(compound->GetBaseCount(), 0);
    EXPECT_NE(compound->FindChildProperty(u"Blender"), nullptr);
    zo::CompoundAnimC bone;
    // No base is registered, so x::DynamicCast finds no way to MatrixC. AnimC below does register
    // it.
    EXPECT_EQ(x::DynamicCast<zo::MatrixC>(&bone), nullptr);

    x::StdClass* info = zo::CompoundAnimC::AnimInfo::GetStaticClass();
    EXPECT_EQ(pf::Utf16ToUtf8(info->GetName()), "AnimInfo");
    EXPECT_NE(info->FindChildProperty(u"m_pAnim"), nullptr);
    EXPECT_NE(info->FindProperty(u"m_fWeight"), nullptr);

    x::StdClass* anim = zo::AnimC::GetStaticClass();
    EXPECT_EQ(pf::Utf16ToUtf8(anim->GetName()), "AnimC");
    ASSERT_EQ(anim->GetBaseCount(), 1);
    EXPECT_EQ(anim->GetBase(0), zo::MatrixC::GetStaticClass());
    for (const char16_t* child : {u"position", u"rotation", u"scale"})
        EXPECT_NE(anim->FindChildProperty(child), nullptr);
}

// The sum is divided by 3 however many children there are: 3 + 3 gives 6 / 3 = 2, the same as 1 +
// 2 + 3.
TEST(AnimC, SpeedAndTimeAreAThirdOfTheSumOverThePresentChildren)
{
    struct Case {
        const char* what;
        std::vector<float> speeds;
        float expected;
    } cases[] = {
        {"three", {1, 2, 3}, 2},
        {"two", {3, 3}, 2},
        {"none", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zo::AnimC anim;
        x::H<zo::BaseMatrixC> children[] = {x::H<zo::BaseMatrixC>(new zo::PositionC),
                                            x::H<zo::BaseMatrixC>(new zo::RotationC),
                                            x::H<zo::BaseMatrixC>(new zo::ScaleC)};
        for (size_t i = 0; i < c.speeds.size(); ++i)
            children[i]->SetPlaybackSpeed(c.speeds[i]);
        // Children are attached in the order position, rotation, scale, as many as the case has
        // speeds; with none the speed is 0.
        if (c.speeds.size() > 0)
            anim.SetPosition(children[0]);
        if (c.speeds.size() > 1)
            anim.SetRotation(children[1]);
        if (c.speeds.size() > 2)
            anim.SetScale(children[2]);
        EXPECT_FLOAT_EQ(anim.GetPlaybackSpeed(), c.expected);
    }
}

TEST(AnimC, ComposesScaleRotationPositionOnlyWithAllThree)
{
    zo::AnimC anim;
    x::H<zo::PositionC> position(new zo::PositionC);
    position->GetControl().SetOffset({1, 2, 3});
    anim.SetPosition(x::H<zo::BaseMatrixC>(position.GetPtr()));
    // With rotation and scale missing, Update composes nothing: the offset does not reach the
    // matrix and the changed mark stays off.
    anim.Update();
    EXPECT_EQ(anim.GetMatrix(), x::Matrix4x4::Identity);
    EXPECT_FALSE(anim.IsChanged());

    // Reset makes the missing children and resets the one there.
    anim.Reset();
    ASSERT_NE(anim.GetRotation(), nullptr);
    ASSERT_NE(anim.GetScale(), nullptr);
    EXPECT_EQ(anim.GetPosition(), position.GetPtr());
    // The reset dropped the offset set above, so it has to be set again.
    position->GetControl().SetOffset({1, 2, 3});
    dynamic_cast<zo::ScaleC*>(anim.GetScale())->GetControl().SetOffset({2, 2, 2});
    dynamic_cast<zo::RotationC*>(anim.GetRotation())->GetControl().SetOffset({0, 0, std::numbers::pi_v<float> / 2});
    anim.Update();
    EXPECT_TRUE(anim.IsChanged());
    const x::Matrix4x4 m = anim.GetMatrix();
    // X scaled by 2 is (2, 0, 0), the quarter turn about Z makes it (0, 2, 0), and the offset (1,
    // 2, 3) moves it to (1, 4, 3).
    controllertest::ExpectNear(m * V3{1, 0, 0}, 1, 4, 3);
    EXPECT_FALSE(anim.IsStatic());

    // A copy clones each child.
    zo::AnimC copy(anim);
    EXPECT_NE(copy.GetPosition(), anim.GetPosition());
    EXPECT_TRUE(dynamic_cast<zo::PositionC*>(copy.GetPosition()));
    copy.Update();
    EXPECT_EQ(copy.GetMatrix(), m);
}

// An anim control chunk of the children's chunks as their own writers write them.
Bytes AnimControlChunk(std::initializer_list<Bytes> children)
{
    test::SffBuilder chunk;
    chunk.Id(zo::AnimControlID);
    for (const Bytes& child : children)
        chunk.Raw(child);
    // Closed after the children, so that their chunks lie inside this one.
    chunk.Close();
    const Bytes all = chunk.Build();
    return Bytes(all.begin() + 7, all.end());
}

TEST(AnimC, LoadTakesTheLastChildOfEachKind)
{
    zo::RotationC euler;
    euler.GetControl().SetOffset({1, 0, 0});
    zo::QuatRotationC quat;
    quat.GetControl().SetOffset({0, 0, kRoot, kRoot});
    zo::ScaleC scale;
    scale.GetControl().SetOffset({2, 2, 2});
    // Two rotations, the Euler one first: the later quaternion must replace it.
    const Bytes chunk = AnimControlChunk({controllertest::SavedChunk(euler), controllertest::SavedChunk(quat),
                                  controllertest::SavedChunk(scale)});
    x::H<zo::AnimC> anim = controllertest::LoadedFrom<zo::AnimC>(chunk, zo::AnimControlID);
    EXPECT_TRUE(dynamic_cast<zo::QuatRotationC*>(anim->GetRotation()));
    EXPECT_TRUE(dynamic_cast<zo::PositionC*>(anim->GetPosition()));   // made by the reset
    anim->Update();
    // X is doubled and turned to Y by the quaternion. The Euler turn is about X and would have
    // left (2, 0, 0).
    controllertest::ExpectNear(anim->GetMatrix() * V3{1, 0, 0}, 0, 2, 0);

    // Saved again: the three children in the order position, rotation, scale.
    const Bytes saved = controllertest::SavedChunk(*anim);
    x::H<zo::AnimC> again = controllertest::LoadedFrom<zo::AnimC>(saved, zo::AnimControlID);
    again->Update();
    EXPECT_EQ(again->GetMatrix(), anim->GetMatrix());
    // Compared with the first save and not with chunk, which has two rotations and no position.
    EXPECT_EQ(controllertest::SavedChunk(*again), saved);
}

TEST(AnimC, OtherChildrenAreRefused)
{
    // MatrixC is the registered base of AnimC, yet it is not one of the kinds AnimC takes as a
    // child.
    zo::MatrixC matrix;
    const Bytes chunk = AnimControlChunk({controllertest::SavedChunk(matrix)});
    auto reader = sfftest::ReaderOver(test::SffBuilder().Raw(chunk).Build());
    // Load expects the chunk's id to have been read already.
    reader->ReadChunkId();
    zo::AnimC anim;
    const std::string error = pf::Utf16ToUtf8(test::ErrorText([&] { anim.Load(*reader); }));
    EXPECT_NE(error.find("Invalid child of AnimC"), std::string::npos) << error;
    EXPECT_NE(error.find("sffFilename"), std::string::npos) << error;
}

} // namespace
