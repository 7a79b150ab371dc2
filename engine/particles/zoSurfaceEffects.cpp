/*
 * Starts a sound or a burst of particles at the point where two surfaces meet. Each effect loads
 * its resource when its Filename property is set, and Play then asks the initiator for the
 * contact's data through a dynamic_cast, so an initiator of the wrong kind, or null, plays
 * nothing. The sound effect reuses a buffer from its loaded group, while the particle effect hands
 * a fresh clone of its template to the particle manager.
 */
#include "engine/particles/zoSurfaceEffects.h"

#include "base/xObjectXml.h"
#include "base/xPath.h"
#include "base/xRand.h"
#include "engine/particles/zoParticleManager.h"
#include "engine/particles/zoSmokeParticleSystem.h"
#include "script/console/zoEnvironment.h"

namespace zo {

void PropsEffect::DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"PropsEffect"); }

void SoundEffect::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SoundEffect", &x::NewObject<SoundEffect>);
    cls.AddProtectedProperty(u"Filename", &SoundEffect::GetFilename, &SoundEffect::SetFilename, u"");
}

void SoundEffect::SetFilename(const std::u16string& name)
{
    filename_ = name;
    if (!name.empty() && x::file::CheckDataName(name))
        LoadSoundGroup3D(sounds_, name, false, true);
}

void SoundEffect::Play(EffectInitiator* initiator)
{
    auto* asker = dynamic_cast<SoundEffectInitiator*>(initiator);
    if (!asker)
        return;
    x::Vector3_<float> position;
    int32_t value = 0;
    bool flag = false;
    bool play = true;
    asker->GetSoundParams(position, value, flag, play);
    if (!play || !sounds_)
        return;
    const auto& members = sounds_->GetMembers();
    if (members.empty())
        return;
    // The remainder picks the variant: with 5 members a draw of 12 gives 12 % 5 = 2, the third
    // one.
    SoundBuffer3D* sound = members[size_t(x::Rand::Shared().Next()) % members.size()].GetPtr();
    if (!sound)
        return;
    sound->SetImportant(flag);
    sound->SetPosition(position.x, position.y, position.z);
    sound->SetMinDistance(kMinDistance);
    sound->SetMaxDistance(kMaxDistance);
    // The buffer belongs to the group and may have played before, so it is rewound to start from
    // the beginning.
    sound->SetPlayPosition(0);
    sound->Play(false);
}

void ParticleEffect::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ParticleEffect", &x::NewObject<ParticleEffect>);
    cls.AddProtectedProperty(u"Filename", &ParticleEffect::GetFilename, &ParticleEffect::SetFilename, u"");
}

void ParticleEffect::SetFilename(const std::u16string& name)
{
    filename_ = name;
    // Dropped before the checks, so a refused name or an object of another class leaves no
    // template and Play then starts nothing.
    template_.Reset();
    if (name.empty() || !x::file::CheckDataName(name))
        return;
    x::H<x::ManipulatedObject> loaded = x::LoadObject(name);
    template_ = x::DynamicCast<MobileParticleSystem>(loaded.GetPtr());
}

void ParticleEffect::Play(EffectInitiator* initiator)
{
    // The cheapest materials leave the particles out altogether.
    const Environment* environment = GetEnvironment();
    if (environment && environment->Text(u"gfx:materials").value_or(u"") == u"very_simple")
        return;
    auto* asker = dynamic_cast<ParticleEffectInitiator*>(initiator);
    if (!asker)
        return;
    x::Vector3_<float> position, heading;
    asker->GetParticleParams(position, heading);
    if (!template_)
        return;
    x::H<ParticleSystem> clone = template_->Clone();
    auto* mobile = dynamic_cast<MobileParticleSystem*>(clone.GetPtr());
    if (!mobile)
        return;
    mobile->SetPosition(position);
    mobile->SetEmitting(true);
    // The template's direction gives the strength and the contact gives the heading: a stored (3,
    // 4, 0) has length 5, so a heading of (0, 1, 0) becomes (0, 5, 0).
    if (auto* smoke = dynamic_cast<SmokeParticleSystem*>(mobile))
        smoke->direction = heading * smoke->direction.Length();
    if (particleManager)
        particleManager->Add(clone);
}

} // namespace zo
