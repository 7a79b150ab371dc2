#pragma once
#include "base/xMatrix.h"
#include "base/xVector.h"
#include "game/objects/game_object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {
class ArcBallCameraManipulator;
class EffectParam;
class Node;
} // namespace zo

namespace g {

class BallPointer;
class SnookerBall;
class SnookerCue;
class SnookerPocket;
class SnookerSolver;

// The game object that puts a playable table into the game scene. Its Init loads the
// table's own scene from its folder, binds the pockets, balls, cue and ball pointer to
// its child solver, reads the default ball positions and sets up the arc-ball camera.
// Each frame it lets the player pick and drag balls while in ball selection, steps the
// solver and updates its scene; it draws that scene itself. It maps between the table's
// world and the game's fixed 640 × 480 mouse space (origin top left, y down) through the
// global camera and a projection of its own.
class SnookerTable : public x::ImplementType<SnookerTable, GameObject> {
public:
    static void DescribeClass(x::StdClass& cls);

    enum SelectionMode : int32_t { kNotLoaded = -1, kBallSelection = 0, kNoSelection = 1 };

    static constexpr float kScreenWidth = 640.0f;
    static constexpr float kScreenHeight = 480.0f;

    SnookerTable();
    ~SnookerTable() override;

    // Throws "Snooker table not created" when the reader gives no scene, "Snooker solver
    // not exist" for a table without its solver child, "Cue not exist" and "Ball pointer
    // not exist"; the reader's and the binding's own exceptions pass. After a failure the
    // mode stays -1.
    void Init() override;
    void Update() override;
    void PreRender() override;

    // The cue's power over the ball it aims at, as "57%" beside the ball.
    virtual void DrawPowerText();
    // -1 selects none; an index the table has no ball for changes nothing.
    virtual void SelectBall(int32_t index);
    virtual void BeginBallSelection();
    virtual void SetBallDragAllowed(bool allowed) { dragAllowed_ = allowed; }
    virtual void EndBallSelection();
    virtual int32_t GetSelectionMode() const { return selectionMode_; }
    virtual void SetSelectionMode(int32_t mode) { selectionMode_ = mode; }
    virtual int32_t GetSelectedBall() const { return selectedBall_; }

    // Null for an index the table has no ball for.
    SnookerBall* GetBall(int32_t index) const;
    // Into every kept colour parameter of four floats.
    void SetColor(float r, float g, float b, float a);
    // The spots of "def_ball_pos" in the table folder; its failures are only logged.
    void LoadDefaultBallPositions();

    // The mouse-space perspective: 0.75 rad, aspect factor 0.75, planes 0.1 and 100.
    // The last step of the table's load.
    void SetUpProjection();
    // The screen point, depth and reciprocal w of a world point. False, leaving every
    // output as it was, for a point behind the camera (or without a camera): callers
    // skip what they would have done with it.
    bool WorldToScreen(const x::Vector3_<float>& world, float& screenX, float& screenY, float& depth,
                       float& reciprocalW) const;
    // The reverse of WorldToScreen for the same depth and reciprocal w.
    x::Vector3_<float> ScreenToWorld(float screenX, float screenY, float depth, float reciprocalW) const;
    // The unit direction of the ray from the camera's eye through the mouse point.
    x::Vector3_<float> GetPickRay(float mouseX, float mouseY) const;

    bool IsDragging() const { return dragging_; }
    bool IsDragAllowed() const { return dragAllowed_; }
    zo::Node* GetSceneRoot() const { return sceneRoot_.GetPtr(); }
    const std::vector<x::H<zo::EffectParam>>& GetColorParams() const { return colorParams_; }

    std::u16string SnookerTableFolderName;
    x::Vector3_<float> m_CamTargetOffset{0, 0, 0};
    float m_CamTargetSize = 3.8f;
    float BallShadowMinScale = 1.5f;
    float BallShadowScaleCoef = 1.0f;
    float BallShadowOffsetCoef = 0.001f;
    bool DragBallsCheat = false;

    x::H<SnookerSolver> solver;
    x::H<zo::ArcBallCameraManipulator> arcBall;
    std::vector<x::H<SnookerPocket>> pockets;
    x::H<SnookerCue> cue;
    x::H<BallPointer> pointer;
    std::vector<x::H<SnookerBall>> balls;
    x::Matrix4x4 projection;

private:
    std::u16string DescriptionName();   // the file this table was read from
    void CollectSceneNode(zo::Node* node);
    void CollectColorParams(zo::Node* node);
    void UpdateBallPicking();
    void DragSelectedBall();
    // The nearest ball on the table under the cursor, -1 for none.
    int32_t BallUnderCursor() const;
    void ShowPointerOn(int32_t index);
    void ReportMovedBall(int32_t index) const;

    int32_t selectionMode_ = kNotLoaded;
    x::H<zo::Node> sceneRoot_;
    int32_t selectedBall_ = -1;
    bool dragAllowed_ = false;
    bool dragging_ = false;
    std::vector<x::H<zo::EffectParam>> colorParams_;
};

} // namespace g
