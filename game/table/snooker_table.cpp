/*
 * Loads a table's scene, sorts its nodes into pockets, balls, cue, pointer and colour parameters,
 * ties them to the solver, and then runs ball picking and dragging on top of it. Init has to
 * succeed first: it moves the selection mode off kNotLoaded, and until then Update,
 * BeginBallSelection and EndBallSelection return at once. The solver holds the ball positions, and
 * the pointer, the power text and the drag ask it for them by the ball's index. A drag projects
 * the ball with WorldToScreen, shifts the point by the mouse movement and brings it back with
 * ScreenToWorld.
 */
#include "game/table/snooker_table.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "base/xObjectManager.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectFunctionParam.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectScalarParam.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "game/physics/shot_evaluator.h"
#include "game/physics/snooker_solver.h"
#include "game/physics/table_pick.h"
#include "game/table/ball_pointer.h"
#include "game/table/ball_positions.h"
#include "game/table/frame_state_host.h"
#include "game/table/game_callbacks.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_pocket.h"
#include "ui/2d/zoGlobalData.h"

#include <algorithm>

namespace g {

namespace {

// A right angle in radians, so the pitch runs from 0 up to a quarter turn.
constexpr float kCameraPitchMax = 1.5707964f;
constexpr float kCameraDistanceMin = 0.1f;
// Far enough for the whole table in the part of the screen the HUD leaves free: a start
// distance beyond the limit would jump at the first turn of the wheel.
constexpr float kCameraDistanceMax = 7.0f;
constexpr float kPowerTextOffset = 5.0f;
constexpr float kPowerTextScale = 0.5f;
constexpr int32_t kLeftButton = 0;
constexpr int32_t kRightButton = 1;

// Compared with the effect's bare file name, case included, so an entry with a folder in front
// would match nothing.
const char16_t* const kColorEffects[] = {u"diffuse_lm_snooker.fx", u"diffuse_gloss_add_ver2.fx"};
const char16_t* const kColorParams[] = {u"g_tableColor", u"g_vBallColor"};

// The camera's view, the identity without a camera.
x::Matrix4x4 TableCameraView()
{
    zo::Camera* camera = zo::Camera::current.Get();
    return camera ? camera->GetView() : x::Matrix4x4::Identity;
}

// The row vector v × m of four components.
void TableRowTimes(const float v[4], const x::Matrix4x4& m, float out[4])
{
    // The output must not be the input array: later components still read all four inputs after
    // the first one is written.
    for (int c = 0; c < 4; ++c)
        out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + v[3] * m.m[3][c];
}

// Lets Enumerate call a lambda: the callable is stored by value and is handed the node of each
// visit.
template <class F>
class TableNodeVisitor : public x::Enumerator<zo::Node> {
public:
    explicit TableNodeVisitor(F visit) : visit_(visit) {}
    void Visit(zo::Node* node) override { visit_(node); }

private:
    F visit_;
};

// The file name of a material's effect after its last "\".
std::u16string EffectFileName(const zo::Material& material)
{
    const zo::Effect* effect = material.GetEffect();
    // Without an effect the name is empty, which matches no entry of kColorEffects.
    if (!effect)
        return {};
    const std::u16string name = effect->GetName();
    const size_t slash = name.rfind(u'\\');
    // For "fx\diffuse_lm_snooker.fx" the separator is at 2 and the name starts at 3; a name
    // without a separator is returned whole.
    return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

template <size_t N>
bool IsOneOf(const std::u16string& text, const char16_t* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char16_t* n) { return text == n; });
}

} // namespace

SnookerTable::SnookerTable() = default;

// The solver is released last, because the pockets, balls and cue were bound to its plain pointer
// in Init.
SnookerTable::~SnookerTable()
{
    colorParams_.clear();
    sceneRoot_.Reset();
    balls.clear();
    pointer.Reset();
    cue.Reset();
    pockets.clear();
    arcBall.Reset();
    solver.Reset();
}

