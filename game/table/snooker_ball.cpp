/*
 * Ties a ball's scene node to its body in the solver, which owns the position and the motion. Bind
 * comes first: it registers the ball, records its spot and takes the shadow off the node. From
 * then on Update copies the solver's state and matrix to the node and places the shadow, which
 * PreRender draws by itself. Respot searches for a free place through the solver. The colour spots
 * are shared by all balls, so the colours must be bound before a respot can use them.
 */
#include "game/table/snooker_ball.h"

#include "base/xException.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoNode.h"
#include "game/objects/game_obj_matrix_control.h"
#include "game/physics/snooker_solver.h"

#include <cmath>

namespace g {

BallShadowSettings BallShadow;
x::Vector3_<float> ColourSpots[6];

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kCentreShadowRadius = 0.01f;   // nearer the centre the shadow has no direction
constexpr float kLineStep = 0.001f;            // the search toward the top cushion
constexpr float kLineLength = 4.0f;
constexpr float kSpiralStep = 0.01f;           // between rings and between points of a ring
constexpr float kSpiralRadius = 2.0f;
constexpr float kPointsPerRadius = 628.31854f; // one point about every 0.01 along a ring

} // namespace

void SnookerBall::Bind(SnookerSolver* solver)
{
    zo::Node* node = GetNode();
    if (!TakeOverNode(node))
        throw x::Exception(u"Ball node has not matrix control");
    solver_ = solver;
    const x::Matrix4x4 m = node->GetControl()->GetMatrix();
    // The height is the ball's radius and not the node's own, so the ball rests on the plane y =
    // 0. Types 2 to 7 also store their spot at index 0 to 5.
    spot = {m.m[3][0], solver->GetBallRadius(), m.m[3][2]};
    if (Type >= 2 && Type <= 7)
        ColourSpots[Type - 2] = spot;
    const float at[3] = {spot.x, spot.y, spot.z};
    solverIndex_ = solver->AddBall(at);
    if (solverIndex_ < 0)
        throw x::Exception(u"Ball not register in solver");
    MirrorSolverMatrix();
    node->UpdateTransform();
    state_ = AtRest;

    if (node->GetChildren().empty())
        return;
    x::H<zo::Node> shadow = node->GetChildren().front();
    zo::MatrixC* own = shadow->GetControl();
    // How far the shadow hangs below the ball's centre: a local y of -0.03 gives a drop of 0.03.
    shadowDrop_ = own ? -own->GetMatrix().m[3][1] : 0.0f;
    // A shadow without a controller of its own is given one; the ball moves it anyway.
    if (!TakeOverNode(shadow.GetPtr()))
        shadow->SetControl(new GameObjMatrixControl);
    shadow->visible = true;
    // The local handle keeps the shadow alive when its parent lets it go. Once detached, it no
    // longer inherits the ball's rotation.
    node->RemoveChild(shadow.GetPtr());
    shadow_ = shadow;
}

void SnookerBall::MirrorSolverMatrix()
{
    zo::MatrixC* control = GetNode()->GetControl();
    x::Matrix4x4 m = control->GetMatrix();
    solver_->GetBallMatrix(solverIndex_, m.m);
    control->SetMatrix(m);
}

void SnookerBall::Update()
{
    if (state_ == Unbound)
        return;
    bool moving = false, potted = false;
    solver_->GetBallState(solverIndex_, moving, potted);
    state_ = potted ? Potted : moving ? Moving : AtRest;
    // A potted ball stays drawn while it drops into the pocket.
    const bool visible = moving || !potted || solver_->IsBallPocketedThisShot(solverIndex_);
    zo::Node* node = GetNode();
    node->visible = visible;
    MirrorSolverMatrix();
    PlaceShadow(visible, potted);
}

void SnookerBall::PlaceShadow(bool ballVisible, bool potted)
{
    if (!shadow_)
        return;
    float p[3] = {};
    solver_->GetBallPosition(solverIndex_, p);
    const BallShadowSettings& s = BallShadow;
    x::Matrix4x4 m;
    x::Vector3_<float> at{p[0], p[1] - shadowDrop_, p[2]};
    const float d = std::sqrt(p[0] * p[0] + p[2] * p[2]);
    if (d > kCentreShadowRadius) {
        // The unit direction from the table's centre to the ball. At x = 3, z = 4, d is 5 and u is
        // (0.6, 0, 0.8), so the shadow shifts outward by offsetCoef × 5.
        const x::Vector3_<float> u{p[0] / d, 0.0f, p[2] / d};
        at += u * (s.offsetCoef * d);
        const float stretch = s.scaleCoef * d + s.minScale;
        // The first row is the shadow's width, at right angles to u; the third is its length along
        // u, which grows with the distance.
        const float rows[3][3] = {{s.minScale * u.z, 0, -s.minScale * u.x}, {0, 1, 0}, {stretch * u.x, 0, stretch * u.z}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.m[r][c] = rows[r][c];
    } else {
        m.m[0][0] = s.minScale;
        m.m[2][2] = s.minScale;
    }
    m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
    shadow_->GetControl()->SetMatrix(m);
    // The shadow has left the node's children, so it is updated here after its matrix is set.
    shadow_->Update();
    // Unlike the ball, the shadow disappears as soon as the ball is potted.
    shadow_->visible = ballVisible && !potted;
}

void SnookerBall::PreRender()
{
    if (shadow_)
        shadow_->RenderPass();
}

void SnookerBall::GetPosition(float position[3]) const
{
    // Without a solver the array is left as the caller filled it.
    if (solver_)
        solver_->GetBallPosition(solverIndex_, position);
}

bool SnookerBall::TryPlace(const x::Vector3_<float>& at, int32_t clearanceIndex)
{
    const float p[3] = {at.x, at.y, at.z};
    return solver_->PlaceBall(solverIndex_, p, clearanceIndex);
}

bool SnookerBall::Respot(int32_t clearanceIndex)
{
    if (!solver_ || solverIndex_ < 0)
        return false;
    bool found = TryPlace(spot, clearanceIndex);
    // A colour whose own spot is taken tries the colour spots from type 7 down to 2, then the line
    // toward the top cushion. Types below 2 go straight to the rings.
    if (!found && Type >= 2) {
        for (int colour = 5; colour >= 0 && !found; --colour)
            found = TryPlace(ColourSpots[colour], clearanceIndex);
        // Stepping by a whole number keeps rounding errors from adding up over nearly 4000 tries.
        for (int k = 1; !found && float(k) * kLineStep < kLineLength; ++k)
            found = TryPlace({spot.x, spot.y, spot.z + float(k) * kLineStep}, clearanceIndex);
    }
    for (float r = kSpiralStep; !found && r < kSpiralRadius; r += kSpiralStep) {
        // The number of points grows with the ring: 7 at radius 0.01 and 63 at 0.1, which keeps
        // them just under 0.01 apart. Angle 0 points along +z, so each ring starts toward the top
        // cushion.
        const int n = static_cast<int>(std::floor(r * kPointsPerRadius)) + 1;
        for (int i = 0; i < n && !found; ++i) {
            const float a = float(i) * kTwoPi / float(n);
            found = TryPlace({spot.x + r * std::sin(a), spot.y, spot.z + r * std::cos(a)}, clearanceIndex);
        }
    }
    // Moving holds only until the next Update, which reads the state from the solver again.
    if (found)
        state_ = Moving;
    MirrorSolverMatrix();
    GetNode()->UpdateTransform();
    return found;
}

void SnookerBall::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SnookerBall", &x::NewObject<SnookerBall>);
    cls.AddPublicProperty(u"Type", &SnookerBall::Type);
}

} // namespace g
