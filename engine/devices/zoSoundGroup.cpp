/*
 * Handles a set of numbered sound files under one name, playing, stopping or duplicating members
 * by index or at random. LoadNumbered fills the set through the loader functions at the end, the
 * same ones that serve single sounds. An index may be any number, since Resolve brings it into
 * range before a member is touched. The group's own buffer stays empty, so each operation is
 * passed on to the members.
 */
#include "engine/devices/zoSoundGroup.h"

#include "base/xException.h"
#include "base/xRand.h"
#include "engine/frame/zoResourceLoader.h"
#include "base/xStr.h"

#include <string>

namespace zo {

namespace {

template <class T>
void LoadKeepingHandle(x::H<T>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks)
{
    // Held so that a load that throws can be undone: the caller's handle gets its old value back
    // before the exception travels on.
    x::H<T> previous = handle;
    try {
        LoadResource(handle, name, skipLookup, loadWhenNotInPacks);
    } catch (...) {
        handle = previous;
        throw;
    }
}

// The two overloads let the one LoadNumbered template reach the right loader by the handle's type.
void LoadMember(x::H<SoundBuffer>& handle, const std::u16string& name)
{
    LoadSoundBuffer(handle, name, false, false);
}

void LoadMember(x::H<SoundBuffer3D>& handle, const std::u16string& name)
{
    LoadSoundBuffer3D(handle, name, false, false);
}

} // namespace

template <class T>
int32_t SoundGroup_<T>::RandomIndex()
{
    // A raw draw, not yet limited to the number of members.
    return x::Rand::Shared().Next();
}

template <class T>
bool SoundGroup_<T>::Resolve(int32_t index, size_t& member) const
{
    if (members_.empty())
        return false;
    // With 3 members, -1 gives 0, 2 gives 2 and 7 gives 1. The empty test above keeps the modulo
    // from dividing by zero.
    member = index < 0 ? 0 : size_t(index) % members_.size();
    return true;
}

template <class T>
void SoundGroup_<T>::Stop()
{
    for (const x::H<T>& member : members_)
        member->Stop();
}

template <class T>
SoundBuffer* SoundGroup_<T>::Pick()
{
    if (members_.empty())
        return nullptr;
    return members_[size_t(RandomIndex()) % members_.size()].GetPtr();
}

template <class T>
void SoundGroup_<T>::ReleaseBuffer()
{
    members_.clear();
    T::ReleaseBuffer();
}

template <class T>
void SoundGroup_<T>::LoadNumbered(const std::u16string& name, uint32_t count)
{
    // Comes before the name is checked, so a name without a dot throws and leaves the group empty.
    this->ReleaseBuffer();
    // The number goes before the name's first '.', even a folder's: the data names its
    // variants so, and "dir.x\snd.wav" stands for dir0.x\snd.wav, dir1.x\snd.wav, ...
    const size_t dot = name.find(u'.');
    if (dot == std::u16string::npos)
        throw x::Exception(u"SoundGroup::LoadNumbered(" + name + u") - the name has no extension");
    const std::u16string stem = name.substr(0, dot);
    // Keeps its dot, so "hit.low.wav" yields hit0.low.wav, hit1.low.wav and so on.
    const std::u16string extension = name.substr(dot);
    for (uint32_t i = 0; i < count; ++i) {
        x::H<T> member;
        try {
            LoadMember(member, stem + x::UIntToString(i) + extension);
        } catch (...) {
            // With kAll the end of the series shows as a failed load, which is fine once one
            // member is in. A failure on the first, or under a fixed count, goes to the caller.
            if (count == kAll && !members_.empty())
                break;
            throw;
        }
        if (!member)
            break;
        members_.push_back(member);
    }
    // The qualified call avoids the group's own Load, which would come straight back to
    // LoadNumbered.
    this->Resource::Load(name.c_str());
}

// The inherited IsPlaying asks the group's own buffer, which holds no sound, so the members are
// asked here.
template <class T>
bool SoundGroup_<T>::IsAnyPlaying()
{
    for (const x::H<T>& member : members_)
        if (member->IsPlaying())
            return true;
    return false;
}

template <class T>
bool SoundGroup_<T>::PlayIndex(int32_t index, int32_t pan, float volume, bool loop)
{
    size_t i = 0;
    return Resolve(index, i) && members_[i]->Play(pan, volume, loop);
}

template <class T>
bool SoundGroup_<T>::PlayIndex(int32_t index, bool loop)
{
    size_t i = 0;
    return Resolve(index, i) && members_[i]->Play(loop);
}

template <class T>
T* SoundGroup_<T>::FirstFree(int32_t index) const
{
    size_t i = 0;
    if (!Resolve(index, i))
        return nullptr;
    // Does not wrap round: with 4 members, index 6 starts at 2 and tries 2 and 3 only, giving null
    // when both are playing.
    for (; i < members_.size(); ++i)
        if (!members_[i]->IsPlaying())
            return members_[i].GetPtr();
    return nullptr;
}

template <class T>
bool SoundGroup_<T>::PlayFreeIndex(int32_t index, int32_t pan, float volume, bool loop)
{
    T* free = FirstFree(index);
    // With no free member nothing is interrupted and the result is false.
    return free != nullptr && free->Play(pan, volume, loop);
}

template <class T>
bool SoundGroup_<T>::PlayFreeIndex(int32_t index, bool loop)
{
    T* free = FirstFree(index);
    return free != nullptr && free->Play(loop);
}

template <class T>
void SoundGroup_<T>::StopIndex(int32_t index)
{
    size_t i = 0;
    if (Resolve(index, i))
        members_[i]->Stop();
}

template <class T>
SoundBuffer* SoundGroup_<T>::DuplicateRandom()
{
    if (members_.empty())
        return nullptr;
    return members_[size_t(RandomIndex()) % members_.size()]->Duplicate();
}

// The header declares these two extern, so their code is generated here; a group of another type
// needs its own line.
template class SoundGroup_<SoundBuffer>;
template class SoundGroup_<SoundBuffer3D>;

void LoadSoundBuffer(x::H<SoundBuffer>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks)
{
    LoadKeepingHandle(handle, name, skipLookup, loadWhenNotInPacks);
}

void LoadSoundBuffer3D(x::H<SoundBuffer3D>& handle, const std::u16string& name, bool skipLookup,
                       bool loadWhenNotInPacks)
{
    LoadKeepingHandle(handle, name, skipLookup, loadWhenNotInPacks);
}

void LoadSoundGroup(x::H<SoundGroup>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks)
{
    LoadKeepingHandle(handle, name, skipLookup, loadWhenNotInPacks);
}

void LoadSoundGroup3D(x::H<SoundGroup3D>& handle, const std::u16string& name, bool skipLookup,
                      bool loadWhenNotInPacks)
{
    LoadKeepingHandle(handle, name, skipLookup, loadWhenNotInPacks);
}

} // namespace zo
