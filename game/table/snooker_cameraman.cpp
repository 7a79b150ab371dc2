/*
 * Steers the game camera during a frame by moving three standalone nodes that the fly-around
 * camera follows. CreateNodes must come before a view can change; without nodes the view methods
 * do nothing. OnShot predicts the struck ball's path and picks a pocket or the stationary view,
 * then Update, called once a frame, checks the real motion and switches again. The two share
 * trackedBall_, currentPocket_ and shotCount_, and a delay holds a pocket view for a while after
 * its ball stops heading there. Reset starts the count again for a new frame.
 */
#include "game/table/snooker_cameraman.h"

#include "base/xMatrix.h"
#include "base/xObjectXml.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/zoCameraManipulators.h"
#include "engine/scene/zoFlyAroundCameraManipulator.h"
#include "engine/scene/zoNode.h"
#include "game/objects/game_obj_matrix_control.h"
#include "game/physics/fixed.h"
#include "game/physics/snooker_solver.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_shot_data.h"
#include "game/table/snooker_table.h"

#include <cmath>
#include <limits>

namespace g {

namespace {

// A ball this slow has come to rest as far as the camera cares.
constexpr float kCameramanStillSpeed = 0.01f;

using CameramanV3 = x::Vector3_<float>;

x::Matrix4x4 CameramanPlace(const CameramanV3& at)
{
    x::Matrix4x4 m;
    m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
    return m;
}

// Precondition: the node has a control, which NewCameramanNode gives it.
void PlaceCameramanNode(zo::Node* node, const x::Matrix4x4& m)
{
    node->GetControl()->SetMatrix(m);
    node->Update();
}

x::H<zo::Node> NewCameramanNode()
{
    x::H<zo::Node> node(new zo::Node);
    node->SetControl(new GameObjMatrixControl);
    return node;
}

} // namespace

void SnookerCameraman::DescribeClass(x::StdClass& cls)
{
    const char16_t* const stationary0 = u"Eye position of stationary camera 0";
    const char16_t* const stationary1 = u"Eye position of stationary camera 1, used by the stationary view";
    cls.Register(u"SnookerCameraman", &x::NewObject<SnookerCameraman>);
    cls.AddPublicProperty(u"vStationary0", &SnookerCameraman::vStationary0, stationary0);
    cls.AddPublicProperty(u"vStationary1", &SnookerCameraman::vStationary1, stationary1);
    cls.AddPublicProperty(u"vStatTarget0", &SnookerCameraman::vStatTarget0, stationary0);
    cls.AddPublicProperty(u"vStatTarget1", &SnookerCameraman::vStatTarget1, stationary1);
    cls.AddPublicProperty(u"vPocket0", &SnookerCameraman::vPocket0, u"Eye position for pocket 0");
    cls.AddPublicProperty(u"vPocket1", &SnookerCameraman::vPocket1, u"Eye position for pocket 1");
    cls.AddPublicProperty(u"vPocket2", &SnookerCameraman::vPocket2, u"Eye position for pocket 2");
    cls.AddPublicProperty(u"vPocket3", &SnookerCameraman::vPocket3, u"Eye position for pocket 3");
    cls.AddPublicProperty(u"vPocket4", &SnookerCameraman::vPocket4, u"Eye position for pocket 4");
    cls.AddPublicProperty(u"vPocket5", &SnookerCameraman::vPocket5, u"Eye position for pocket 5");
    cls.AddPublicProperty(u"vFirstShoot", &SnookerCameraman::vFirstShoot, u"Eye position for the first shot of a frame");
    cls.AddPublicProperty(u"fPocketRadius", &SnookerCameraman::fPocketRadius,
                          u"A ball's path must end within this distance of a pocket");
    cls.AddPublicProperty(u"fTimeDelay", &SnookerCameraman::fTimeDelay,
                          u"Seconds to wait before leaving the tracking of a ball");
    cls.AddPublicProperty(u"fPathTime", &SnookerCameraman::fPathTime,
                          u"A ball is tracked only when it reaches the pocket's cushion line within this many seconds");
}

SnookerCameraman::SnookerCameraman() = default;
SnookerCameraman::~SnookerCameraman() = default;

x::H<SnookerCameraman> SnookerCameraman::Load() { return x::LoadObject<SnookerCameraman>(kFileName); }

// Precondition: pocket is 0 to 5, which ShowPocketView checks before it calls. The order of the
// array must match the pocket order in FindNearestPocket, or the camera would stand at the wrong
// pocket.
const x::Vector3_<float>& SnookerCameraman::PocketEye(int32_t pocket) const
{
    const x::Vector3_<float>* const eyes[kPocketCount] = {&vPocket0, &vPocket1, &vPocket2,
                                                          &vPocket3, &vPocket4, &vPocket5};
    return *eyes[pocket];
}

// A table without balls or pockets counts as no table, so callers need just one null test before
// they predict paths.
SnookerSolver* SnookerCameraman::FollowedSolver(SnookerTable* table)
{
    SnookerSolver* solver = table ? table->solver.GetPtr() : nullptr;
    if (!solver || solver->GetBallCount() == 0 || solver->GetPocketCount() == 0)
        return nullptr;
    return solver;
}

void SnookerCameraman::CreateNodes()
{
    eyeNode_ = NewCameramanNode();
    stationaryTargetNode_ = NewCameramanNode();
    ballTargetNode_ = NewCameramanNode();
    PlaceCameramanNode(eyeNode_.GetPtr(), CameramanPlace(vFirstShoot));
    // Identity puts both targets at the origin, so the camera starts with the eye at the
    // first-shot place looking there.
    PlaceCameramanNode(stationaryTargetNode_.GetPtr(), x::Matrix4x4::Identity);
    PlaceCameramanNode(ballTargetNode_.GetPtr(), x::Matrix4x4::Identity);
    Attach();
}

void SnookerCameraman::Attach()
{
    // Without a camera or nodes nothing is bound and nothing is reported; call Attach again once
    // both exist.
    zo::FlyAroundCameraManipulator* camera = zo::GetFlyAroundCameraManipulator();
    if (!camera || !HasNodes())
        return;
    camera->SetEyeNode(eyeNode_.GetPtr());
    camera->SetTargetNode(stationaryTargetNode_.GetPtr());
}

void SnookerCameraman::Reset()
{
    // The counters are cleared first, so Reset also works before CreateNodes. The camera's
    // bindings are not touched here; Attach or one of the views sets them.
    waitingForMotion_ = true;
    shotCount_ = 0;
    delayRunning_ = false;
    delayRemaining_ = 0;
    trackedBall_ = -1;
    if (!HasNodes())
        return;
    PlaceCameramanNode(eyeNode_.GetPtr(), CameramanPlace(vFirstShoot));
    PlaceCameramanNode(stationaryTargetNode_.GetPtr(), x::Matrix4x4::Identity);
}

void SnookerCameraman::ShowStationaryView()
{
    if (!HasNodes())
        return;
    if (zo::FlyAroundCameraManipulator* camera = zo::GetFlyAroundCameraManipulator())
        camera->SetTargetNode(stationaryTargetNode_.GetPtr());
    PlaceCameramanNode(stationaryTargetNode_.GetPtr(), CameramanPlace(vStatTarget1));
    PlaceCameramanNode(eyeNode_.GetPtr(), CameramanPlace(vStationary1));
}

void SnookerCameraman::ShowPocketView(int32_t ball, SnookerTable* table, int32_t pocket)
{
    // All conditions are tested before anything changes: a refused call leaves the view, the
    // tracked ball and the pocket as they were.
    SnookerBall* target = table ? table->GetBall(ball) : nullptr;
    zo::Node* ballNode = target ? target->GetNode() : nullptr;
    if (!HasNodes() || pocket < 0 || pocket >= kPocketCount || !ballNode || !ballNode->GetControl())
        return;
    trackedBall_ = ball;
    // The target takes a copy of the ball's matrix at this moment and does not follow the ball
    // afterwards; a new call is needed to move it.
    PlaceCameramanNode(ballTargetNode_.GetPtr(), ballNode->GetControl()->GetMatrix());
    if (zo::FlyAroundCameraManipulator* camera = zo::GetFlyAroundCameraManipulator())
        camera->SetTargetNode(ballTargetNode_.GetPtr());
    PlaceCameramanNode(eyeNode_.GetPtr(), CameramanPlace(PocketEye(pocket)));
    currentPocket_ = pocket;
}

int32_t SnookerCameraman::FindNearestPocket(SnookerTable* table, const float point[3], float& distance) const
{
    const SnookerSolver* solver = table ? table->solver.GetPtr() : nullptr;
    if (!solver) {
        distance = std::numeric_limits<float>::infinity();
        return -1;
    }
    const float w = solver->GetTableWidth() / 2, l = solver->GetTableLength() / 2;
    const float pockets[kPocketCount][2] = {{-w, 0}, {-w, l}, {-w, -l}, {w, 0}, {w, l}, {w, -l}};
    float squared[kPocketCount];
    for (int32_t i = 0; i < kPocketCount; ++i) {
        const float dx = point[0] - pockets[i][0], dz = point[2] - pockets[i][1];
        squared[i] = dx * dx + dz * dz;
    }
    // The pockets facing each other across the table are weighed first, the one at
    // negative x winning only when strictly nearer; then the winners of the middles,
    // the baulk corners and the far corners in that order, each taken only when
    // strictly nearer than those after it.
    auto pairWinner = [&](int32_t a, int32_t b) { return squared[a] < squared[b] ? a : b; };
    // At the exact middle of the table pockets 0 and 3 are equally near: 0 is not strictly nearer,
    // so 3 wins its pair, then beats both corners and is returned with half the width as distance.
    const int32_t first = pairWinner(0, 3), second = pairWinner(2, 5), third = pairWinner(1, 4);
    int32_t nearest = third;
    if (squared[first] < squared[second] && squared[first] < squared[third])
        nearest = first;
    else if (squared[second] < squared[third])
        nearest = second;
    distance = std::sqrt(squared[nearest]);
    return nearest;
}

// The answer comes from the ball's present motion: its straight path is extended to the cushion,
// and that point must lie near a pocket. The pocket argument is written only when the result is
// true.
bool SnookerCameraman::IsBallHeadingToPocket(int32_t ball, SnookerTable* table, int32_t& pocket) const
{
    const SnookerSolver* solver = FollowedSolver(table);
    if (!solver)
        return false;
    bool moving = false, potted = false;
    solver->GetBallState(ball, moving, potted);
    if (!moving || potted)
        return false;
    float v[3] = {}, p[3] = {};
    solver->GetBallVelocity(ball, v);
    solver->GetBallPosition(ball, p);
    const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // This also keeps the divisions by speed below away from zero.
    if (speed <= kCameramanStillSpeed)
        return false;
    const float direction[3] = {v[0] / speed, v[1] / speed, v[2] / speed};
    float edge[3] = {p[0], p[1], p[2]};
    solver->RailPointOnRay(edge, ball, direction);
    float distance = 0;
    const int32_t nearest = FindNearestPocket(table, edge, distance);
    if (distance >= fPocketRadius)
        return false;
    // Travel time at the present speed, without slowing: 1.5 units at 2 units a second take 0.75
    // s, which is under the default fPathTime of 1. Written as a negated less-than, the test also
    // turns away a result that is not a number.
    const float dx = edge[0] - p[0], dy = edge[1] - p[1], dz = edge[2] - p[2];
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) / speed < fPathTime))
        return false;
    pocket = nearest;
    return true;
}

