/*
 * Builds poses, tracks, channels and blenders in memory, so that the blending tests can state
 * their input as numbers. A Pose goes through Track or Still into an animation with one curve per
 * control; a test adds that to a bone's CompoundAnimC, and a channel picks the entry by its index.
 * SetOf nests channels, and BlenderOver puts the finished tree under a blender. A separate text
 * sink records what is drawn through it.
 */
#pragma once
#include "AnimTestSupport.h"

#include "engine/anim/zoAnimBlender.h"
#include "engine/anim/zoAnimBlenderChannelSet.h"
#include "engine/anim/zoCompoundAnimC.h"
#include "engine/anim/zoLinearAnim.h"
#include "engine/anim/zoTransformC.h"
#include "engine/scene/sff/zoTextSink.h"

#include <cmath>
#include <string>
#include <vector>

namespace blendtest {

using V3 = x::Vector3_<float>;

// Each non-zero component of a quarter turn's quaternion.
inline const float kRoot = std::sqrt(0.5f);

// Keeps every line drawn with the colour it was drawn in.
class RecordingTextSink : public zo::TextSink {
public:
    struct Line {
        float x, y;
        std::u16string text;
        float scale;
        x::Color4_<float> colour;
    };

    void DrawText(float x, float y, const char16_t* text, float scale) override
    {
        // The colour is copied with the line, so a later SetTextColor does not change lines
        // already drawn.
        lines.push_back({x, y, text, scale, colour});
    }
    x::Color4_<float> GetTextColor() const override { return colour; }
    void SetTextColor(const x::Color4_<float>& c) override { colour = c; }
    float GetLineSpacing() const override { return spacing; }

    std::vector<Line> lines;
    x::Color4_<float> colour{0.5f, 0.5f, 0.5f, 1};
    float spacing = 14;
};

// A pose as a track gives it: the same position, rotation and scale at every time.
struct Pose {
    V3 position;
    x::Quat rotation;
    V3 scale;
};

template <class Curve, class T>
x::H<Curve> Line(const T& from, const T& to, float length)
{
    // Two keys, at 0 and at length: with values 1 and 3 over 2 s, a linear curve gives 1.5 at 0.5
    // s.
    return animtest::Keyed<Curve, T>({{0.0f, from}, {length, to}});
}

// An animation whose three controls each play a straight-line curve from one pose to the
// other over the length.
inline x::H<zo::AnimC> Track(const Pose& from, const Pose& to, float length = 2)
{
    x::H<zo::PositionC> position(new zo::PositionC);
    position->GetControl().GetAnims().push_back(x::H<zo::Anim<V3>>(
        Line<zo::LinearAnim<V3>>(from.position, to.position, length).GetPtr()));
    // Play must come after the push and before a bone takes the track, as an entry keeps the curve
    // playing when it is made.
    position->GetControl().Play(0);
    x::H<zo::QuatRotationC> rotation(new zo::QuatRotationC);
    rotation->GetControl().GetAnims().push_back(x::H<zo::Anim<x::Quat>>(
        Line<zo::QuatAnim>(from.rotation, to.rotation, length).GetPtr()));
    rotation->GetControl().Play(0);
    x::H<zo::ScaleC> scale(new zo::ScaleC);
    scale->GetControl().GetAnims().push_back(x::H<zo::Anim<V3>>(
        Line<zo::LinearAnim<V3>>(from.scale, to.scale, length).GetPtr()));
    scale->GetControl().Play(0);
    x::H<zo::AnimC> anim(new zo::AnimC);
    anim->SetPosition(x::H<zo::BaseMatrixC>(position.GetPtr()));
    anim->SetRotation(x::H<zo::BaseMatrixC>(rotation.GetPtr()));
    anim->SetScale(x::H<zo::BaseMatrixC>(scale.GetPtr()));
    return anim;
}

// A track that holds one pose.
inline x::H<zo::AnimC> Still(const Pose& pose)
{
    // Both keys hold the same pose, so the phase at which a channel samples the track makes no
    // difference.
    return Track(pose, pose);
}

inline x::H<zo::AnimBlenderChannel> Channel(const std::u16string& name, int32_t index, float weight = 1)
{
    x::H<zo::AnimBlenderChannel> channel(new zo::AnimBlenderChannel);
    channel->SetName(name);
    channel->SetIndex(index);
    channel->SetWeight(weight);
    return channel;
}

// Null children are passed on to AddChannel like the others, which lets tests put gaps in a tree.
template <class Set = zo::AnimBlenderChannelSet>
x::H<Set> SetOf(const std::u16string& name, std::initializer_list<x::H<zo::AnimBlenderChannel>> children)
{
    x::H<Set> set(new Set);
    set->SetName(name);
    for (const x::H<zo::AnimBlenderChannel>& child : children)
        set->AddChannel(child);
    return set;
}

inline x::H<zo::AnimBlender> BlenderOver(const x::H<zo::AnimBlenderChannel>& root)
{
    x::H<zo::AnimBlender> blender(new zo::AnimBlender);
    blender->SetRoot(root);
    // FindChannel searches the map, not the tree, so channels added after this need another
    // rebuild to be found.
    blender->RebuildChannelMap();
    return blender;
}

// Compares component by component, so q and -q count as different although they are the same
// rotation.
inline void ExpectNear(const x::Quat& q, const x::Quat& expected)
{
    constexpr float kTolerance = 1e-5f;
    EXPECT_NEAR(q.x, expected.x, kTolerance);
    EXPECT_NEAR(q.y, expected.y, kTolerance);
    EXPECT_NEAR(q.z, expected.z, kTolerance);
    EXPECT_NEAR(q.w, expected.w, kTolerance);
}

} // namespace blendtest
