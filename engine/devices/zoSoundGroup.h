#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoSoundBuffer.h"
#include "engine/devices/zoSoundBuffer3D.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zo {

// One sound name that stands for its numbered variants: the group "sounds\hit.wav"
// holds sounds\hit0.wav, sounds\hit1.wav, ... up to the first that is missing. Playing
// the group plays a variant drawn at random; the free-play operations look for one that
// is not playing. A group is a buffer itself but holds no sound data of its own.
template <class T>
class SoundGroup_ : public T {
public:
    static constexpr uint32_t kAll = std::numeric_limits<uint32_t>::max();

    SoundGroup_() : T(nullptr) {}
    ~SoundGroup_() override { members_.clear(); }

    bool Play(int32_t pan, float volume, bool loop) override { return PlayIndex(RandomIndex(), pan, volume, loop); }
    bool Play(bool loop) override { return PlayIndex(RandomIndex(), loop); }
    void Stop() override;
    SoundBuffer* Duplicate() override { return DuplicateRandom(); }
    // None for an empty group.
    SoundBuffer* Pick() override;
    void ReleaseBuffer() override;
    // The resource's name loads every variant.
    void Load(const char16_t* name) override { LoadNumbered(name, kAll); }
    // The members are buffers of their own: they drop and reload themselves.
    void ReleaseDeviceObjects() override {}
    void RestoreDeviceObjects() override {}

    virtual void LoadNumbered(const std::u16string& name, uint32_t count);
    virtual bool IsAnyPlaying();
    virtual bool PlayIndex(int32_t index, int32_t pan, float volume, bool loop);
    virtual bool PlayIndex(int32_t index, bool loop);
    virtual bool PlayFree(bool loop) { return PlayFreeIndex(RandomIndex(), loop); }
    virtual bool PlayFreeIndex(int32_t index, int32_t pan, float volume, bool loop);
    virtual bool PlayFreeIndex(int32_t index, bool loop);
    virtual void StopIndex(int32_t index);
    // A duplicate of a variant drawn at random; none for an empty group.
    virtual SoundBuffer* DuplicateRandom();

    const std::vector<x::H<T>>& GetMembers() const { return members_; }

private:
    static int32_t RandomIndex();
    // No member: false. A negative index is 0, any other is taken modulo the count.
    bool Resolve(int32_t index, size_t& member) const;
    // The first member from the one the index names on that is not playing.
    T* FirstFree(int32_t index) const;

    std::vector<x::H<T>> members_;
};

using SoundGroup = SoundGroup_<SoundBuffer>;
using SoundGroup3D = SoundGroup_<SoundBuffer3D>;

extern template class SoundGroup_<SoundBuffer>;
extern template class SoundGroup_<SoundBuffer3D>;

// The one way a sound name becomes a buffer or a group: a buffer already loaded under
// the name is shared, else a new one is made and loaded. The handle keeps its old value
// whenever nothing is loaded, a failed load included.
void LoadSoundBuffer(x::H<SoundBuffer>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks);
void LoadSoundBuffer3D(x::H<SoundBuffer3D>& handle, const std::u16string& name, bool skipLookup,
                       bool loadWhenNotInPacks);
void LoadSoundGroup(x::H<SoundGroup>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks);
void LoadSoundGroup3D(x::H<SoundGroup3D>& handle, const std::u16string& name, bool skipLookup,
                      bool loadWhenNotInPacks);

} // namespace zo