void SnookerTable::Init()
{
    GameObject::Init();
    arcBall = new zo::ArcBallCameraManipulator;
    // The three properties are taken over at load, so a later change to them has no effect here
    // until the next Init.
    BallShadow = {BallShadowMinScale, BallShadowScaleCoef, BallShadowOffsetCoef};

    // The scene reader names its file itself; what fails after it is the table
    // description's or its scene's, and the file the player must mend is named first.
    const std::u16string sceneName = SnookerTableFolderName + u"\\scene.sff";
    x::H<zo::Scene> scene = zo::LoadSceneFile(sceneName.c_str());
    if (!scene)
        throw x::Exception(sceneName + u": Snooker table not created");
    // A table loaded again keeps nothing of its earlier scene.
    pockets.clear();
    balls.clear();
    cue.Reset();
    pointer.Reset();
    colorParams_.clear();
    sceneRoot_ = scene->GetRoot();
    sceneRoot_->Update();
    // The lambda fills the lists cleared above, so the clearing has to come before the
    // enumeration.
    TableNodeVisitor visitor([this](zo::Node* node) { CollectSceneNode(node); });
    sceneRoot_->Enumerate(&visitor);

    if (!solver)
        throw x::Exception(DescriptionName() + u": Snooker solver not exist");
    // A solver that reports a fault in its description is refused before anything is bound to it.
    if (const std::u16string fault = solver->DescriptionFault(); !fault.empty())
        throw x::Exception(DescriptionName() + u": " + fault);
    // Binding errors get the scene's name in front, since it is the scene's nodes that did not fit
    // the solver.
    try {
        for (const x::H<SnookerPocket>& pocket : pockets)
            pocket->Bind(solver.GetPtr());
        for (const x::H<SnookerBall>& ball : balls)
            ball->Bind(solver.GetPtr());
    } catch (const x::Exception& error) {
        throw x::Exception(sceneName + u": " + error.GetText());
    }
    // Needs the balls collected already: their number is what the positions file is read for.
    LoadDefaultBallPositions();
    if (!cue)
        throw x::Exception(sceneName + u": Cue not exist");
    cue->Bind(solver.GetPtr(), this);
    if (!pointer)
        throw x::Exception(sceneName + u": Ball pointer not exist");

    const float w = solver->GetTableWidth(), l = solver->GetTableLength(), y = m_CamTargetOffset.y;
    // The box is centred on the origin and flat, both corners having the same y. A table 1.8 wide
    // and 3.6 long gives x from -0.9 to 0.9 and z from -1.8 to 1.8.
    arcBall->SetBounds({-w / 2, y, -l / 2}, {w / 2, y, l / 2});
    arcBall->SetPitchLimits(0.0f, kCameraPitchMax);
    arcBall->SetDistanceLimits(kCameraDistanceMin, kCameraDistanceMax);
    arcBall->SetTarget(m_CamTargetOffset, m_CamTargetSize);
    arcBall->Reset();

    pointer->Init();
    solver->ClearShotFlag();
    solver->Start();
    // From here Update steps the table. The mode is set after the checks that throw, so a first
    // load that fails leaves it at kNotLoaded.
    selectionMode_ = kNoSelection;
    // The referee gets the table only after everything it may ask for is bound.
    if (GameReferee)
        GameReferee->SetTable(this);
    SetUpProjection();
}

std::u16string SnookerTable::DescriptionName()
{
    // Used only for error texts, so a table without a known file still gets a readable phrase
    // instead of an empty name.
    x::ObjectManager* objects = x::ObjectManager::Instance();
    const std::u16string file = objects ? objects->GetFileName(this) : std::u16string();
    return file.empty() ? u"the table description" : file;
}

// Sorts one node by the type of its control. Pockets and balls are appended in the order of the
// enumeration, which fixes each ball's index; for the pointer and the cue the last one found
// stays. A node with none of these controls is searched for colour parameters.
void SnookerTable::CollectSceneNode(zo::Node* node)
{
    zo::NodeControl* control = node->GetNodeControl();
    if (auto* pocket = x::DynamicCast<SnookerPocket>(control))
        pockets.emplace_back(pocket);
    else if (auto* ball = x::DynamicCast<SnookerBall>(control))
        balls.emplace_back(ball);
    else if (auto* found = x::DynamicCast<BallPointer>(control))
        pointer = found;
    else if (auto* found = x::DynamicCast<SnookerCue>(control))
        cue = found;
    else
        CollectColorParams(node);
}

