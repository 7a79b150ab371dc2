#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoSoundBuffer.h"

#include <string>

namespace ui {

// The click and hover sounds of the controls. A sound loads only while the sound system
// has a device; an empty name, a name outside the data roots or a file that does not
// load leaves the handle empty and the control silent.
void LoadControlSound(x::H<zo::SoundBuffer>& sound, const std::u16string& name);
// Once from its start, cutting a pass still playing short.
void RestartSound(zo::SoundBuffer* sound);
// Once, not looped.
void PlayControlSound(zo::SoundBuffer* sound);

} // namespace ui
