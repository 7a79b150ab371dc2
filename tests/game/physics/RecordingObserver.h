/*
 * Records solver events for tests to inspect, in one list per kind and a plain counter for the
 * stop event, so order is kept within a kind but not between kinds.
 */
#pragma once
#include "game/physics/snooker_observer.h"

#include <vector>

namespace test {

// Keeps every event the solver sends, in order.
class RecordingObserver : public g::SnookerObserver {
public:
    void OnCueHit(const g::CueHitEvent& e) override { cueHits.push_back(e); }
    void OnBallHit(const g::BallHitEvent& e) override { ballHits.push_back(e); }
    void OnCushionHit(const g::CushionHitEvent& e) override { cushionHits.push_back(e); }
    void OnPocket(int32_t ball) override { pockets.push_back(ball); }
    void OnAllStopped() override { ++allStopped; }

    // Nothing clears the records; they add up over several shots.
    std::vector<g::CueHitEvent> cueHits;
    std::vector<g::BallHitEvent> ballHits;
    std::vector<g::CushionHitEvent> cushionHits;
    std::vector<int32_t> pockets;
    int allStopped = 0;
};

} // namespace test
