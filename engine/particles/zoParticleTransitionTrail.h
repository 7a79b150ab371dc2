#pragma once
#include "engine/particles/zoParticleTransition.h"

#include <cstdint>

namespace zo {

// Leaves new particles behind every particle of the state: TrailNumber of them per Value
// seconds of age (time trail) or per Value units of path (distance trail), spread along
// the parent's last step. Every particle meets its condition on every pass.
class TrailSpawn : public x::ImplementType<TrailSpawn, ConditionalParticleTransition> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Update(StateParticleList& particles) override;

    bool GetTrailType() const { return distanceTrail_; }
    void SetTrailType(bool distance) { distanceTrail_ = distance; }
    uint32_t GetTrailNumber() const { return trailNumber_; }
    void SetTrailNumber(uint32_t number);
    float GetValue() const { return value_; }
    void SetValue(float value);
    float GetTrailRate() const { return trailRate_; }
    float GetTrailSpacing() const { return trailSpacing_; }

private:
    void Recompute();
    bool Makes() const;
    // `count` trail particles k = 0 .. count - 1, the k-th k / count along the parent's
    // last step, aged k times `ageStep`.
    void Leave(ParticleState& dest, const StateParticle& parent, uint64_t count, double ageStep);

    bool distanceTrail_ = false;
    uint32_t trailNumber_ = 1;
    float value_ = 1.0f;
    float trailRate_ = 1.0f;
    float trailSpacing_ = 1.0f;
};

} // namespace zo
