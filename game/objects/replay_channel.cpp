/*
 * Samples a node's matrix or a blender's weights and phases into timed keys, and later blends
 * neighbouring keys back onto the target. Both channels leave timing and key lookup to their
 * track: Due decides when to sample, Append stamps the key, Advance moves the clock and GetSegment
 * gives two keys and a fraction. Appending or reading keys selects no current key, so after a
 * fresh recording or load Seek must be called before Play has an effect.
 */
#include "game/objects/replay_channel.h"

#include "base/xMathStream.h"
#include "base/xMatrix.h"
#include "engine/anim/zoMatrixC.h"

#include <algorithm>

namespace zo {

void ReplayChannel::DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"ReplayChannel"); }

// Eleven floats make 44 bytes: 4 for time, 12 for position, 16 for rotation and 12 for scale.
// ReadFrom and kMinBytes have to follow any change here.
void TransformReplayKey::WriteTo(x::Stream& stream) const { stream << time << position << rotation << scale; }

TransformReplayKey TransformReplayKey::ReadFrom(x::Stream& stream)
{
    TransformReplayKey key;
    stream >> key.time >> key.position >> key.rotation >> key.scale;
    return key;
}

void BlenderReplayKey::WriteTo(x::Stream& stream) const
{
    stream << time;
    stream.WritePackedCount(static_cast<uint32_t>(samples.size()));
    for (const auto& [weight, phase] : samples)
        stream << weight << phase;
}

BlenderReplayKey BlenderReplayKey::ReadFrom(x::Stream& stream)
{
    BlenderReplayKey key;
    stream >> key.time;
    // A sample is two floats, hence 8 bytes; the count is checked against what remains in the
    // stream before the resize allocates anything.
    const uint32_t count = stream.ReadCount(8);
    key.samples.resize(count);
    for (auto& [weight, phase] : key.samples)
        stream >> weight >> phase;
    return key;
}

void TransformReplayChannel::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"TransformReplayChannel", &x::NewObject<TransformReplayChannel>);
}

void TransformReplayChannel::SetTarget(x::ManipulatedObject* object) { target_ = x::DynamicCast<Node>(object); }

void TransformReplayChannel::Record(float frameTime)
{
    MatrixC* control = target_ ? target_->GetControl() : nullptr;
    float elapsed = 0;
    // Due is asked last because it adds the frame time and restarts the interval; frames without a
    // controller are therefore not counted.
    if (!control || !track_.Due(frameTime, elapsed))
        return;
    const x::Matrix4x4 m = control->GetMatrix();
    TransformReplayKey key;
    key.position = {m.m[3][0], m.m[3][1], m.m[3][2]};
    key.rotation.FromMatrix(m);
    // Each axis's scale is the length of its matrix row: a row (0, 2, 0) gives 2.
    const auto rowLength = [&m](int row) { return x::Vector3_<float>{m.m[row][0], m.m[row][1], m.m[row][2]}.Length(); };
    key.scale = {rowLength(0), rowLength(1), rowLength(2)};
    // The key is stamped with the time really passed: at an interval of 0.1 and frames of 0.04,
    // the third frame makes a key 0.12 after the last.
    track_.Append(std::move(key), elapsed);
}

void TransformReplayChannel::Play(float frameTime)
{
    MatrixC* control = target_ ? target_->GetControl() : nullptr;
    if (!control)
        return;
    // The clock must move before the segment is taken, since the fraction t is worked out from it.
    track_.Advance(frameTime);
    const auto segment = track_.GetSegment();
    if (!segment)
        return;
    const auto& [k0, k1, t] = *segment;
    const x::Vector3_<float> position = k0->position + (k1->position - k0->position) * t;
    const x::Vector3_<float> scale = k0->scale + (k1->scale - k0->scale) * t;
    x::Quat rotation;
    x::Quat::Slerp(rotation, k0->rotation, k1->rotation, t);
    x::Matrix4x4 m;
    rotation.GetMatrix(m);
    const float factors[3] = {scale.x, scale.y, scale.z};
    // Scale goes onto the rows, the same place Record measured it.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.m[row][column] *= factors[row];
    m.m[3][0] = position.x, m.m[3][1] = position.y, m.m[3][2] = position.z;
    control->SetMatrix(m);
}

void AnimBlenderReplayChannel::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AnimBlenderReplayChannel", &x::NewObject<AnimBlenderReplayChannel>);
}

void AnimBlenderReplayChannel::SetTarget(x::ManipulatedObject* object)
{
    target_ = x::DynamicCast<AnimBlender>(object);
}

void AnimBlenderReplayChannel::Record(float frameTime)
{
    float elapsed = 0;
    if (!target_ || !track_.Due(frameTime, elapsed))
        return;
    BlenderReplayKey key;
    for (const x::H<AnimBlenderChannel>& channel : target_->GetChannelList())
        key.samples.emplace_back(channel ? channel->GetWeight() : 0.0f, channel ? channel->GetPhase() : 0.0f);
    track_.Append(std::move(key), elapsed);
}

void AnimBlenderReplayChannel::Play(float frameTime)
{
    if (!target_)
        return;
    track_.Advance(frameTime);
    const auto segment = track_.GetSegment();
    if (!segment)
        return;
    const auto& [k0, k1, t] = *segment;
    const std::vector<x::H<AnimBlenderChannel>>& channels = target_->GetChannelList();
    // The blender may have gained or lost channels since recording, and the two keys may differ in
    // length; only indexes present in all three are touched.
    const size_t n = std::min({channels.size(), k0->samples.size(), k1->samples.size()});
    for (size_t i = 0; i < n; ++i) {
        AnimBlenderChannel* channel = channels[i].GetPtr();
        if (!channel)
            continue;
        const auto [w0, p0] = k0->samples[i];
        const auto [w1, p1] = k1->samples[i];
        channel->SetWeightNow((1 - t) * w0 + t * w1);
        float phase = 0;
        if (p1 >= p0) {
            phase = t * p1 + (1 - t) * p0;
        } else {
            // Between the keys the phase ran past the end and began again.
            phase = t * (p1 + 1) + (1 - t) * p0;
            // From 0.9 to 0.1 at t = 0.75 the sum is 0.75 * 1.1 + 0.25 * 0.9 = 1.05, which wraps
            // to 0.05.
            if (phase >= 1)
                phase -= 1;
        }
        channel->SetPhaseNow(phase);
    }
}

} // namespace zo
