/*
 * Plays recorded sounds and surface contacts again, and moves them to and from a stream. A record
 * is untagged, so Write and Read of a class must handle the same fields in the same order. A sound
 * is stored by name and looked up again on reading, while a contact stores only ids and values and
 * gets its sound from the surface manager when executed.
 */
#include "game/objects/replay_action.h"

#include "base/xException.h"
#include "base/xMathStream.h"
#include "base/xPath.h"
#include "base/xRand.h"
#include "engine/particles/zoSurfaceProps.h"
#include "script/console/zoConsolePrint.h"

#include <algorithm>

namespace zo {

void ReplayAction::DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"ReplayAction"); }

void Sound3DReplayAction::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Sound3DReplayAction", &x::NewObject<Sound3DReplayAction>);
}

void Sound3DReplayAction::Execute()
{
    if (!sound_)
        return;
    const auto& members = sound_->GetMembers();
    if (members.empty())
        return;
    // The unsigned remainder keeps the index inside the list: with 3 members a draw of 7 takes
    // member 1.
    SoundBuffer3D* buffer = members[size_t(x::Rand::Shared().Next()) % members.size()].GetPtr();
    if (!buffer)
        return;
    buffer->SetPosition(position.x, position.y, position.z);
    buffer->SetMinDistance(minDistance);
    buffer->SetMaxDistance(maxDistance);
    // Rewinds first, so that a buffer used before starts from its beginning.
    buffer->SetPlayPosition(0);
    buffer->Play(false);
}

void Sound3DReplayAction::Write(x::Stream& stream)
{
    // Without a sound an empty name still goes out, which keeps the later fields in place; Read
    // turns it back into no sound.
    stream << (sound_ ? sound_->GetName() : std::u16string());
    stream << position << minDistance << maxDistance;
}

void Sound3DReplayAction::Read(x::Stream& stream)
{
    std::u16string name;
    stream >> name;
    sound_.Reset();
    // A name in another form than the system writes (a NUL, a doubled separator, a "..")
    // would not come back the same when the replay is written: the record is refused.
    if (!name.empty() && !x::file::IsPlainDataName(name)) {
        // Control characters are replaced so that the refused name can be shown in the message.
        for (char16_t& c : name)
            if (c < 0x20 || c == 0x7F)
                c = u'?';
        throw x::LightException(u"Sound3DReplayAction: refused sound name '" + name + u"'");
    }
    if (!name.empty() && x::file::CheckDataName(name)) {
        // A recorded sound that no longer loads leaves the replay silent, not unread.
        try {
            LoadSoundGroup3D(sound_, name, false, true);
        } catch (const x::Exception& error) {
            sound_.Reset();
            ConsolePrint(u"^1Sound3DReplayAction: " + error.GetText());
        }
    }
    // Read even when no sound was loaded, so that the stream ends up behind this record.
    stream >> position >> minDistance >> maxDistance;
}

void SoundEffectReplayAction::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SoundEffectReplayAction", &x::NewObject<SoundEffectReplayAction>);
}

void SoundEffectReplayAction::Execute()
{
    // Surfaces 5 and 2 are played as the pair (2, 5), whichever was recorded first. The manager
    // gets this object as the initiator; without a manager nothing happens.
    if (SurfacePropsManager* surfaces = surfaces_ ? surfaces_ : GetSurfacePropsManager())
        surfaces->Play(static_cast<SoundEffectInitiator*>(this), std::min(surface1, surface2),
                       std::max(surface1, surface2));
}

void SoundEffectReplayAction::GetSoundParams(x::Vector3_<float>& at, int32_t& v, bool& f, bool& play)
{
    at = position;
    v = value;
    f = flag;
    play = true;
}

void SoundEffectReplayAction::Write(x::Stream& stream)
{
    stream << surface1 << surface2 << position << value << flag;
}

void SoundEffectReplayAction::Read(x::Stream& stream)
{
    stream >> surface1 >> surface2 >> position >> value >> flag;
}

} // namespace zo
