// The live actors' channels: one animation list a figure, and a node file a channel whose
// bones carry key curves. A bone's curves turn it about its joint: its position key is
// the joint less the turned joint, so that the blended pose pivots where the body bends.
#include "base/xFormat.h"
#include "base/xMatrix.h"
#include "engine/anim/zoAnimBlender.h"
#include "engine/anim/zoAnimBlenderChannelSet.h"
#include "engine/anim/zoAnimC.h"
#include "engine/anim/zoLinearAnim.h"
#include "engine/anim/zoTransformC.h"
#include "game/table/onlooker.h"
#include "tools/datagen/actor_figure.h"
#include "tools/datagen/scene_parts.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace datagen::actor {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Keys a second: claps need the finer steps to keep their rhythm.
constexpr float kKeysPerSecond = 10.0f, kClapKeysPerSecond = 30.0f;
// How fast a channel fades in or out, in weight a second.
constexpr float kFadeSpeed = 2.0f;

const V3 kPitchAxis{1, 0, 0}, kYawAxis{0, 1, 0}, kRollAxis{0, 0, 1};

// One channel as a function of time: BoneTrack samples pose at evenly spaced times and turns the
// result into keys.
struct ChannelMotion {
    const char16_t* file;                          // beside the list
    float length;                                  // seconds, the curves' too
    float keysPerSecond;
    // Returns the pose of all bones at once; BoneTrack picks out the one it needs, so the function
    // is called again for each bone and key.
    std::function<Pose(float t, float length)> pose;
};

// 0 at both ends of the motion, 1 in its middle.
float Envelope(float t, float length)
{
    // The square makes the slope 0 at both ends too, so a motion starts and stops softly. A
    // quarter of the way in, the value is 0.5.
    const float s = std::sin(kPi * t / length);
    return s * s;
}

