#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoSoundBuffer.h"

#include <string>

namespace ui {

class Window;

// The click and hover sounds of the controls. A sound loads only while the sound system
// has a device; an empty name, a name outside the data roots or a file that does not
// load leaves the handle empty and the control silent.
void LoadControlSound(x::H<zo::SoundBuffer>& sound, const std::u16string& name);
// A control's "soundName" property set: the name kept and its sound loaded.
void SetControlSound(x::H<zo::SoundBuffer>& sound, std::u16string& name, const std::u16string& value);
// Once from its start, cutting a pass still playing short.
void RestartSound(zo::SoundBuffer* sound);
// Once, not looped.
void PlayControlSound(zo::SoundBuffer* sound);
// A button's press sound, once whenever an update changed its pressed state while it is
// enabled and visible.
void PlayPressSound(zo::SoundBuffer* sound, Window& button, bool pressedBefore, bool pressedNow);

} // namespace ui
