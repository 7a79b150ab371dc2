#pragma once
#include "base/xMatrix.h"
#include "engine/scene/zoNode.h"
#include "game/hud/hud_element.h"

namespace g {

// The HUD's second 3D view: a node tree rendered with a camera of its own into the
// window's rectangle, in the middle of the UI's 2D drawing. It also tells its users
// that the player pressed into it during the last update.
class GViewHUD : public x::ImplementType<GViewHUD, HudControl> {
public:
    static void DescribeClass(x::StdClass& cls);

    GViewHUD();

    ui::Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(ui::EventList& list) override;
    // Draws on every pass. Camera, pipeline queues, the hidden node, the 2D pass and the
    // viewport are given back also when drawing throws.
    void RenderSelf(int32_t pass) override;
    bool OnPress(ui::EventList& list, bool byMouse) override;
    bool OnContextPress(ui::EventList& list, bool byMouse) override;

    void SetScene(zo::Node* node);
    // Looks from the matrix's position along its z axis, its y axis up.
    void SetViewFromMatrix(const x::Matrix4x4& m);
    // The unit world direction of the ray from the eye through the screen point.
    x::Vector3_<float> ScreenToDirection(const x::Vector2_<float>& point);

    bool contextPressed = false;   // a right-button press during the last update
    bool pressed = false;          // a left-button press or Enter during the last update
    x::H<zo::Node> sceneNode;
    x::H<zo::Node> hiddenNode;     // made invisible while the view renders
    bool drawScene = true;
    x::Matrix4x4 projection;
    x::Matrix4x4 view;             // the identity until a user sets it

private:
    // The 3D part between the viewport's clear and the 2D pass: camera, pipeline, scene.
    void RenderScene();
};

} // namespace g
