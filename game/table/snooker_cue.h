#pragma once
#include "base/xMatrix.h"
#include "base/xVector.h"
#include "game/objects/game_object.h"
#include "game/table/snooker_shot_data.h"

#include <cstdint>

namespace zo {
class Node;
}

namespace g {

class SnookerSolver;
class SnookerTable;

// The game object of the cue. It turns the mouse and the power and elevation sliders of
// the HUD into an aim, waggles behind the ball, shows the precise aim through the sight
// view with an accuracy pointer, swings into the ball and asks the solver to strike. It
// also replays a received shot record and rests behind the ball for another player.
// Angles are radians; the record that leaves the cue is 16.16 so that every client
// computes the same shot.
class SnookerCue : public x::ImplementType<SnookerCue, GameObject> {
public:
    static void DescribeClass(x::StdClass& cls);

    enum State : int32_t { Created = -1, Aiming = 0, Sight = 1, Swinging = 2, FollowThrough = 3, AtBall = 4, Hidden = 5 };

    // HUD window ids of the game screen's tree.
    enum HudId : int32_t {
        kPowerSlider = 5, kPitchSlider = 6, kSightView = 7, kCrosshair = 8, kPowerLabel = 25, kPitchLabel = 26,
        kAccuracyBar = 31, kAccuracyPointer = 32, kSightMarker = 105,
    };

    static constexpr float kMinPitch = 0.2094f;
    static constexpr float kMaxPitch = 1.5f;

    SnookerCue();

    void Update() override;
    void PreRender() override;
    // Throws "SnookerCue node has not matrix control". The cue's first child becomes the
    // ghost ball of the guide lines.
    virtual void Bind(SnookerSolver* solver, SnookerTable* table);

    // The referee's calls. A ball index outside the solver's balls leaves the cue hidden
    // and sends nothing.
    void SelectBall(int32_t index);
    void EnterSightMode();
    void Strike();
    void PlayShot(const SnookerShotData& shot);
    void SetCueData(int32_t ball, float yaw, float pitch);
    void ShowAtBall();
    void LeaveAimMode();
    void RestoreMousePosition();
    void GetShotData(SnookerShotData& out) const { out = shot_; }
    int32_t FirstBallOnAimLine() const;

    float GetInaccuracy() const;
    // Whether the cue at the pitch must be raised to pass every ball and the cushion.
    bool CheckCueClearance(float pitch) const;

    int32_t GetState() const { return state_; }
    int32_t GetBallIndex() const { return ballIndex_; }
    bool IsOnBall() const { return onBall_; }
    bool IsCueClear() const { return cueClear_; }
    float GetPower() const { return power_; }
    float GetYaw() const { return yaw_; }
    float GetPitch() const { return pitch_; }
    float GetCutTerm() const { return cutTerm_; }
    float GetDistanceTerm() const { return distanceTerm_; }
    float GetPointerPhase() const { return pointerPhase_; }
    bool IsPointerRunning() const { return pointerRunning_; }
    const x::Vector3_<float>& GetContactPoint() const { return contact_; }
    const x::Vector3_<float>& GetStrikeDirection() const { return strikeDirection_; }
    x::Vector2_<float> GetTipOffset() const { return {tipAcross_, tipUp_}; }
    zo::Node* GetGuideNode() const { return guide_.GetPtr(); }

    // The clamping setters: above the bound the bound, below zero zero.
    void SetMaxAllowedKickZone(float v);
    float GetMaxAllowedKickZone() const { return MaxAllowedKickZone; }
    void SetZeroPitch(float degrees);
    float GetZeroPitch() const { return ZeroPitch; }
    void SetAccuracyCentralPitchCoef(float v);
    float GetAccuracyCentralPitchCoef() const { return AccuracyCentralPitchCoef; }
    void SetAccuracyDistanceToTargetBallCoef(float v);
    float GetAccuracyDistanceToTargetBallCoef() const { return AccuracyDistanceToTargetBallCoef; }
    void SetAccuracyTargetBallOffsetCoef(float v);
    float GetAccuracyTargetBallOffsetCoef() const { return AccuracyTargetBallOffsetCoef; }
    void SetAccuracyForceParamCoef(float v);
    float GetAccuracyForceParamCoef() const { return AccuracyForceParamCoef; }