int32_t SnookerCameraman::FindBallHeadingToPocket(SnookerTable* table, int32_t& pocket) const
{
    const SnookerSolver* solver = FollowedSolver(table);
    if (!solver)
        return -1;
    for (int32_t ball = 0; ball < solver->GetBallCount(); ++ball)
        if (IsBallHeadingToPocket(ball, table, pocket))
            return ball;
    return -1;
}

void SnookerCameraman::OnShot(SnookerTable* table, const SnookerShotData& shot)
{
    SnookerSolver* solver = FollowedSolver(table);
    if (!solver)
        return;
    if (++shotCount_ < 2)
        return;   // the first shot of a frame keeps its own view
    const int32_t cueBall = table->cue ? table->cue->GetBallIndex() : -1;
    const float direction[3] = {FixedToFloat(Fixed(shot.direction[0])), FixedToFloat(Fixed(shot.direction[1])),
                                FixedToFloat(Fixed(shot.direction[2]))};
    int32_t object = -1;
    float contact[3] = {};
    if (!solver->FindGhostBall(object, contact, cueBall, direction)) {
        ShowStationaryView();
        trackedBall_ = -1;
        return;
    }
    trackedBall_ = object;
    // The cue ball's direction stands in for the object ball's until PredictObjectBallDirection
    // writes its own.
    float leaving[3] = {direction[0], direction[1], direction[2]};
    solver->PredictObjectBallDirection(contact, direction, object, leaving);
    float edge[3] = {contact[0], contact[1], contact[2]};
    solver->RailPointOnRay(edge, object, leaving);
    float distance = 0;
    currentPocket_ = FindNearestPocket(table, edge, distance);
    if (distance <= fPocketRadius)
        ShowPocketView(object, table, currentPocket_);
    else
        trackedBall_ = -1;
}

