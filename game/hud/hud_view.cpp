/*
 * Renders a scene tree through a borrowed camera into the window's rectangle while the 2D drawing
 * is suspended. RenderSelf handles the 2D pass and the viewport; RenderScene lends the current
 * camera this view's matrices, draws, and puts the camera's own back. ScreenToDirection uses the
 * same two matrices, so a picked ray agrees with the picture.
 */
#include "game/hud/hud_view.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiClip.h"

namespace g {

namespace {

constexpr float kViewFieldOfView = 0.75f;   // radians
constexpr float kViewAspect = 1.0f;
constexpr float kViewNear = 0.005f;
constexpr float kViewFar = 5.0f;

// A screen offset from the window's centre as -1..1 of its half extent; a window of no
// extent has only its centre.
float ViewUnit(float offset, float extent) { return extent == 0 ? 0.0f : offset / (extent / 2); }

} // namespace

void GViewHUD::DescribeClass(x::StdClass& cls) { cls.Register(u"GViewHUD", &x::NewObject<GViewHUD>); }

GViewHUD::GViewHUD() { projection.SetPerspectiveFov(kViewFieldOfView, kViewAspect, kViewNear, kViewFar); }

void GViewHUD::UpdateSelf(ui::EventList& list)
{
    // Dropped before the base update, so a press that arrives during it or later stands until the
    // next call.
    pressed = false;
    contextPressed = false;
    ui::GfxImage::UpdateSelf(list);
}

bool GViewHUD::OnPress(ui::EventList& list, bool byMouse)
{
    pressed = true;
    return ui::Window::OnPress(list, byMouse);
}

bool GViewHUD::OnContextPress(ui::EventList& list, bool byMouse)
{
    // The Apps key is no click into the view.
    if (byMouse)
        contextPressed = true;
    return ui::Window::OnContextPress(list, byMouse);
}

void GViewHUD::SetScene(zo::Node* node)
{
    if (sceneNode.GetPtr() != node)
        sceneNode = node;
}

void GViewHUD::SetViewFromMatrix(const x::Matrix4x4& m)
{
    // Rows 0 to 2 of a placement matrix are its axes and row 3 its position; SetLookAt takes a
    // target point, hence eye plus forward.
    const x::Vector3_<float> eye{m.m[3][0], m.m[3][1], m.m[3][2]};
    const x::Vector3_<float> forward{m.m[2][0], m.m[2][1], m.m[2][2]};
    const x::Vector3_<float> up{m.m[1][0], m.m[1][1], m.m[1][2]};
    view.SetLookAt(eye, eye + forward, up);
}

x::Vector3_<float> GViewHUD::ScreenToDirection(const x::Vector2_<float>& point)
{
    const V2 at = GetScreenPos(), extent = size.GetValue();
    // For a window at x 100, 200 wide, and a point at 250, 150 - 100 leaves 50, which is 0.5 of
    // the half extent. Dividing by m[0][0], about 2.54 for this field of view, gives 0.197 at
    // depth 1. The y term is subtracted the other way round because screen y grows downwards.
    const float nx = ViewUnit((point.x - at.x) - extent.x / 2, extent.x) / projection.m[0][0];
    const float ny = ViewUnit(extent.y / 2 - (point.y - at.y), extent.y) / projection.m[1][1];
    const float (&v)[4][4] = view.m;
    // Multiplying by the transposed rotation undoes the view's turn, which holds only while view
    // is a rotation and a shift. The shift is left out, as a direction has no position.
    x::Vector3_<float> d{nx * v[0][0] + ny * v[0][1] + v[0][2], nx * v[1][0] + ny * v[1][1] + v[1][2],
                         nx * v[2][0] + ny * v[2][1] + v[2][2]};
    d.Normalize();
    return d;
}

void GViewHUD::RenderSelf(int32_t)
{
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (renderer)
        renderer->End();
    ui::ViewportClip clip;   // restores the viewport however the draw ends
    try {
        clip.Push(GetScreenRect());
        if (zo::GfxDevice* device = zo::GetGfxDevice(); device && device->GetInterface())
            device->Clear(0, 1.0f, 0, true, true, false);
        RenderScene();
    } catch (...) {
        if (renderer)
            renderer->Begin();
        throw;
    }
    if (renderer)
        renderer->Begin();
    clip.Restore();
}

void GViewHUD::RenderScene()
{
    // Without a camera there is nothing to look through: the cleared rectangle stays.
    const x::H<zo::Camera> camera(zo::Camera::current.Get());
    if (!camera)
        return;
    zo::Pipeline* pipeline = zo::GetGlobalPipeline();
    const x::Matrix4x4 savedView = camera->GetView(), savedProjection = camera->GetProjection();
    // A handle of its own, so that giveBack restores the very node that was hidden even if
    // hiddenNode changes during the pass.
    const x::H<zo::Node> hidden = hiddenNode;
    const bool hiddenWasVisible = hidden && hidden->visible;
    camera->SetProjection(projection);
    camera->SetView(view);
    camera->Apply();
    auto giveBack = [&] {
        if (pipeline)
            pipeline->Clear();
        if (hidden)
            hidden->visible = hiddenWasVisible;
        camera->SetView(savedView);
        camera->SetProjection(savedProjection);
        camera->Apply();
    };
    try {
        // Entries queued earlier must not be drawn with this view's camera; giveBack clears again
        // so that none of this view's stay behind.
        if (pipeline)
            pipeline->Clear();
        if (hidden)
            hidden->visible = false;
        if (drawScene && sceneNode)
            sceneNode->RenderPass();
        if (pipeline) {
            pipeline->Sort();
            pipeline->Render();
        }
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
}

} // namespace g
