/*
 * Turns the solver's contact events into sounds whose volume follows how sharply the contact
 * changed a velocity. Init loads sounds and parameters and registers the object as an observer;
 * the callbacks then measure the change, scale it by a reference and play a duplicate from the
 * matching group. A load that fails with the library's exception is logged and costs only that
 * sound or the scaling. The destructor does not call Release, so Release must run with the solver
 * given to Init before the object goes away.
 */
#include "game/table/snooker_sound.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "game/physics/snooker_solver.h"

#include <algorithm>
#include <cmath>

namespace g {

namespace {

constexpr const char16_t* kCueBallSoundName = u"sounds\\3d\\Cue2Ball.wav";
constexpr const char16_t* kBallBallSoundName = u"sounds\\3d\\Ball2Ball.wav";
constexpr const char16_t* kCushionSoundName = u"sounds\\3d\\Ball2Cusion.wav";
constexpr const char16_t* kPocketSoundName = u"sounds\\3d\\Ball2Pocket.wav";
constexpr const char16_t* kSoundParamsName = u"SnookerTable\\soundParam.xml";

float DifferenceLength(const float after[3], const float before[3])
{
    // Takes the length of the vector difference, not the difference of the speeds: a rebound from
    // (2, 0, 0) to (-1.5, 0, 0) counts as 3.5, although the speed fell by only 0.5.
    const float dx = after[0] - before[0], dy = after[1] - before[1], dz = after[2] - before[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A group with no variant plays nothing: its handle stays empty.
void LoadContactSound(x::H<zo::SoundGroup>& handle, const char16_t* name)
{
    try {
        zo::LoadSoundGroup(handle, name, false, true);
    } catch (const x::Exception& error) {
        // Empties the handle, so PlayContact sees a null group and skips this kind of contact.
        handle.Reset();
        x::LogOutput(u"^1SnookerSound: " + error.GetText() + u"\n");
    }
    if (handle && handle->GetMembers().empty())
        handle.Reset();
}

} // namespace

void SnkSoundParams::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SnkSoundParams", &x::NewObject<SnkSoundParams>);
    cls.AddPublicProperty(u"CueBallImpulse", &SnkSoundParams::CueBallImpulse);
    cls.AddPublicProperty(u"BallBallImpulse", &SnkSoundParams::BallBallImpulse);
    cls.AddPublicProperty(u"BallCusionImpulse", &SnkSoundParams::BallCusionImpulse);
    cls.AddPublicProperty(u"BallPocketImpulse", &SnkSoundParams::BallPocketImpulse);
}

float SnookerSound::ContactVolume(float change, const float* reference)
{
    // Written as a negated comparison so that a NaN reference is caught along with zero and
    // negative ones, before the division.
    if (!reference || !(*reference > 0))
        return 1.0f;
    // A change of 0.5 against a reference of 2 plays at 0.25; a change of 3 would give 1.5 and is
    // held at 1.
    return std::min(change / *reference, 1.0f);
}

void SnookerSound::PlayContact(zo::SoundGroup* group, const float* volume)
{
    if (!group)
        return;
    x::H<zo::SoundBuffer> sound;
    try {
        sound = group->DuplicateRandom();
    } catch (const x::Exception&) {
        // Every voice of the device plays already (a break-off's many contacts in one
        // frame): this contact goes unheard, the shot plays on.
        return;
    }
    if (!sound)
        return;
    // A pot passes null here, which leaves the duplicate at the volume it came with.
    if (volume)
        sound->SetVolume(*volume);
    sound->Play(false);
    // The handle is local and lets go of the sound on return, so this call has to follow Play for
    // the sound to outlast the function.
    sound->KeepUntilFinished();
}

void SnookerSound::OnCueHit(const CueHitEvent& event)
{
    const float* v = event.velocityChange;
    const float change = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The address is formed only when parameters exist; otherwise null goes in and the contact
    // plays at full volume.
    const float volume = ContactVolume(change, params_ ? &params_->CueBallImpulse : nullptr);
    PlayContact(cueBall_.GetPtr(), &volume);
}

void SnookerSound::OnBallHit(const BallHitEvent& event)
{
    // A ball slowing from (2, 0, 0) to (0.5, 0, 0) while the other goes from rest to (1.5, 0, 0)
    // gives 1.5 + 1.5 = 3, so the reference has to be set for the sum.
    const float change =
        DifferenceLength(event.firstAfter, event.firstBefore) + DifferenceLength(event.secondAfter, event.secondBefore);
    const float volume = ContactVolume(change, params_ ? &params_->BallBallImpulse : nullptr);
    PlayContact(ballBall_.GetPtr(), &volume);
}

void SnookerSound::OnCushionHit(const CushionHitEvent& event)
{
    const float change = DifferenceLength(event.after, event.before);
    const float volume = ContactVolume(change, params_ ? &params_->BallCusionImpulse : nullptr);
    PlayContact(cushion_.GetPtr(), &volume);
}

void SnookerSound::OnPocket(int32_t /*ball*/) { PlayContact(pocket_.GetPtr(), nullptr); }

void SnookerSound::Init(SnookerSolver* solver)
{
    LoadContactSound(cueBall_, kCueBallSoundName);
    LoadContactSound(ballBall_, kBallBallSoundName);
    LoadContactSound(cushion_, kCushionSoundName);
    LoadContactSound(pocket_, kPocketSoundName);
    if (solver)
        solver->AddObserver(this);
    try {
        params_ = x::LoadObject<SnkSoundParams>(kSoundParamsName);
    } catch (const x::Exception& error) {
        // Drops parameters left from an earlier Init too, as the failed load assigned nothing;
        // contacts then play at full volume.
        params_.Reset();
        x::LogOutput(u"^1SnookerSound: " + error.GetText() + u"\n");
    }
}

void SnookerSound::Release(SnookerSolver* solver)
{
    // With the handles empty, a contact reported before the observer is removed plays nothing.
    cueBall_.Reset();
    ballBall_.Reset();
    cushion_.Reset();
    pocket_.Reset();
    if (solver)
        solver->RemoveObserver(this);
}

} // namespace g
