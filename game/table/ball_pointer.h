#pragma once
#include "base/xVector.h"
#include "game/objects/game_object.h"

#include <cstdint>

namespace g {

// The marker that bobs over the ball the player is choosing. The table moves it over a
// ball and shows it, or hides it; while hidden it stands still.
class BallPointer : public x::ImplementType<BallPointer, GameObject> {
public:
    static void DescribeClass(x::StdClass& cls);

    enum State : int32_t { NotInitialised = -1, Shown = 0, Hidden = 1 };

    void Update() override;
    // Throws "BallPointer node has not matrix control"; hidden afterwards.
    void Init() override;

    void ShowAt(const x::Vector3_<float>& centre)
    {
        basePosition = centre;
        state = Shown;
    }
    void Hide() { state = Hidden; }

    float UpOffset = 0.12f;
    float Period = 1.0f;
    float Amplitude = 0.04f;
    int32_t state = NotInitialised;
    float phase = 0;
    x::Vector3_<float> basePosition;
};

} // namespace g
