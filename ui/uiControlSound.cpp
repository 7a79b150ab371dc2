#include "ui/uiControlSound.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xPath.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundGroup.h"

namespace ui {

void LoadControlSound(x::H<zo::SoundBuffer>& sound, const std::u16string& name)
{
    if (!zo::g_Sound || !zo::g_Sound->GetInterface())
        return;
    if (name.empty() || !x::file::CheckDataName(name)) {
        sound = nullptr;
        return;
    }
    try {
        zo::LoadSoundBuffer(sound, name, false, true);
    } catch (const x::Exception& e) {
        x::LogOutput(u"^1" + name + u" : " + e.GetText() + u"\n");
        sound = nullptr;
    }
}

void RestartSound(zo::SoundBuffer* sound)
{
    if (!sound)
        return;
    if (sound->IsPlaying())
        sound->Stop();
    sound->SetEnabled(true);
    sound->SetPlayPosition(0);
    sound->Play(false);
}

void PlayControlSound(zo::SoundBuffer* sound)
{
    if (sound)
        sound->Play(false);
}

} // namespace ui
