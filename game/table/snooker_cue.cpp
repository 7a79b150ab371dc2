/*
 * Runs the cue through a shot as a state machine: hidden, aiming with the mouse, sighting on the
 * ball, swinging, following through, or resting at the ball. Bind comes first and ties it to a
 * solver and the table. SelectBall, EnterSightMode and Strike then lead a local shot on, while
 * PlayShot starts the swing from a given record. Update runs the step of the current state, and
 * PreRender draws the guide lines. Pitch and power come mostly from the HUD sliders, and the terms
 * measured while drawing feed the inaccuracy that bends the shot.
 */
#include "game/table/snooker_cue.h"

#include "base/xClock.h"
#include "base/xException.h"
#include "base/xFormat.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/scene/collision/ceQueries.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoNode.h"
#include "game/hud/hud_element.h"
#include "game/hud/hud_view.h"
#include "game/objects/game_obj_matrix_control.h"
#include "game/physics/snooker_solver.h"
#include "game/table/game_callbacks.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_table.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxProgress.h"

#include <algorithm>
#include <cmath>

namespace g {

namespace {

using V3 = x::Vector3_<float>;
using V2 = x::Vector2_<float>;

constexpr float kCuePi = 3.14159265f;
constexpr float kCueTwoPi = 6.2831853f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kClearanceStep = 0.01f;
// Raised past upright the cue points away from every ball and over every cushion; no
// table needs more.
constexpr float kClearanceLimit = kCuePi;
constexpr float kMinAimDistance = 0.0005f;     // a mouse point nearer the ball gives no direction
constexpr float kGhostMinDistance = 0.01f;     // a ghost ball this near the ball is not shown
constexpr float kLineStartGap = 0.0001f;       // the guide line starts just off the ball
constexpr float kMarkerGap = 5.0f;             // the sight marker beside the ball, in screen points
constexpr float kSliderPower = 0.2f;           // the power of the aim type that does not drag

V3 Row(const x::Matrix4x4& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

x::Matrix4x4 CueRotation(float x, float y)
{
    x::Matrix4x4 m;
    m.SetRotationEuler({x, y, 0.0f});
    return m;
}

V3 Unit(V3 v)
{
    v.Normalize();
    return v;
}

float Clamp01(float v) { return v > 1.0f ? 1.0f : v > 0.0f ? v : 0.0f; }

// The clamping setters' rule: above the bound the bound, below zero (or no number) zero.
float ClampSetting(float v, float bound) { return v > bound ? bound : v >= 0.0f ? v : 0.0f; }

// Brought back to at most 2 pi by whole turns; a timer no turn count reaches starts over.
float WrapCueTimer(float t)
{
    if (!std::isfinite(t) || t > 1000.0f * kCueTwoPi)
        return 0.0f;
    while (t > kCueTwoPi)
        t -= kCueTwoPi;
    return t;
}

// 16.16 fixed point, cut toward zero: 1.5 becomes 98304, and anything smaller than 1/65536 becomes
// 0. The value must lie within -32768 to just under 32768 to fit the word.
int32_t ToFixedWord(float v) { return static_cast<int32_t>(v * 65536.0f); }
float FromFixedWord(int32_t v) { return float(v) * (1.0f / 65536.0f); }

void ToFixedWords(const V3& v, int32_t out[3])
{
    out[0] = ToFixedWord(v.x), out[1] = ToFixedWord(v.y), out[2] = ToFixedWord(v.z);
}

V3 FromFixedWords(const int32_t w[3]) { return {FromFixedWord(w[0]), FromFixedWord(w[1]), FromFixedWord(w[2])}; }

// The HUD controls the cue drives, found by id in the game screen's tree.
ui::Window* CueHudWindow(int32_t id)
{
    ui::Window* root = GetHudWindow();
    return root ? root->FindChild(id) : nullptr;
}

// The control may be of either kind. Without a HUD or control both casts yield null and the value
// is 0.
float CueSliderValue(int32_t id)
{
    ui::Window* w = CueHudWindow(id);
    if (auto* bar = dynamic_cast<ui::GfxProgress*>(w))
        return bar->value;
    if (auto* control = dynamic_cast<HudControl*>(w))
        return control->GetValue();
    return 0.0f;
}

void SetCueSlider(int32_t id, float v)
{
    ui::Window* w = CueHudWindow(id);
    if (auto* bar = dynamic_cast<ui::GfxProgress*>(w))
        bar->SetValue(v);
    else if (auto* control = dynamic_cast<HudControl*>(w))
        control->SetValue(v);
}

void SetCueLabel(int32_t id, const std::u16string& text)
{
    ui::Window* w = CueHudWindow(id);
    if (auto* control = dynamic_cast<HudControl*>(w))
        control->SetString(text);
    else if (auto* label = dynamic_cast<ui::GfxLabel*>(w))
        label->SetText(text);
}

void SetCueVisible(int32_t id, bool visible)
{
    if (ui::Window* w = CueHudWindow(id))
        w->SetVisible(visible);
}

GViewHUD* CueSightView() { return dynamic_cast<GViewHUD*>(CueHudWindow(SnookerCue::kSightView)); }

V2 ScreenCentre(ui::Window* w) { return w->GetScreenPos() + w->size.GetValue() * 0.5f; }

// Moves the window (and its children) so that its centre is at the screen point.
void CentreWindowAt(ui::Window* w, const V2& centre) { w->MoveBy(centre - ScreenCentre(w)); }

// One clock for the accuracy pointer of the whole program, started at its first step.
double PointerSecondsSinceLastStep()
{
    static bool started = false;
    static int64_t last = 0;
    const int64_t now = x::GetTicks();
    const double dt = started ? x::GetSeconds(last, now) : 0.0;
    started = true;
    last = now;
    return dt;
}

} // namespace

// The seed goes to the solver with the strike; a shot given to PlayShot brings its own and
// replaces this one.
SnookerCue::SnookerCue() { shot_.seed = static_cast<int32_t>(x::GetTicks()); }

// --- settings ---------------------------------------------------------------------------

void SnookerCue::SetMaxAllowedKickZone(float v) { MaxAllowedKickZone = ClampSetting(v, 0.98f); }
void SnookerCue::SetZeroPitch(float degrees) { ZeroPitch = ClampSetting(degrees, 89.0f); }
void SnookerCue::SetAccuracyCentralPitchCoef(float v) { AccuracyCentralPitchCoef = ClampSetting(v, 1.0f); }
void SnookerCue::SetAccuracyDistanceToTargetBallCoef(float v) { AccuracyDistanceToTargetBallCoef = ClampSetting(v, 1.0f); }
void SnookerCue::SetAccuracyTargetBallOffsetCoef(float v) { AccuracyTargetBallOffsetCoef = ClampSetting(v, 1.0f); }
void SnookerCue::SetAccuracyForceParamCoef(float v) { AccuracyForceParamCoef = ClampSetting(v, 1.0f); }

// --- shared steps -----------------------------------------------------------------------

float SnookerCue::SliderPitch() const { return kMinPitch + (kMaxPitch - kMinPitch) * CueSliderValue(kPitchSlider); }

// For drawing, the slider's 0 to 1 spreads over a full quarter turn: 0.5 stands for 45 degrees.
// The sight and the clearance test use pitch_ itself.
x::Matrix4x4 SnookerCue::DisplayRotation() const { return CueRotation(SliderForm(pitch_) * kCuePi * 0.5f, yaw_); }

void SnookerCue::SetCueMatrix(const x::Matrix4x4& m) const
{
    if (zo::MatrixC* control = GetNode()->GetControl())
        control->SetMatrix(m);
}

void SnookerCue::WagglePose()
{
    x::Matrix4x4 r = DisplayRotation();
    // The added 1 keeps the sine term from going negative, so with positive settings the cue stays
    // at least BackOffset behind the ball. With MaxAmplitude 0.1 and power 0.5 the distance swings
    // between BackOffset and BackOffset + 0.1.
    const float w = MaxAmplitude * power_ * (std::sin(timer_) + 1.0f) + BackOffset;
    const V3 at = ballPosition_ - Row(r, 2) * w + Row(r, 0) * tipAcross_ + Row(r, 1) * tipUp_;
    r.m[3][0] = at.x, r.m[3][1] = at.y, r.m[3][2] = at.z;
    SetCueMatrix(r);
}

void SnookerCue::AdvanceTimer()
{
    // Period comes from the table's data: one that is not above zero stops the waggle.
    if (Period > 0)
        timer_ = WrapCueTimer(timer_ + zo::FrameTime / Period * kCueTwoPi);
}

void SnookerCue::RestoreSensitivity() const
{
    if (savedSensitivity_ > 0)
        if (zo::Mouse* mouse = zo::GetMouse())
            mouse->sensitivity = savedSensitivity_;
}

void SnookerCue::HideSight() const
{
    SetCueVisible(kSightMarker, false);
    if (GViewHUD* view = CueSightView())
        view->drawScene = false;
    SetCueVisible(kCrosshair, false);
}

void SnookerCue::HideGuide() const
{
    if (guide_)
        guide_->visible = false;
}

void SnookerCue::RefreshBallPosition()
{
    // Filled with the old position first, so if the solver writes nothing the ball stays where it
    // was.
    float p[3] = {ballPosition_.x, ballPosition_.y, ballPosition_.z};
    solver_->GetBallPosition(ballIndex_, p);
    ballPosition_ = {p[0], p[1], p[2]};
}

void SnookerCue::SendCueData() const
{
    if (GameCallbacks.cueData)
        GameCallbacks.cueData(ballIndex_, yaw_, pitch_);
}

float SnookerCue::Dispersion() const
{
    return difficulty == 2 ? AngleDispersion * AngleDispersionDifficultyCoef : AngleDispersion;
}

float SnookerCue::GetInaccuracy() const
{
    // Weighted sum held to 0 to 1. cutTerm_ and distanceTerm_ come from the centre line of
    // DrawGuideLines, so they describe the last drawn aim. With all weights 0.5, cut 0.2, distance
    // 0.4, power 0.5 and a pitch of 0 the result is 0.1 + 0.2 + 0.25 = 0.55.
    return Clamp01(AccuracyTargetBallOffsetCoef * cutTerm_ + AccuracyDistanceToTargetBallCoef * distanceTerm_ +
                   AccuracyForceParamCoef * power_ + AccuracyCentralPitchCoef * pitch_);
}

// Answers whether the cue is blocked: true when the pitch would have to be raised to pass the
// balls and cushions. The raised value itself is dropped, so pitch_ does not change; callers store
// the inverse in cueClear_.
bool SnookerCue::CheckCueClearance(float pitch) const
{
    if (!solver_)
        return false;
    float trial = pitch;
    V3 tip, axis;
    auto rebuild = [&] {
        const x::Matrix4x4 r = CueRotation(trial, yaw_);
        tip = ballPosition_ + Row(r, 0) * tipAcross_ + Row(r, 1) * tipUp_;
        axis = -Row(r, 2);
    };
    rebuild();
    // The cue is tested as a line, so its thickness is added to the ball's radius.
    const float reach = ballRadius_ + fCueRadius;
    for (int i = 0; i < solver_->GetBallCount(); ++i) {
        float p[3] = {};
        solver_->GetBallPosition(i, p);
        // The cue is meant to touch the struck ball, and a ball below the cloth lies in a pocket;
        // neither can block it.
        if (i == ballIndex_ || p[1] < 0)
            continue;
        const V3 centre{p[0], p[1], p[2]};
        // Steps of 0.01 rad up to half a turn: from level that is at most about 315 steps for all
        // balls together, as trial is not set back between them.
        while (trial < kClearanceLimit && ce::RaySphereDistance(tip, axis, centre, reach) > 0) {
            trial += kClearanceStep;
            rebuild();
        }
    }
    for (;;) {
        const float from[3] = {tip.x, tip.y, tip.z}, along[3] = {axis.x, axis.y, axis.z};
        if (trial >= kClearanceLimit || !solver_->IsBelowRailHeight(from, along))
            break;
        trial += kClearanceStep;
        rebuild();
    }
    return trial != pitch;
}

void SnookerCue::SetSightCamera(const x::Matrix4x4& rotation, V3& eye) const
{
    SetSightCameraAt(ballPosition_, rotation, eye);
}

void SnookerCue::SetSightCameraAt(const V3& ball, const x::Matrix4x4& rotation, V3& eye) const
{
    // The eye sits behind and above the ball and then looks at the ball, not along the cue. That
    // direction lies in the plane of the cue's up and forward rows, so across stays at right
    // angles to it and the three rows form a proper rotation.
    eye = ball + Row(rotation, 1) * UpOffsetInSight - Row(rotation, 2) * BackOffsetInSight;
    const V3 forward = Unit(ball - eye);
    const V3 across = Row(rotation, 0);
    const V3 up = Unit(x::Cross(forward, across));
    x::Matrix4x4 m;
    const V3 rows[3] = {across, up, forward};
    for (int r = 0; r < 3; ++r)
        m.m[r][0] = rows[r].x, m.m[r][1] = rows[r].y, m.m[r][2] = rows[r].z;
    m.m[3][0] = eye.x, m.m[3][1] = eye.y, m.m[3][2] = eye.z;
    if (GViewHUD* view = CueSightView())
        view->SetViewFromMatrix(m);
}

bool SnookerCue::SelectableBall(int32_t index) const
{
    return solver_ && index >= 0 && index < solver_->GetBallCount();
}

void SnookerCue::StayHidden()
{
    state_ = Hidden;
    if (zo::Node* node = GetNode())
        node->visible = false;
    HideGuide();
}

// --- binding and the frame ----------------------------------------------------------------

void SnookerCue::Bind(SnookerSolver* solver, SnookerTable* table)
{
    // Checked before any member changes: on the throw solver_, table_ and state_ keep what they
    // had.
    zo::Node* node = GetNode();
    if (!TakeOverNode(node))
        throw x::Exception(u"SnookerCue node has not matrix control");
    if (!node->GetChildren().empty()) {
        // The node's first child serves as the ghost ball marker. It is taken out of the cue's
        // tree so that it does not move with the cue; the local handle keeps it alive while it is
        // removed, and guide_ holds on to it from then on.
        x::H<zo::Node> guide = node->GetChildren().front();
        if (!TakeOverNode(guide.GetPtr()))
            guide->SetControl(new GameObjMatrixControl);
        guide->visible = false;
        node->RemoveChild(guide.GetPtr());
        guide_ = guide;
    }
    state_ = Hidden;
    node->visible = false;
    solver_ = solver;
    table_ = table;

    if (!GetHudWindow())
        return;
    if (GViewHUD* view = CueSightView())
        view->drawScene = true;
    SetCueVisible(kCrosshair, false);
    SetCueVisible(kPowerSlider, true);
    SetCueVisible(kPitchSlider, true);
    SetCueSlider(kPowerSlider, power_);
    SetCueSlider(kPitchSlider, SliderForm(pitch_));
    ui::Window* bar = CueHudWindow(kAccuracyBar);
    ui::Window* pointer = CueHudWindow(kAccuracyPointer);
    if (bar && pointer) {
        barLeft_ = bar->GetPos().x;
        // Bounds for the pointer's left edge, hence the pointer's width is taken off: a bar at
        // 100, 200 wide, with a pointer 10 wide gives 100 to 290.
        barRight_ = barLeft_ + bar->size.GetValue().x - pointer->size.GetValue().x;
        barY_ = pointer->GetPos().y;
    }
    SetCueVisible(kSightMarker, false);
}

void SnookerCue::Update()
{
    if (GetHudWindow())
        if (GViewHUD* view = CueSightView())
            if (view->hiddenNode.GetPtr() != GetNode())
                view->hiddenNode = GetNode();
    switch (state_) {
    case Aiming: UpdateAim(); break;
    case Sight: UpdateSight(); break;
    case Swinging: UpdateSwing(); break;
    case FollowThrough: UpdateFollowThrough(); break;
    case AtBall: UpdateAtBall(); break;
    case Hidden: UpdateHiddenSight(); break;
    default: break;
    }
}

void SnookerCue::UpdateHiddenSight()
{
    // While the player picks the ball, the sight looks over the chosen one along the cue's
    // last line: a view of the table from where the cue will be, not a black square.
    GViewHUD* view = GetHudWindow() ? CueSightView() : nullptr;
    const int32_t chosen = table_ ? table_->GetSelectedBall() : -1;
    if (!view || !SelectableBall(chosen) || solver_->IsAnyBallMoving())
        return;
    float p[3] = {};
    solver_->GetBallPosition(chosen, p);
    if (p[1] < 0)
        return;   // in a pocket
    V3 eye;
    SetSightCameraAt({p[0], p[1], p[2]}, CueRotation(0.0f, yaw_), eye);
    view->drawScene = true;
}

// --- aiming -------------------------------------------------------------------------------

void SnookerCue::SelectBall(int32_t index)
{
    if (!SelectableBall(index)) {
        StayHidden();
        return;
    }
    if (zo::Mouse* mouse = zo::GetMouse()) {
        // Saved before it is changed, or RestoreSensitivity would bring back the aiming value.
        savedSensitivity_ = mouse->sensitivity;
        if (!bSelAimType)
            mouse->sensitivity = SelAimMouseSens;
    }
    ballIndex_ = index;
    RefreshBallPosition();
    ballRadius_ = solver_->GetBallRadius();
    // The old aim is dropped before UpdateAim, further down, computes the first pose: a tip offset
    // left from the last ball would shift the cue sideways.
    yaw_ = 0;
    pitch_ = kMinPitch;
    timer_ = 0;
    tipAcross_ = tipUp_ = 0;
    state_ = Aiming;
    GetNode()->visible = true;
    HideSight();
    // The sight view shows the line of the cue while it is turned; its crosshair and the
    // marker wait for the sight.
    if (GViewHUD* view = CueSightView())
        view->drawScene = true;
    power_ = CueSliderValue(kPowerSlider);
    // UpdateAim reads the pitch back from this slider, so it must be zeroed to match the kMinPitch
    // set above.
    SetCueSlider(kPitchSlider, 0.0f);
    SendCueData();
    if (guide_) {
        guide_->GetControl()->SetMatrix(x::Matrix4x4::Identity);
        guide_->UpdateTransform();
        guide_->visible = false;
    }
    UpdateAim();
    GetNode()->UpdateTransform();
}

void SnookerCue::UpdateAim()
{
    cueClear_ = !CheckCueClearance(pitch_);
    zo::Mouse* mouse = zo::GetMouse();
    if (mouse) {
        bool precise = false;
        if (zo::Keyboard* keys = zo::GetKeyboard())
            precise = keys->GetKey(pf::kKeyLeftShift).IsDown(false) || keys->GetKey(pf::kKeyRightShift).IsDown(false);
        mouse->sensitivity = precise ? SelAimMouseSens * m_fPreciseAimSensFactor : SelAimMouseSens;
    }
    power_ = CueSliderValue(kPowerSlider);
    pitch_ = SliderPitch();

    zo::Camera* camera = zo::Camera::current.Get();
    if (mouse && camera && table_) {
        const V3 ray = table_->GetPickRay(mouse->x, mouse->y);
        const V3 eye = camera->GetEye();
        // The ray must point clearly downward from above the ball; a flatter one would meet the
        // ball's plane very far away or not at all, and then the last yaw is kept.
        if (ray.y < -0.1f && eye.y > ballPosition_.y) {
            // Meets the level plane through the ball's centre: from an eye 2 above it with ray.y
            // at -0.5, t is 4.
            const float t = (ballPosition_.y - eye.y) / ray.y;
            const V3 v = eye + ray * t - ballPosition_;
            const float length = v.Length();
            if (length > kMinAimDistance) {
                // Angle from +z, positive toward +x: acos gives only 0 to pi, so the sign comes
                // from x. A point straight out on the -x side gives -pi/2.
                float a = std::acos(std::clamp(v.z / length, -1.0f, 1.0f));
                if (!(v.x > 0))
                    a = -a;
                // With bSelAimType the cue shoots toward the mouse point at a fixed power.
                // Otherwise the mouse pulls the cue back: the shot goes the opposite way, hence
                // the half turn, and power grows with the distance, so a radius of 0.5 and a mouse
                // 0.25 away give 0.5.
                if (bSelAimType) {
                    yaw_ = a;
                    power_ = kSliderPower;
                } else {
                    yaw_ = a + kCuePi;
                    power_ = SelAimForceRadius > 0 ? std::min(length / SelAimForceRadius, 1.0f) : 1.0f;
                }
            }
        }
    }
    SendCueData();
    AdvanceTimer();
    WagglePose();
    V3 eye;
    SetSightCamera(DisplayRotation(), eye);
    // Written back so that the slider read at the start of the next frame returns the power the
    // mouse chose.
    SetCueSlider(kPowerSlider, power_);
    SetCueSlider(kPitchSlider, SliderForm(pitch_));
}

void SnookerCue::EnterSightMode()
{
    RestoreSensitivity();
    if (zo::Mouse* mouse = zo::GetMouse())
        savedMouse_ = {mouse->x, mouse->y};
    GetNode()->visible = true;
    state_ = Sight;

    float sx = 0, sy = 0, depth = 0, rw = 0;
    ui::Window* marker = CueHudWindow(kSightMarker);
    // Behind the camera the ball has no screen point: the marker stays where it was.
    if (marker && table_ && table_->WorldToScreen(ballPosition_, sx, sy, depth, rw)) {
        const V2 extent = marker->size.GetValue();
        // The marker goes to the right of a ball left of 320 and below a ball above 240, otherwise
        // to the other side. A ball at (100, 300) and a marker 40 by 30 give (105, 265).
        const V2 at{sx < 320.0f ? sx + kMarkerGap : sx - (extent.x + kMarkerGap),
                    sy < 240.0f ? sy + kMarkerGap : sy - (extent.y + kMarkerGap)};
        marker->SetPos(at, true);
        marker->size.Play(0);
        marker->SetVisible(true);
        marker->UpdateScreenPos();
    }
    GViewHUD* view = CueSightView();
    if (view) {
        view->drawScene = true;
        if (ui::Window* crosshair = CueHudWindow(kCrosshair)) {
            crosshair->SetVisible(true);
            CentreWindowAt(crosshair, ScreenCentre(view));
        }
    }
    power_ = CueSliderValue(kPowerSlider);
    pitch_ = SliderPitch();
    SendCueData();
    HideGuide();
    // Lets UpdateSight move the accuracy pointer until BuildShot stops it at the moment of the
    // strike.
    pointerRunning_ = true;
    UpdateSight();
    GetNode()->UpdateTransform();
}

void SnookerCue::UpdateSight()
{
    power_ = CueSliderValue(kPowerSlider);
    pitch_ = SliderPitch();
    cueClear_ = !CheckCueClearance(pitch_);
    SetCueLabel(kPowerLabel, x::FormatString(u"%d", static_cast<int32_t>(power_ * 100.0f)));
    SetCueLabel(kPitchLabel, x::FormatString(u"%d", static_cast<int32_t>(CueSliderValue(kPitchSlider) * 90.0f)));

    GViewHUD* view = CueSightView();
    ui::Window* crosshair = CueHudWindow(kCrosshair);
    const x::Matrix4x4 r = CueRotation(pitch_, yaw_);
    V3 eye;
    SetSightCamera(r, eye);
    if (view && crosshair) {
        // The point the crosshair aims through. It stays at its last place while the mouse is off
        // the ball, so the contact chosen before is kept.
        V2 c = ScreenCentre(crosshair);
        const V2 vc = ScreenCentre(view);
        onBall_ = false;
        V2 m;
        if (zo::Mouse* mouse = zo::GetMouse())
            m = V2{mouse->x, mouse->y} - sightReference_;
        const ui::Rect rect = view->GetScreenRect();
        if (m.x > rect.left && m.x < rect.right && m.y > rect.top && m.y < rect.bottom) {
            const V3 d = view->ScreenToDirection(m);
            // Only the inner part of the ball, MaxAllowedKickZone of its radius, can be picked, so
            // the cue cannot be set at the rim.
            if (ce::RaySphereDistance(eye, d, ballPosition_, ballRadius_ * MaxAllowedKickZone) > 0) {
                c = m;
                onBall_ = true;
            }
        }
        // With a blocked cue the contact still follows the mouse; only onBall_, and with it the
        // crosshair, goes off.
        if (!cueClear_)
            onBall_ = false;
        const V3 d = view->ScreenToDirection(c);
        // The sphere is slightly larger than the one tested above, so a mouse point accepted at
        // the very edge of that one meets this one too.
        const float t = ce::RaySphereDistance(eye, d, ballPosition_, (MaxAllowedKickZone + 0.01f) * ballRadius_);
        if (t > 0) {
            contact_ = eye + d * t;
        } else {
            // Nothing hit: fall back to the middle of the view and the surface point nearest the
            // eye.
            c = vc;
            contact_ = ballPosition_ - Unit(ballPosition_ - eye) * ballRadius_;
        }
        // Split along the cue's own axes, so that WagglePose and CheckCueClearance can shift the
        // tip under a rotation of their own.
        tipAcross_ = x::Dot(contact_ - eye, Row(r, 0));
        tipUp_ = x::Dot(contact_ - eye, Row(r, 1));
        if (zo::DebugPanel* panel = zo::GetDebugPanel()) {
            const V3 aim = contact_ - ballPosition_;
            const V3 tip = Row(r, 0) * tipAcross_ + Row(r, 1) * tipUp_;
            panel->AddText(x::FormatString(u"Aim (%f, %f, %f)", aim.x, aim.y, aim.z));
            panel->AddText(x::FormatString(u"Aim (%f, %f, %f)", tip.x, tip.y, tip.z));
            panel->AddText(x::FormatString(u"sightCenter = (%f, %f)", c.x, c.y));
            panel->AddText(x::FormatString(u"vSightEye = (%f, %f, %f)", eye.x, eye.y, eye.z));
            panel->AddText(x::FormatString(u"vSightDir = (%f, %f, %f)", d.x, d.y, d.z));
            panel->AddText(x::FormatString(u"OnBall = %d", onBall_ ? 1 : 0));
        }
        CentreWindowAt(crosshair, c);
        crosshair->SetVisible(onBall_);
    }
    AdvanceTimer();
    WagglePose();

    // chalkFactor blends the two periods: with 1 and 3 seconds, a factor of 0.5 gives 2. At
    // difficulty 2 the period is divided, so a coefficient of 2 makes the pointer swing twice as
    // fast.
    float period = (1.0f - chalkFactor) * AccuracyPtrMinPeriod + chalkFactor * AccuracyPtrMaxPeriod;
    if (difficulty == 2 && PrtPeriodDifficultyCoef > 0)
        period /= PrtPeriodDifficultyCoef;
    if (pointerRunning_) {
        const double dt = PointerSecondsSinceLastStep();
        if (period > 0)
            pointerPhase_ += float(dt) / period * kCueTwoPi;
    }
    if (ui::Window* pointer = CueHudWindow(kAccuracyPointer)) {
        // Swings around the middle of the bar, wider the greater the inaccuracy: bounds 100 and
        // 290 with an inaccuracy of 0.5 give 195 plus or minus 47.5. BuildShot turns the same
        // inaccuracy and sine into the shot's error, so the pointer shows how far off a strike
        // would be now.
        const float px = GetInaccuracy() * (barRight_ - barLeft_) * 0.5f * std::sin(pointerPhase_) +
                         (barRight_ + barLeft_) * 0.5f;
        pointer->SetPos({px, barY_}, true);
    }
    SendCueData();
}

// --- the shot -----------------------------------------------------------------------------

void SnookerCue::BuildShot(const x::Matrix4x4& cueMatrix)
{
    start_ = Row(cueMatrix, 3);
    // The pointer's place decides the error: in the middle the sine is 0 and the shot goes along
    // yaw_. With inaccuracy 0.5, a dispersion of 0.04 rad and the sine at 1 the shot is 0.02 rad
    // off.
    const float shotYaw = yaw_ + GetInaccuracy() * Dispersion() * std::sin(pointerPhase_);
    // Elevations up to ZeroPitch count as level and the rest is stretched over the full range, so
    // that the highest cue still gives kMaxPitch: halfway between the two gives half of kMaxPitch.
    const float z0 = ZeroPitch * kDegreesToRadians;
    // A level cue at or above the highest elevation makes every shot level.
    const float shotPitch = z0 < kMaxPitch ? std::max(0.0f, kMaxPitch * (pitch_ - z0) / (kMaxPitch - z0)) : 0.0f;
    strikeDirection_ = Row(CueRotation(shotPitch, shotYaw), 2);
    pointerRunning_ = false;
    ToFixedWords(contact_, shot_.contact);
    ToFixedWords(strikeDirection_, shot_.direction);
    shot_.power = ToFixedWord(power_);
    timer_ = 0;
    state_ = Swinging;
}

void SnookerCue::Strike()
{
    RestoreSensitivity();
    GetNode()->visible = true;
    // Must come before the sliders are read again: the shot takes contact, pitch and power as the
    // last update left them.
    BuildShot(GetNode()->GetControl()->GetMatrix());
    HideSight();
    power_ = CueSliderValue(kPowerSlider);
    pitch_ = SliderPitch();
    HideGuide();
}

void SnookerCue::PlayShot(const SnookerShotData& shot)
{
    // The record may name a ball this solver does not have; the cue then hides and nothing is
    // struck.
    if (!SelectableBall(shot.ballIndex)) {
        StayHidden();
        return;
    }
    RestoreSensitivity();
    GetNode()->visible = true;
    ballIndex_ = shot.ballIndex;
    RefreshBallPosition();
    const V3 dir = FromFixedWords(shot.direction);
    const V3 start = ballPosition_ - dir * BackOffset;
    const float h = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    yaw_ = 0;
    // A nearly vertical direction has no usable heading, and h would be too small to divide by;
    // yaw_ stays 0.
    if (h > 0.001f) {
        yaw_ = std::acos(std::clamp(dir.z / h, -1.0f, 1.0f));
        if (!(dir.x > 0))
            yaw_ = -yaw_;
    }
    x::Matrix4x4 m = CueRotation(std::acos(std::clamp(dir.y, -1.0f, 1.0f)), yaw_);
    m.m[3][0] = start.x, m.m[3][1] = start.y, m.m[3][2] = start.z;
    SetCueMatrix(m);
    GetNode()->UpdateTransform();

    // Only the position of this pose reaches the swing; UpdateSwing builds the rotation from
    // pitch_ and yaw_ each time.
    start_ = Row(GetNode()->GetControl()->GetMatrix(), 3);
    contact_ = FromFixedWords(shot.contact);
    strikeDirection_ = dir;
    power_ = FromFixedWord(shot.power);
    // Kept word for word, so the solver gets the record's exact integers rather than values that
    // went through float.
    shot_ = shot;
    timer_ = 0;
    state_ = Swinging;
    HideSight();
    HideGuide();
}

void SnookerCue::UpdateSwing()
{
    timer_ += zo::FrameTime;
    // Power blends the speed, and the cue then moves by timer_ * speed along the line to the
    // contact. At speed 2 a gap of 0.3 is closed after 0.15 s, and the strike falls in the first
    // frame past that.
    const float speed = (1.0f - power_) * MinKickSpeed + power_ * MaxKickSpeed;
    const V3 toBall = contact_ - start_;
    const float length = toBall.Length();
    x::Matrix4x4 m = CueRotation(pitch_, yaw_);
    const V3 at = length > 0 ? start_ + toBall * (timer_ * speed / length) : start_;
    m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
    SetCueMatrix(m);
    // A received record's power may give no speed toward the ball: it strikes at once
    // rather than never.
    if (!(speed > 0) || length < speed * timer_) {
        const FixedVector hit{Fixed(shot_.contact[0]), Fixed(shot_.contact[1]), Fixed(shot_.contact[2])};
        const FixedVector direction{Fixed(shot_.direction[0]), Fixed(shot_.direction[1]), Fixed(shot_.direction[2])};
        solver_->StrikeAndNotify(ballIndex_, hit, direction, Fixed(shot_.power), static_cast<uint32_t>(shot_.seed));
        timer_ = 0;
        state_ = FollowThrough;
    }
}

void SnookerCue::UpdateFollowThrough()
{
    timer_ += zo::FrameTime;
    // A length that is not above zero comes back at once.
    const float f = PostKickLength > 0 ? timer_ / PostKickLength : 2.0f;
    x::Matrix4x4 m = CueRotation(pitch_, yaw_);
    // Runs back from the contact to the start: f is 0 at the strike and 1 at start_, so
    // PostKickLength is a time in seconds. Past 1 the cue is hidden in the same call.
    const V3 at = contact_ * (1.0f - f) + start_ * f;
    m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
    SetCueMatrix(m);
    if (f > 1.0f)
        LeaveAimMode();
}

void SnookerCue::UpdateAtBall()
{
    x::Matrix4x4 m = CueRotation(pitch_, yaw_);
    RefreshBallPosition();
    const V3 at = ballPosition_ - Row(m, 2) * BackOffset;
    m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
    SetCueMatrix(m);
}

// --- the referee's other calls ------------------------------------------------------------

void SnookerCue::ShowAtBall()
{
    // SetCueData stores whatever index it is given, so the index is checked here before the cue is
    // shown at a ball.
    if (!SelectableBall(ballIndex_)) {
        StayHidden();
        return;
    }
    RestoreSensitivity();
    state_ = AtBall;
    GetNode()->visible = true;
    HideSight();
    HideGuide();
    RefreshBallPosition();
}

void SnookerCue::SetCueData(int32_t ball, float yaw, float pitch)
{
    ballIndex_ = ball;
    yaw_ = yaw;
    pitch_ = pitch;
    if (solver_)
        RefreshBallPosition();
}

void SnookerCue::LeaveAimMode()
{
    RestoreSensitivity();
    state_ = Hidden;
    GetNode()->visible = false;
    HideSight();
    power_ = CueSliderValue(kPowerSlider);
    pitch_ = SliderPitch();
    HideGuide();
}

void SnookerCue::RestoreMousePosition()
{
    if (zo::Mouse* mouse = zo::GetMouse()) {
        mouse->x = savedMouse_.x;
        mouse->y = savedMouse_.y;
    }
}

int32_t SnookerCue::FirstBallOnAimLine() const
{
    if (!solver_)
        return -1;
    // The same angle convention as UpdateAim: yaw 0 points along +z, a quarter turn along +x. The
    // pitch is left out, so the line is level.
    const float direction[3] = {std::sin(yaw_), 0.0f, std::cos(yaw_)};
    int32_t index = -1;
    float centre[3];
    return solver_->FindGhostBall(index, centre, ballIndex_, direction) ? index : -1;
}

// --- drawing ------------------------------------------------------------------------------

void SnookerCue::PreRender()
{
    if (ballIndex_ < 0)
        return;
    // Hidden first and shown again by DrawGuideLines only if this frame has a ghost ball to mark.
    HideGuide();
    if (state_ != Swinging && state_ != AtBall && state_ != Hidden)
        DrawGuideLines();
    if (guide_)
        guide_->RenderPass();
}

void SnookerCue::DrawGuideLines()
{
    // Another player's cue data may name any ball: only a ball of the solver has lines.
    if (!SelectableBall(ballIndex_) || solver_->IsAnyBallMoving())
        return;
    // The lines go to the frame's queue, drawn once the scene is: drawn now, while the
    // batch is built, the table would be drawn over them. The sight view draws the scene
    // with the cue hidden; its pass adds no second set.
    if (!zo::GetLineRenderer() || !GetNode()->visible)
        return;
    x::Color4_<float> colour;
    auto line = [&](const V3& from, const V3& to) { zo::QueueWorldLine(from, to, colour); };
    // The widest error BuildShot can make at this inaccuracy, reached with the sine at 1, so the
    // outer lines bound where the shot can go.
    const float a = GetInaccuracy() * Dispersion();
    struct GuideLine {
        float angle;       // times a, from the aim
        float intensity;
    };
    static constexpr GuideLine kLines[5] = {{-1.0f, 0.6f}, {-0.5f, 0.8f}, {0.0f, 1.0f}, {0.5f, 0.8f}, {1.0f, 0.6f}};
    for (int i = 0; i < 5; ++i) {
        const bool centre = i == 2;
        if (!centre && !showDispersionLines)
            continue;
        const float angle = yaw_ + kLines[i].angle * a, c = kLines[i].intensity;
        const float dir[3] = {std::sin(angle), 0.0f, std::cos(angle)};
        const V3 d{dir[0], dir[1], dir[2]};
        const V3 start = ballPosition_ + d * (ballRadius_ + kLineStartGap);
        float rail[3] = {};
        solver_->RailPointOnRay(rail, ballIndex_, dir);
        const V3 end{rail[0], rail[1], rail[2]};
        colour = {0.5f * c, c, 0.5f * c, c};
        int32_t object = -1;
        float ghostAt[3] = {};
        V3 nearPoint;
        if (solver_->FindGhostBall(object, ghostAt, ballIndex_, dir)) {
            const V3 ghost{ghostAt[0], ghostAt[1], ghostAt[2]};
            line(start, ghost);
            // The marker belongs to the centre line only, and is left out when the ghost ball all
            // but coincides with the ball being aimed.
            if (centre && guide_ && solver_->IsOnBed(ghostAt) && (ghost - ballPosition_).Length() > kGhostMinDistance) {
                x::Matrix4x4 m;
                m.m[3][0] = ghost.x, m.m[3][1] = ghost.y, m.m[3][2] = ghost.z;
                guide_->GetControl()->SetMatrix(m);
                guide_->visible = true;
                guide_->UpdateTransform();
            }
            float target[3] = {};
            solver_->GetBallPosition(object, target);
            float leaves[3] = {0, 0, 1};
            solver_->PredictObjectBallDirection(ghostAt, dir, object, leaves);
            float objectRail[3] = {};
            solver_->RailPointOnRay(objectRail, object, leaves);
            colour = centre ? x::Color4_<float>{1, 1, 1, 1} : x::Color4_<float>{c, 0.5f * c, 0.5f * c, c};
            const V3 t{target[0], target[1], target[2]};
            line(t, {objectRail[0], objectRail[1], objectRail[2]});
            if (centre) {
                // 0 for a full hit, where both directions are opposite; a 60 degree cut has a
                // cosine of 0.5 and gives 0.5, and the value nears 1 for the thinnest cuts. The
                // next GetInaccuracy uses it, so the spread computed above rests on the previous
                // drawing.
                cutTerm_ = 1.0f - std::fabs(x::Dot(Unit(start - ghost), Unit(t - ghost)));
                nearPoint = ghost;
            }
        } else {
            line(start, end);
            if (centre) {
                cutTerm_ = 0;
                nearPoint = end;
            }
        }
        if (centre) {
            const float length = solver_->GetTableLength(), width = solver_->GetTableWidth();
            const float diagonal = std::sqrt(length * length + width * width);
            // Share of the table's diagonal: a 4 by 3 table has a diagonal of 5, so a path of 2.5
            // gives 0.5.
            distanceTerm_ = diagonal > 0 ? (start - nearPoint).Length() / diagonal : 0.0f;
        }
    }
}

void SnookerCue::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SnookerCue", &x::NewObject<SnookerCue>);
    cls.AddPublicProperty(u"BackOffset", &SnookerCue::BackOffset);
    cls.AddPublicProperty(u"UpOffsetInSight", &SnookerCue::UpOffsetInSight);
    cls.AddPublicProperty(u"BackOffsetInSight", &SnookerCue::BackOffsetInSight);
    cls.AddPublicProperty(u"MaxAmplitude", &SnookerCue::MaxAmplitude);
    cls.AddPublicProperty(u"Period", &SnookerCue::Period);
    cls.AddPublicProperty(u"MaxKickSpeed", &SnookerCue::MaxKickSpeed);
    cls.AddPublicProperty(u"MinKickSpeed", &SnookerCue::MinKickSpeed);
    cls.AddPublicProperty(u"PostKickLength", &SnookerCue::PostKickLength);
    cls.AddPublicProperty(u"AngleDispersion", &SnookerCue::AngleDispersion);
    cls.AddPublicProperty(u"AngleDispersionDifficultyCoef", &SnookerCue::AngleDispersionDifficultyCoef);
    cls.AddPublicProperty(u"PointDispersion", &SnookerCue::PointDispersion);
    cls.AddPublicProperty(u"SelAimMouseSens", &SnookerCue::SelAimMouseSens);
    cls.AddPublicProperty(u"SelAimForceRadius", &SnookerCue::SelAimForceRadius);
    cls.AddPublicProperty(u"AccuracyPtrMaxPeriod", &SnookerCue::AccuracyPtrMaxPeriod);
    cls.AddPublicProperty(u"AccuracyPtrMinPeriod", &SnookerCue::AccuracyPtrMinPeriod);
    cls.AddPublicProperty(u"PrtPeriodDifficultyCoef", &SnookerCue::PrtPeriodDifficultyCoef);
    // These go through accessors so that a value set by property passes the same clamp as one set
    // in code.
    cls.AddProtectedProperty(u"MaxAllowedKickZone", &SnookerCue::GetMaxAllowedKickZone, &SnookerCue::SetMaxAllowedKickZone);
    cls.AddProtectedProperty(u"ZeroPitch", &SnookerCue::GetZeroPitch, &SnookerCue::SetZeroPitch);
    cls.AddProtectedProperty(u"AccuracyCentralPitchCoef", &SnookerCue::GetAccuracyCentralPitchCoef,
                             &SnookerCue::SetAccuracyCentralPitchCoef);
    cls.AddProtectedProperty(u"AccuracyDistanceToTargetBallCoef", &SnookerCue::GetAccuracyDistanceToTargetBallCoef,
                             &SnookerCue::SetAccuracyDistanceToTargetBallCoef);
    cls.AddProtectedProperty(u"AccuracyTargetBallOffsetCoef", &SnookerCue::GetAccuracyTargetBallOffsetCoef,
                             &SnookerCue::SetAccuracyTargetBallOffsetCoef);
    cls.AddProtectedProperty(u"AccuracyForceParamCoef", &SnookerCue::GetAccuracyForceParamCoef,
                             &SnookerCue::SetAccuracyForceParamCoef);
    cls.AddPublicProperty(u"fCueRadius", &SnookerCue::fCueRadius);
    cls.AddPublicProperty(u"bSelAimType", &SnookerCue::bSelAimType);
    cls.AddPublicProperty(u"m_fPreciseAimSensFactor", &SnookerCue::m_fPreciseAimSensFactor);
}

} // namespace g
