#pragma once
#include "base/xSmartPtr.h"
#include "base/xVector.h"

#include <cstdint>
#include <vector>

namespace zo {
class Node;
}

namespace g {

class SnookerBall;

// Where each ball of the table starts in each of the seven game types, and which balls
// take part: one list of entries a game type, entry i for ball index i. The referee's
// re-rack of a practice frame asks it.
class SnookerBallsPlacer : public x::RefCount {
public:
    struct Entry {
        int32_t type = 0;
        float x = 0, z = 0;
        bool used = false;
    };

    static constexpr int32_t kGameTypes = 7;
    static constexpr float kShortSnookerReds = 1.104f;   // reds beyond this z are left out
    static constexpr float kMiniSnookerReds = 1.066f;
    static constexpr float kScatterClearance = 2.1f;     // ball radii between a scattered red and its neighbours
    // Draws for one scattered red before it takes its default spot: a crowded table must
    // not stop the re-rack.
    static constexpr int32_t kMaxScatterDraws = 10000;

    // From the table's balls in index order; the line-up comes from the scene
    // "SnookerTable\Balls_LineUp.SFF", whose reader's exceptions pass.
    void Build(const std::vector<x::H<SnookerBall>>& balls);

    // (x, z) of the ball's start; (0, 0) for a game type outside 1 to 7 or an index
    // without entry. Scattered reds are drawn anew on every call.
    x::Vector2_<float> GetBallPosition(int32_t gameType, int32_t index, float tableWidth, float tableLength,
                                       float ballRadius);
    // False for a game type outside 1 to 7 or an index without entry.
    bool IsBallUsed(int32_t gameType, int32_t index) const;
    // The list of a game type; empty outside 1 to 7.
    const std::vector<Entry>& GetList(int32_t gameType) const;

private:
    void AssignLineUpNode(zo::Node* node);
    x::Vector2_<float> ScatterRed(int32_t index, float tableWidth, float tableLength, float ballRadius);
    const Entry* Find(int32_t gameType, int32_t index) const;

    std::vector<Entry> lists_[kGameTypes];
    std::vector<Entry>* lineUp_ = nullptr;
};

} // namespace g
