#include "game/objects/sound_params.h"

#include "base/xException.h"
#include "base/xPath.h"
#include "engine/scene/zoCamera.h"
#include "script/console/zoConsolePrint.h"

#include <algorithm>

namespace g {

namespace {
// Beyond this distance from the camera a state's sound is silent.
constexpr float kSoundFadeDistance = 10000.0f;
} // namespace

void SoundParams::OnLoaded()
{
    if (Filename.empty() || !x::file::CheckDataName(Filename))
        return;
    // A sound that cannot be loaded leaves the state silent, not its actor unread.
    try {
        zo::LoadSoundGroup(sound_, Filename, false, true);
    } catch (const x::Exception& error) {
        zo::ConsolePrint(u"^1SoundParams: " + error.GetText());
    }
}

void SoundParams::Play()
{
    if (sound_)
        sound_->Play(0, std::clamp(Volume * attenuation_, 0.0f, 1.0f), false);
}

void SoundParams::Stop()
{
    if (sound_)
        sound_->Stop();
}

void SoundParams::SetPosition(const x::Vector3_<float>& position)
{
    zo::Camera* camera = zo::Camera::current.Get();
    if (!sound_ || !camera)
        return;
    const float distance = std::min((position - camera->GetEye()).Length(), kSoundFadeDistance);
    attenuation_ = 1 - distance * 0.0001f;
}

void SoundParams::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SoundParams", &x::NewObject<SoundParams>);
    cls.AddPublicProperty(u"Filename", &SoundParams::Filename);
    cls.AddPublicProperty(u"Volume", &SoundParams::Volume);
}

} // namespace g