// Keeps a parameter only if the node is a mesh, the material's effect is in kColorEffects and the
// parameter's name is in kColorParams. SetColor later writes to what is kept here.
void SnookerTable::CollectColorParams(zo::Node* node)
{
    auto* mesh = x::DynamicCast<zo::MeshNode>(node);
    if (!mesh)
        return;
    for (const x::H<zo::MeshInstance>& instance : mesh->GetInstances()) {
        zo::Material* material = instance ? instance->GetMaterial() : nullptr;
        if (!material || !IsOneOf(EffectFileName(*material), kColorEffects))
            continue;
        for (int32_t i = 0; i < material->GetParamCount(); ++i) {
            x::H<zo::EffectParam> param = material->GetParam(i);
            if (!param || !IsOneOf(param->GetName(), kColorParams))
                continue;
            // Instances can share a material, so the same parameter may turn up repeatedly; it is
            // kept once.
            if (std::find(colorParams_.begin(), colorParams_.end(), param) == colorParams_.end())
                colorParams_.push_back(param);
        }
    }
}

void SnookerTable::LoadDefaultBallPositions()
{
    try {
        // The file is read whole before the first spot is set, so a failed read leaves every
        // ball's spot as it was.
        const std::vector<x::Vector3_<float>> spots = ReadBallPositionsFile(
            SnookerTableFolderName + u"\\def_ball_pos", static_cast<int32_t>(balls.size()));
        for (size_t i = 0; i < balls.size(); ++i)
            balls[i]->spot = spots[i];
    } catch (const x::Exception& error) {
        zo::ProgramLog(u"^1Failed to load default ball positions: " + error.GetText() + u"\n");
    } catch (...) {
        zo::ProgramLog(u"^1Failed to load default ball positions\n");
    }
}

// Picking comes first so that a ball dragged this frame is already in place when the solver steps,
// and the scene follows last so that it is updated after the step.
void SnookerTable::Update()
{
    if (selectionMode_ == kNotLoaded)
        return;
    if (selectionMode_ == kBallSelection)
        UpdateBallPicking();
    solver->Update(zo::FrameTime);
    sceneRoot_->Update();
}

void SnookerTable::PreRender()
{
    if (sceneRoot_)
        sceneRoot_->RenderPass();
}

// Draws only while the cue is aiming at a ball the solver knows and that ball is in front of the
// camera; otherwise it leaves without touching the font.
void SnookerTable::DrawPowerText()
{
    if (!cue || cue->GetState() != SnookerCue::Aiming || !solver)
        return;
    const int32_t index = cue->GetBallIndex();
    if (index < 0 || index >= solver->GetBallCount())
        return;
    float p[3] = {};
    solver->GetBallPosition(index, p);
    float sx = 0, sy = 0, depth = 0, rw = 0;
    if (!WorldToScreen({p[0], p[1], p[2]}, sx, sy, depth, rw))
        return;
    zo::GlobalData* data = zo::g_GlobalData.Get();
    zo::Font* font = data ? data->consoleFont.GetPtr() : nullptr;
    if (!font)
        return;
    // The cast cuts the fraction off: a power of 0.579 gives 57.9 and is shown as 57%.
    const std::u16string text = x::FormatString(u"%d%%", static_cast<int>(cue->GetPower() * 100.0f));
    // The console font is shared, so its colour is put back after the text is drawn.
    const x::Color4_<float> saved = font->GetTextColor();
    font->SetTextColor({1, 1, 1, 1});
    font->DrawText(sx + kPowerTextOffset, sy + kPowerTextOffset, text.c_str(), kPowerTextScale);
    font->SetTextColor(saved);
}

// Places the pointer at the solver's position for the ball, not at the ball's scene node. The
// caller answers for the index being valid.
void SnookerTable::ShowPointerOn(int32_t index)
{
    if (!pointer || !solver)
        return;
    float p[3] = {};
    solver->GetBallPosition(index, p);
    pointer->ShowAt({p[0], p[1], p[2]});
}

void SnookerTable::SelectBall(int32_t index)
{
    if (index < -1 || index >= static_cast<int32_t>(balls.size()))
        return;
    // The selection is stored in any mode, but the pointer moves only during ball selection;
    // otherwise BeginBallSelection shows it later.
    selectedBall_ = index;
    if (selectionMode_ == kBallSelection && index >= 0)
        ShowPointerOn(index);
}

void SnookerTable::BeginBallSelection()
{
    if (selectionMode_ == kNotLoaded)
        return;
    // With nothing selected the pointer is left alone until the first pick.
    if (selectedBall_ >= 0)
        ShowPointerOn(selectedBall_);
    selectionMode_ = kBallSelection;
}

