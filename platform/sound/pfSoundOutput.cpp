/*
 * Keeps a mutex-guarded weak reference to the published output, so it opens nothing itself and the
 * shared pointer's deleter closes the device after the last holder.
 */
#include "platform/sound/pfSoundOutput.h"

#include <mutex>

namespace pf::sound {

namespace {

std::mutex mutex;
std::weak_ptr<ALCdevice> published;

} // namespace

std::shared_ptr<ALCdevice> ShareOutputDevice()
{
    std::lock_guard lock(mutex);
    return published.lock();
}

std::shared_ptr<ALCdevice> PublishOutputDevice(ALCdevice* device)
{
    std::shared_ptr<ALCdevice> shared(device, [](ALCdevice* d) { alcCloseDevice(d); });
    std::lock_guard lock(mutex);
    published = shared;
    return shared;
}

} // namespace pf::sound
