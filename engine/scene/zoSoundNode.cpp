/*
 * Keeps a positional sound in step with a scene node. SetSoundFilename loads the buffer and marks
 * it as not started; the next UpdateTransform places it, sends the stored parameters and starts
 * playback. The setters store their value and pass it on if a buffer exists, so properties may be
 * set in any order, before or after the file name.
 */
#include "engine/scene/zoSoundNode.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xPath.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundBuffer3D.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/frame/zoFrameTime.h"

#include <cmath>

namespace zo {

namespace {

// Frames shorter than this give no velocity: the division would only amplify noise.
constexpr float kMinFrameTime = 0.0001f;

} // namespace

SoundNode::~SoundNode() = default;

void SoundNode::SetSoundFilename(const std::u16string& name)
{
    // Stored before the checks, so the property reads back as set even when nothing could be
    // loaded. An empty name returns early and leaves the present sound in place.
    soundFilename_ = name;
    if (!g_Sound || name.empty())
        return;
    // The name comes from a data file: it may only reach into the data folders.
    if (!x::file::CheckDataName(name))
        return;
    // Loaded into a separate handle, so that a failed load keeps the previous sound and its
    // started state.
    x::H<SoundBuffer3D> loaded;
    try {
        LoadSoundBuffer3D(loaded, name, false, false);
    } catch (const x::Exception& e) {
        x::LogOutput(u"^1SoundNode: " + e.GetText() + u"\n");
        return;
    }
    if (loaded) {
        sound_ = loaded;
        // Makes the next update send all parameters to the new buffer, which hasn't received any
        // yet.
        started_ = false;
    }
}

void SoundNode::SetMinDistance(float distance)
{
    minDistance_ = distance;
    if (sound_)
        sound_->SetMinDistance(distance);
}

void SoundNode::SetMaxDistance(float distance)
{
    maxDistance_ = distance;
    if (sound_)
        sound_->SetMaxDistance(distance);
}

void SoundNode::SetVolume(float volume)
{
    volume_ = volume;
    if (sound_)
        sound_->SetVolume(volume);
}

void SoundNode::SetRepeatDelay(float minimum, float maximum)
{
    repeatDelay_ = {minimum, maximum};
    if (sound_)
        sound_->SetRepeatDelay(minimum, maximum);
}

void SoundNode::UpdateTransform()
{
    Node::UpdateTransform();
    if (!sound_)
        return;
    const x::Vector3_<float> p = GetWorldPosition();
    sound_->SetPosition(p.x, p.y, p.z);
    const float dt = FrameTime;
    // Velocity is the distance moved since the last update divided by the frame time: 0.5 units in
    // 0.02 seconds gives 25 per second. It has to be worked out before lastPosition_ is
    // overwritten below.
    lastVelocity_ = std::fabs(dt) < kMinFrameTime ? x::Vector3_<float>{0, 0, 0} : (p - lastPosition_) / dt;
    sound_->SetVelocity(lastVelocity_.x, lastVelocity_.y, lastVelocity_.z);
    lastPosition_ = p;
    if (!started_) {
        // Passing the stored values through the setters changes nothing in the node but forwards
        // them to the buffer, before Play so that the sound starts with the right volume and
        // distances.
        SetMinDistance(minDistance_);
        SetMaxDistance(maxDistance_);
        SetVolume(volume_);
        SetRepeatDelay(repeatDelay_.min, repeatDelay_.max);
        sound_->Play(true);
        started_ = true;
    }
}

void SoundNode::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SoundNode", &x::NewObject<SoundNode>);
    cls.AddProtectedProperty(u"SoundFilename", &SoundNode::GetSoundFilename, &SoundNode::SetSoundFilename,
                             u"Имя файла звука относительно корневого каталога игры");
    cls.AddProtectedProperty(u"MinDistance", &SoundNode::GetMinDistance, &SoundNode::SetMinDistance,
                             u"Расстояние на котором громкость звука начинает затухать");
    cls.AddProtectedProperty(u"MaxDistance", &SoundNode::GetMaxDistance, &SoundNode::SetMaxDistance,
                             u"Расстояние на котором громкость звука перестает затухать (звук не слышно)");
    cls.AddProtectedProperty(u"Volume", &SoundNode::GetVolume, &SoundNode::SetVolume, u"Громкость звука (от 0 до 1)");
    // A property carries a single value, so the two delays travel as one interval and
    // SetRepeatDelayInterval splits it.
    cls.AddProtectedProperty(u"RepeatDelay", &SoundNode::GetRepeatDelay, &SoundNode::SetRepeatDelayInterval,
                             u"Минимальная и максимальная задержка перед повторением звука");
}

} // namespace zo