void SnookerTable::EndBallSelection()
{
    if (selectionMode_ == kNotLoaded)
        return;
    if (pointer)
        pointer->Hide();
    selectionMode_ = kNoSelection;
}

SnookerBall* SnookerTable::GetBall(int32_t index) const { return GetBallAt(balls, index); }

void SnookerTable::SetColor(float r, float g, float b, float a)
{
    // A kept parameter may hold its four floats as a vector or as a colour, so both types are
    // tried; one of another type is passed over.
    for (const x::H<zo::EffectParam>& param : colorParams_) {
        if (auto* v = x::DynamicCast<zo::EffectScalarParam<x::Vector4_<float>>>(param.GetPtr()))
            v->value = {r, g, b, a};
        else if (auto* c = x::DynamicCast<zo::EffectScalarParam<x::Color4_<float>>>(param.GetPtr()))
            c->value = x::Color4_<float>(r, g, b, a);
    }
}

// Casts a ray from the camera's eye through the mouse point and lets the solver find the ball.
// Without a mouse or a camera the answer is the same -1 as for a miss.
int32_t SnookerTable::BallUnderCursor() const
{
    zo::Mouse* mouse = zo::GetMouse();
    zo::Camera* camera = zo::Camera::current.Get();
    if (!mouse || !camera)
        return -1;
    const x::Vector3_<float> ray = GetPickRay(mouse->x, mouse->y), eye = camera->GetEye();
    const float origin[3] = {eye.x, eye.y, eye.z}, direction[3] = {ray.x, ray.y, ray.z};
    int index = -1;
    float hit[3] = {};
    return solver->FindBallOnRay(index, hit, origin, direction) ? index : -1;
}

void SnookerTable::ReportMovedBall(int32_t index) const
{
    if (!GameCallbacks.movedBall || index < 0)
        return;
    float p[3] = {};
    solver->GetBallPosition(index, p);
    GameCallbacks.movedBall(index, p[0], p[1], p[2]);
}

// The left button selects a ball; the right button drags one. A drag starts in the frame that
// finds a ball under the cursor, moves it from the next frame on, and ends with a report when the
// button is up.
void SnookerTable::UpdateBallPicking()
{
    zo::Mouse* mouse = zo::GetMouse();
    if (!mouse)
        return;
    // A press seen this frame counts even when its release came before the frame.
    zo::Key& left = mouse->GetKey(kLeftButton);
    if (left.IsDown(false) || left.WasPressed(false)) {
        const int32_t hit = BallUnderCursor();
        if (hit >= 0) {
            // A click beside the balls keeps the earlier selection.
            selectedBall_ = hit;
            ShowPointerOn(hit);
        }
    }
    if (mouse->GetKey(kRightButton).IsDown(false)) {
        if (dragging_) {
            DragSelectedBall();
        } else if (dragAllowed_ || DragBallsCheat) {
            // With the cheat any ball can be grabbed and becomes the selected one. Without it only
            // the selected ball moves: with ball 3 selected, pressing on ball 5 does nothing.
            const int32_t hit = BallUnderCursor();
            if (hit >= 0 && DragBallsCheat) {
                selectedBall_ = hit;
                dragging_ = true;
            } else if (hit >= 0 && hit == selectedBall_) {
                dragging_ = true;
            }
        }
    } else if (dragging_) {
        // DragSelectedBall reports each placed step; this reports the resting place once more at
        // the end.
        ReportMovedBall(selectedBall_);
        dragging_ = false;
    }
}

// Moves the ball by this frame's mouse movement. If the ball cannot be projected or the new place
// is refused, it stays put and the cursor is set back instead, so the two do not drift apart.
void SnookerTable::DragSelectedBall()
{
    zo::Mouse* mouse = zo::GetMouse();
    // The device has turned dy over already when the mouse is inverted.
    const float dx = mouse->dx, dy = mouse->dy;
    if (dx == 0 && dy == 0)
        return;
    float p[3] = {};
    solver->GetBallPosition(selectedBall_, p);
    float sx = 0, sy = 0, depth = 0, rw = 0;
    if (WorldToScreen({p[0], p[1], p[2]}, sx, sy, depth, rw)) {
        // Depth and reciprocal w are kept, so the point slides in a plane parallel to the screen:
        // a ball at (320, 240) moved by dx = 10 is read back at (330, 240).
        x::Vector3_<float> to = ScreenToWorld(sx + dx, sy + dy, depth, rw);
        // The height comes from the ball's old position, so a drag cannot lift it off the table.
        const float at[3] = {to.x, p[1], to.z};
        const int32_t cueBall = GameReferee ? GameReferee->GetCueBall() : -1;
        // The cheat lifts only the IsInsideD limit; PlaceBall can still refuse the spot. Without a
        // referee the cue ball is passed as -1.
        if ((IsInsideD(at) || DragBallsCheat) && solver->PlaceBall(selectedBall_, at, cueBall)) {
            if (GameCallbacks.movedBall)
                GameCallbacks.movedBall(selectedBall_, at[0], at[1], at[2]);
            return;
        }
    }
    const auto [previousX, previousY] = mouse->GetPreviousPosition();
    mouse->x = previousX;
    mouse->y = previousY;
}

