#pragma once
#include "base/xVector.h"
#include "game/objects/game_object.h"

#include <cstdint>

namespace zo {
class Node;
}

namespace g {

class SnookerSolver;

// How a ball's shadow lies on the cloth: stretched away from the table centre the
// farther the ball is from it. The table publishes its settings here when it loads; the
// last table loaded wins.
struct BallShadowSettings {
    float minScale = 1.5f;
    float scaleCoef = 1.0f;
    float offsetCoef = 0.001f;
};
extern BallShadowSettings BallShadow;

// Where the colours belong as the table scene placed them, yellow to black; a later
// default-positions file moves the balls' own spots, not these.
extern x::Vector3_<float> ColourSpots[6];

// The game object of one ball: it registers its node's ball in the solver and from then
// on mirrors the solver's ball in the node, its visibility and its shadow. Only Respot
// asks the solver to move it.
class SnookerBall : public x::ImplementType<SnookerBall, GameObject> {
public:
    static void DescribeClass(x::StdClass& cls);

    enum State : int32_t { Unbound = -1, AtRest = 0, Moving = 1, Potted = 2 };

    void Update() override;
    // Draws the shadow, which no longer hangs under the turning ball.
    void PreRender() override;
    // Throws "Ball node has not matrix control" or "Ball not register in solver"; a ball
    // refused by the solver keeps its new controller and stays unbound.
    virtual void Bind(SnookerSolver* solver);

    void GetPosition(float position[3]) const;
    // Puts the ball back on the table: its spot, for a colour the colour spots from black
    // down and the line toward the top cushion, then a spiral around the spot. False when
    // no place was free; the ball then stays where the solver had it.
    bool Respot(int32_t clearanceIndex);

    int32_t GetState() const { return state_; }
    int32_t GetSolverIndex() const { return solverIndex_; }
    zo::Node* GetShadow() const { return shadow_.GetPtr(); }
    float GetShadowDrop() const { return shadowDrop_; }

    x::Vector3_<float> spot;
    int32_t Type = 1;   // 0 cue ball, 1 red, 2-7 yellow to black (their values in points)

private:
    bool TryPlace(const x::Vector3_<float>& at, int32_t clearanceIndex);
    void MirrorSolverMatrix();
    void PlaceShadow(bool ballVisible, bool potted);

    int32_t state_ = Unbound;
    x::H<SnookerSolver> solver_;
    int32_t solverIndex_ = -1;
    x::H<zo::Node> shadow_;
    float shadowDrop_ = 0;
};

} // namespace g