    float BackOffset = 0.07f;
    float UpOffsetInSight = 0.03f;
    float BackOffsetInSight = 0.06f;
    float MaxAmplitude = 0.18f;
    float Period = 1.0f;
    float MaxKickSpeed = 5.0f;
    float MinKickSpeed = 0.5f;
    float PostKickLength = 0.5f;
    float AngleDispersion = 0.1f;
    float AngleDispersionDifficultyCoef = 2.0f;
    float PointDispersion = 0.01f;   // kept; nothing reads it
    float SelAimMouseSens = 0.03f;
    float SelAimForceRadius = 0.5f;
    float AccuracyPtrMaxPeriod = 2.0f;
    float AccuracyPtrMinPeriod = 0.5f;
    float PrtPeriodDifficultyCoef = 2.0f;
    float fCueRadius = 0.01f;
    bool bSelAimType = false;        // true: the mouse gives the direction, the power stays 0.2
    float m_fPreciseAimSensFactor = 0.25f;

    float chalkFactor = 1.0f;          // the score panel's: the player's chalk × 0.25
    bool showDispersionLines = false;  // the game screen's, every frame
    int32_t difficulty = 1;            // 2 widens the dispersion and speeds the pointer

private:
    void UpdateAim();
    void UpdateSight();
    void UpdateSwing();
    void UpdateFollowThrough();
    void UpdateAtBall();
    void DrawGuideLines();
    void BuildShot(const x::Matrix4x4& cueMatrix);

    bool SelectableBall(int32_t index) const;
    void StayHidden();
    float SliderPitch() const;
    float SliderForm(float pitch) const { return (pitch - kMinPitch) / (kMaxPitch - kMinPitch); }
    x::Matrix4x4 DisplayRotation() const;
    void WagglePose();
    void SetSightCamera(const x::Matrix4x4& rotation, x::Vector3_<float>& eye) const;
    void SetSightCameraAt(const x::Vector3_<float>& ball, const x::Matrix4x4& rotation, x::Vector3_<float>& eye) const;
    void UpdateHiddenSight();
    void AdvanceTimer();
    void RestoreSensitivity() const;
    void HideSight() const;
    void HideGuide() const;
    void SetCueMatrix(const x::Matrix4x4& m) const;
    void RefreshBallPosition();
    void SendCueData() const;
    float Dispersion() const;

    float MaxAllowedKickZone = 0.98f;
    float ZeroPitch = 0;
    float AccuracyCentralPitchCoef = 0.4f;
    float AccuracyDistanceToTargetBallCoef = 0.3f;
    float AccuracyTargetBallOffsetCoef = 0.2f;
    float AccuracyForceParamCoef = 0.1f;

    int32_t state_ = Created;
    int32_t ballIndex_ = -1;
    x::Vector3_<float> ballPosition_;
    float ballRadius_ = 0;
    float yaw_ = 0;
    float pitch_ = 0;
    bool cueClear_ = false;
    float power_ = 0.2f;
    float distanceTerm_ = 0;
    float cutTerm_ = 0;
    float timer_ = 0;
    float tipAcross_ = 0, tipUp_ = 0;
    float pointerPhase_ = 0;
    float barLeft_ = 0, barRight_ = 0, barY_ = 0;
    x::Vector3_<float> contact_;
    x::Vector3_<float> start_;
    x::Vector3_<float> strikeDirection_;
    x::H<SnookerSolver> solver_;
    x::WH<SnookerTable> table_;   // the table owns the cue
    float savedSensitivity_ = -1;
    x::Vector2_<float> savedMouse_;
    x::H<zo::Node> guide_;
    SnookerShotData shot_;
    bool pointerRunning_ = false;
    bool onBall_ = false;
    x::Vector2_<float> sightReference_{-1, 0};
};

} // namespace g