// The second 0.75 is the screen's 480 / 640.
void SnookerTable::SetUpProjection() { projection.SetPerspectiveFov(0.75f, 0.75f, 0.1f, 100.0f); }

bool SnookerTable::WorldToScreen(const x::Vector3_<float>& world, float& screenX, float& screenY, float& depth,
                                 float& reciprocalW) const
{
    if (!zo::Camera::current)
        return false;
    const float point[4] = {world.x, world.y, world.z, 1.0f};
    float eye[4], clip[4];
    TableRowTimes(point, TableCameraView(), eye);
    TableRowTimes(eye, projection, clip);
    // Written as a negation so that a NaN is rejected along with zero and negative w, before the
    // division below.
    if (!(clip[3] > 0.0f))
        return false;
    const float r = 1.0f / clip[3];
    // Maps -1..1 to the screen: 0 becomes 320 across and 240 down, while +1 becomes 640 across but
    // 0 down, because screen y grows downwards.
    screenX = (r * clip[0] + 1.0f) * 0.5f * kScreenWidth;
    screenY = (0.5f - r * clip[1] * 0.5f) * kScreenHeight;
    depth = r * clip[2];
    reciprocalW = r;
    return true;
}

x::Vector3_<float> SnookerTable::ScreenToWorld(float screenX, float screenY, float depth, float reciprocalW) const
{
    // The reciprocal w must not be zero; one that WorldToScreen returned never is.
    const float w = 1.0f / reciprocalW;
    // Undoes the screen mapping and the division by w: x = 640 gives (1 - 0.5) * 2 = 1, times w.
    const float clip[4] = {w * (screenX / kScreenWidth - 0.5f) * 2.0f, w * (0.5f - screenY / kScreenHeight) * 2.0f,
                           w * depth, w};
    x::Matrix4x4 inverseView;
    TableCameraView().GetInverse(inverseView);
    float eye[4], world[4];
    TableRowTimes(clip, zo::InverseOf(projection), eye);
    TableRowTimes(eye, inverseView, world);
    // No division by the fourth component: with depth and w from the same projection it comes back
    // as 1.
    return {world[0], world[1], world[2]};
}

x::Vector3_<float> SnookerTable::GetPickRay(float mouseX, float mouseY) const
{
    const float point[2] = {mouseX, mouseY};
    float direction[3];
    GetPickRayDirection(direction, point, projection, TableCameraView());
    return {direction[0], direction[1], direction[2]};
}

void SnookerTable::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SnookerTable", &x::NewObject<SnookerTable>);
    cls.AddPublicProperty(u"SnookerTableFolderName", &SnookerTable::SnookerTableFolderName, u"");
    cls.AddPublicProperty(u"m_CamTargetOffset", &SnookerTable::m_CamTargetOffset, u"");
    cls.AddPublicProperty(u"m_CamTargetSize", &SnookerTable::m_CamTargetSize, u"");
    cls.AddPublicProperty(u"BallShadowMinScale", &SnookerTable::BallShadowMinScale, u"");
    cls.AddPublicProperty(u"BallShadowScaleCoef", &SnookerTable::BallShadowScaleCoef, u"");
    cls.AddPublicProperty(u"BallShadowOffsetCoef", &SnookerTable::BallShadowOffsetCoef, u"");
    cls.AddPublicProperty(u"DragBallsCheat", &SnookerTable::DragBallsCheat, u"");
    // Nothing in this class creates the solver. It arrives through this child handle, which is why
    // Init checks for it.
    cls.AddChildHandle(u"SnookerSolver", &SnookerTable::solver, u"");
}

} // namespace g
