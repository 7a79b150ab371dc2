/*
 * Loads and plays the sounds of controls through handles the controls own. A load that raises an
 * x::Exception is logged and empties the handle, and the play functions skip a null sound, so
 * callers need no check of their own.
 */
#include "ui/uiControlSound.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xPath.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundGroup.h"
#include "ui/uiWindow.h"

namespace ui {

void LoadControlSound(x::H<zo::SoundBuffer>& sound, const std::u16string& name)
{
    // Without a device the handle keeps what it held; SetControlSound has stored the new name by
    // then.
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

void SetControlSound(x::H<zo::SoundBuffer>& sound, std::u16string& name, const std::u16string& value)
{
    name = value;
    LoadControlSound(sound, value);
}

void RestartSound(zo::SoundBuffer* sound)
{
    if (!sound)
        return;
    if (sound->IsPlaying())
        sound->Stop();
    // Enabled and rewound before Play, so that the pass begins at position 0.
    sound->SetEnabled(true);
    sound->SetPlayPosition(0);
    sound->Play(false);
}

void PlayControlSound(zo::SoundBuffer* sound)
{
    if (sound)
        sound->Play(false);
}

void PlayPressSound(zo::SoundBuffer* sound, Window& button, bool pressedBefore, bool pressedNow)
{
    if (pressedNow != pressedBefore && button.enabled && button.IsVisible())
        PlayControlSound(sound);
}

} // namespace ui
