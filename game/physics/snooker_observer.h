#pragma once
#include <cstdint>

namespace g {

// Float triples in events are the 16.16 values times 2^-16. The triples named unset are
// never written by the solver; they start at zero.
struct CueHitEvent {
    int32_t ball = -1;
    float point[3] = {};           // where the tip met the ball
    float direction[3] = {};       // the cue's direction
    float velocityChange[3] = {};  // velocity after minus before
};

struct BallHitEvent {
    int32_t first = -1;
    int32_t second = -1;
    float unset[3] = {};
    float firstBefore[3] = {};
    float secondBefore[3] = {};
    float firstAfter[3] = {};
    float secondAfter[3] = {};
};

struct CushionHitEvent {
    int32_t ball = -1;
    float unset[3] = {};
    float before[3] = {};
    float after[3] = {};
};

// What the solver tells the referee and the table's sounds. Observers are not owned by
// the solver and are never deleted through this interface.
class SnookerObserver {
public:
    virtual void OnCueHit(const CueHitEvent&) {}
    virtual void OnBallHit(const BallHitEvent&) {}
    virtual void OnCushionHit(const CushionHitEvent&) {}
    virtual void OnPocket(int32_t /*ball*/) {}
    virtual void OnAllStopped() {}

protected:
    ~SnookerObserver() = default;
};

} // namespace g