void SnookerCameraman::Update(SnookerTable* table)
{
    SnookerSolver* solver = FollowedSolver(table);
    if (!solver)
        return;
    int32_t pocket = -1;
    // A running delay comes before everything else. With 0.5 s and frames of 0.25 s the rest goes
    // 0.25, 0, -0.25, so the third frame after the start decides.
    if (delayRunning_) {
        delayRemaining_ -= zo::FrameTime;
        if (delayRemaining_ >= 0)
            return;
        // Any ball may take over here, not just the tracked one. If none heads into a pocket,
        // trackedBall_ stays set, so the next frames test it again and can start another delay.
        const int32_t ball = FindBallHeadingToPocket(table, pocket);
        if (ball >= 0)
            ShowPocketView(ball, table, pocket);
        else
            ShowStationaryView();
        delayRunning_ = false;
        return;
    }
    // First shot of a frame or no tracked ball: the view changes only when some ball really heads
    // into a pocket.
    if (shotCount_ < 2 || trackedBall_ < 0) {
        const int32_t ball = FindBallHeadingToPocket(table, pocket);
        if (ball >= 0)
            ShowPocketView(ball, table, pocket);
        return;
    }
    // The object ball is still at rest when its path is predicted. Without this wait the heading
    // test would fail at once and start the delay before the ball has moved.
    if (waitingForMotion_) {
        bool moving = false, potted = false;
        solver->GetBallState(trackedBall_, moving, potted);
        if (moving)
            waitingForMotion_ = false;
        return;
    }
    // A new view is set only when the pocket changes; setting it each frame would move the target
    // along with the ball.
    if (IsBallHeadingToPocket(trackedBall_, table, pocket)) {
        if (pocket != currentPocket_)
            ShowPocketView(trackedBall_, table, pocket);
    } else {
        delayRunning_ = true;
        delayRemaining_ = fTimeDelay;
    }
}

} // namespace g