// The quaternion product a times b, with the parts in the order x, y, z, w. The order of the
// factors matters: swapping them gives a different turn.
x::Quat Times(const x::Quat& a, const x::Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Breathing: the chest rises and sinks, the head sways a little.
Pose Idle(float t, float length)
{
    Pose p = RestPose();
    // One full sine over the length, so the last key equals the first and the channel can repeat
    // without a jump. The head's sine is shifted by 1 radian, so that it does not move in step
    // with the chest.
    const float breath = std::sin(2 * kPi * t / length);
    p[kSpine] = Turn(kPitchAxis, -1.5f * breath);
    p[kHead] = Turn(kYawAxis, 3.0f * std::sin(2 * kPi * t / length + 1.0f));
    return p;
}

// Hands raised before the chest, brought together claps times in the channel.
Pose Applause(float t, float length, int claps, float raise)
{
    Pose p = RestPose();
    // Runs from 0 to 1 and back once for each clap, which moves inward between 8 and 24. A whole
    // number of claps ends where it began, so the channel can repeat.
    const float beat = 0.5f - 0.5f * std::cos(2 * kPi * float(claps) * t / length);
    const float inward = 8.0f + 16.0f * beat;
    p[kLeftUpperArm] = Turn(kPitchAxis, -15.0f);
    p[kRightUpperArm] = Turn(kPitchAxis, -15.0f);
    p[kLeftForearm] = Times(Turn(kPitchAxis, -raise), Turn(kYawAxis, inward));
    p[kRightForearm] = Times(Turn(kPitchAxis, -raise), Turn(kYawAxis, -inward));
    p[kHead] = Turn(kPitchAxis, -4.0f);
    return p;
}

Pose HeadTurn(float t, float length, float yaw, float nod)
{
    Pose p = RestPose();
    const float e = Envelope(t, length);
    // Both angles follow the same envelope: the head starts at rest, reaches yaw and nod in the
    // middle of the channel and comes back.
    p[kHead] = Times(Turn(kYawAxis, yaw * e), Turn(kPitchAxis, nod * e));
    return p;
}

Pose Lean(float t, float length, float forward, float aside)
{
    Pose p = RestPose();
    const float e = Envelope(t, length);
    p[kSpine] = Times(Turn(kPitchAxis, forward * e), Turn(kRollAxis, aside * e));
    // The head turns against the spine, by 0.6 of the forward lean and half of the sideways one,
    // so it tips less than the body. A forward lean of 15 gives -9 for the head.
    p[kHead] = Times(Turn(kPitchAxis, -0.6f * forward * e), Turn(kRollAxis, -0.5f * aside * e));
    return p;
}

// The channels in the spectator's order.
std::vector<ChannelMotion> Channels()
{
    // AnimationList pairs these entries with kChannelNames by index, so reordering, adding or
    // removing one here means the same change there. Four claps in one second at 30 keys a second
    // leave 7.5 keys for each clap; at 10 there would be only 2.5.
    return {
        {u"idle.sff", 4.0f, kKeysPerSecond, Idle},
        {u"clap0.sff", 1.0f, kClapKeysPerSecond, [](float t, float l) { return Applause(t, l, 4, 50.0f); }},
        {u"clap1.sff", 1.2f, kClapKeysPerSecond, [](float t, float l) { return Applause(t, l, 5, 60.0f); }},
        {u"clap2.sff", 0.9f, kClapKeysPerSecond, [](float t, float l) { return Applause(t, l, 3, 42.0f); }},
        {u"motion0.sff", 4.0f, kKeysPerSecond, [](float t, float l) { return HeadTurn(t, l, 35.0f, 0.0f); }},
        {u"motion1.sff", 4.0f, kKeysPerSecond, [](float t, float l) { return HeadTurn(t, l, -30.0f, 8.0f); }},
        {u"motion2.sff", 5.0f, kKeysPerSecond, [](float t, float l) { return Lean(t, l, 15.0f, 0.0f); }},
        {u"motion3.sff", 4.0f, kKeysPerSecond, [](float t, float l) { return Lean(t, l, 0.0f, 8.0f); }},
        {u"motion4.sff", 3.0f, kKeysPerSecond, [](float t, float l) { return HeadTurn(t, l, 10.0f, -12.0f); }},
    };
}

// Appends at the end without sorting, so callers must add keys in rising time.
template <class Curve, class T>
void AddKey(Curve& curve, float time, const T& value)
{
    curve.keys.emplace_back();
    curve.keys.back().time = time;
    curve.keys.back().value = value;
}

// Every bone's three curves over the whole length, so that each entry blends.
x::H<zo::AnimC> BoneTrack(const ChannelMotion& motion, const V3& joint, int bone)
{
    x::H<zo::LinearAnim<V3>> position(new zo::LinearAnim<V3>), scale(new zo::LinearAnim<V3>);
    x::H<zo::QuatAnim> rotation(new zo::QuatAnim);
    // Rounded up, and the times are then spread evenly, so the last key falls on the channel's end
    // even if the product is not whole. Idle has 4 * 10 = 40 steps and thus 41 keys.
    const int steps = int(std::ceil(motion.length * motion.keysPerSecond));
    for (int k = 0; k <= steps; ++k) {
        const float t = motion.length * float(k) / float(steps);
        const x::Quat q = motion.pose(t, motion.length)[size_t(bone)];
        x::Matrix4x4 turn;
        q.GetMatrix(turn);
        V3 turned;
        x::Matrix4x4::TransformPoint(turned, joint, turn);
        // Position and rotation together leave the joint where it was. A joint at (0, 1, 0) under
        // a half turn about z lands at (0, -1, 0); the key (0, 2, 0) brings it back to (0, 1, 0).
        AddKey(*position, t, joint - turned);
        AddKey(*rotation, t, q);
    }
    // The scale stays 1, but it gets a key at each end so that its curve spans the same time as
    // the others.
    AddKey(*scale, 0.0f, V3{1, 1, 1});
    AddKey(*scale, motion.length, V3{1, 1, 1});
    // Called once all keys are in; keys added later would not be covered.
    position->PreCalc();
    rotation->PreCalc();
    scale->PreCalc();

    x::H<zo::PositionC> p(new zo::PositionC);
    p->GetControl().GetAnims().push_back(x::H<zo::Anim<V3>>(position.GetPtr()));
    // Selects the curve by index, so it must be pushed first.
    p->GetControl().Play(0);
    x::H<zo::QuatRotationC> r(new zo::QuatRotationC);
    r->GetControl().GetAnims().push_back(x::H<zo::Anim<x::Quat>>(rotation.GetPtr()));
    r->GetControl().Play(0);
    x::H<zo::ScaleC> s(new zo::ScaleC);
    s->GetControl().GetAnims().push_back(x::H<zo::Anim<V3>>(scale.GetPtr()));
    s->GetControl().Play(0);
    x::H<zo::AnimC> track(new zo::AnimC);
    track->SetPosition(x::H<zo::BaseMatrixC>(p.GetPtr()));
    track->SetRotation(x::H<zo::BaseMatrixC>(r.GetPtr()));
    track->SetScale(x::H<zo::BaseMatrixC>(s.GetPtr()));
    return track;
}

GeneratedFile ChannelFile(const ChannelMotion& motion, const Build& build, const std::u16string& folder)
{
    const std::vector<V3> joints = Joints(build);
    std::vector<x::H<zo::Node>> nodes;
    for (int i = 0; i < kBoneCount; ++i) {
        x::H<zo::Node> node(new zo::Node);
        node->name = node->maxName = kBones[i].name;
        node->SetControl(BoneTrack(motion, joints[size_t(i)], i).GetPtr());
        // Relies on kBones listing a parent before its children: nodes holds only the bones built
        // so far. A negative parent marks a bone without one.
        if (kBones[i].parent >= 0)
            nodes[size_t(kBones[i].parent)]->AddChild(node.GetPtr());
        nodes.push_back(node);
    }
    // Only the root is passed on; the other bones are reached as its children.
    return SavedNodeFile(nodes[kRoot].GetPtr(), folder + motion.file);
}

GeneratedFile AnimationList(const std::vector<ChannelMotion>& motions, const std::u16string& folder)
{
    x::H<zo::AnimBlenderChannelSet> all(new zo::AnimBlenderChannelSet);
    all->SetName(u"All");
    for (size_t i = 0; i < motions.size(); ++i) {
        x::H<zo::AnimBlenderChannel> channel(new zo::AnimBlenderChannel);
        channel->SetName(g::SnkSpectator::kChannelNames[i]);
        channel->SetFilename(motions[i].file);
        channel->SetLength(motions[i].length);
        channel->SetTargetSpeed(kFadeSpeed);
        // Idle starts at full weight and the others at 0, so a figure is idling until something
        // changes the weights.
        channel->SetWeight(i == g::SnkSpectator::Idle ? 1.0f : 0.0f);
        all->AddChannel(channel);
    }
    x::H<zo::AnimBlender> blender(new zo::AnimBlender);
    blender->SetRoot(all);
    return SavedObjectFile(*blender, folder + u"animations.xml");
}

} // namespace

std::vector<GeneratedFile> MakeAnimations()
{
    // Both figures share the motions, but the channel files are made for each, since the joints
    // depend on the build. With nine channels and a list this gives 2 * (1 + 9) = 20 files.
    const std::vector<ChannelMotion> motions = Channels();
    std::vector<GeneratedFile> files;
    for (int figure = 0; figure < 2; ++figure) {
        const std::u16string folder = x::FormatString(u"actors\\%s\\", kFigureFolders[figure]);
        files.push_back(AnimationList(motions, folder));
        for (const ChannelMotion& motion : motions)
            files.push_back(ChannelFile(motion, FigureBuild(figure), folder));
    }
    return files;
}

} // namespace datagen::actor
