#pragma once
#include "base/xClassBuilder.h"
#include "engine/devices/zoSoundGroup.h"
#include "game/physics/snooker_observer.h"

namespace g {

class SnookerSolver;

// The change of speed of each kind of contact that plays at full volume; a contact
// plays at its own change over this, never louder than full. A value at or below 0
// makes every contact of its kind full.
class SnkSoundParams : public x::ImplementType<SnkSoundParams> {
public:
    static void DescribeClass(x::StdClass& cls);

    float CueBallImpulse = 1.0f;
    float BallBallImpulse = 1.0f;      // both balls' changes summed
    float BallCusionImpulse = 1.0f;
    float BallPocketImpulse = 1.0f;    // kept for the data: a pot plays at the sound's own volume
};

// The table's contact sounds: it listens to the solver and plays a duplicate of one of
// the kind's variants for every contact, as loud as the contact was hard, so contacts of
// one frame overlap.
class SnookerSound final : public SnookerObserver {
public:
    SnookerSound() = default;
    SnookerSound(const SnookerSound&) = delete;
    SnookerSound& operator=(const SnookerSound&) = delete;
    ~SnookerSound() = default;

    void OnCueHit(const CueHitEvent& event) override;
    void OnBallHit(const BallHitEvent& event) override;
    void OnCushionHit(const CushionHitEvent& event) override;
    void OnPocket(int32_t ball) override;

    // Loads the four sounds and the parameters and starts listening to the solver. A
    // sound that is not found stays silent; parameters that do not load are none.
    virtual void Init(SnookerSolver* solver);
    // Drops the sounds and stops listening; the parameters stay.
    virtual void Release(SnookerSolver* solver);

    SnkSoundParams* GetParams() const { return params_.GetPtr(); }
    zo::SoundGroup* GetCueBallSound() const { return cueBall_.GetPtr(); }
    zo::SoundGroup* GetBallBallSound() const { return ballBall_.GetPtr(); }
    zo::SoundGroup* GetCushionSound() const { return cushion_.GetPtr(); }
    zo::SoundGroup* GetPocketSound() const { return pocket_.GetPtr(); }

    // The volume of a contact that changed the speed by change against the reference:
    // 1 without parameters (reference null) or for a reference at or below 0, at most 1.
    static float ContactVolume(float change, const float* reference);

private:
    static void PlayContact(zo::SoundGroup* group, const float* volume);

    x::H<SnkSoundParams> params_;
    x::H<zo::SoundGroup> cueBall_;
    x::H<zo::SoundGroup> ballBall_;
    x::H<zo::SoundGroup> cushion_;
    x::H<zo::SoundGroup> pocket_;
};

} // namespace g
