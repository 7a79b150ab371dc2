#pragma once
// The system's audio output as the sound device opened it, shared with the other players
// of sound (the music), so that everything the program plays goes to one output: a second
// output of its own would be a second stream to the system, and a wave-file output would
// be written by both at once.
#include <AL/alc.h>

#include <memory>

namespace pf::sound {

// The open output, kept open for as long as a holder keeps it; empty while the sound
// device has none.
std::shared_ptr<ALCdevice> ShareOutputDevice();

// The sound device's side: the output it opened, closed once the last holder lets go.
std::shared_ptr<ALCdevice> PublishOutputDevice(ALCdevice* device);

} // namespace pf::sound
