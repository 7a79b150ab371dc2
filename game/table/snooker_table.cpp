#include "game/table/snooker_table.h"

#include "engine/render/zoEffectFunctionParam.h"
#include "engine/scene/zoCamera.h"
#include "game/physics/table_pick.h"

namespace g {

namespace {

// The camera's view, the identity without a camera.
x::Matrix4x4 TableCameraView()
{
    zo::Camera* camera = zo::Camera::current.Get();
    return camera ? camera->GetView() : x::Matrix4x4::Identity;
}

// The row vector v × m of four components.
void TableRowTimes(const float v[4], const x::Matrix4x4& m, float out[4])
{
    for (int c = 0; c < 4; ++c)
        out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + v[3] * m.m[3][c];
}

} // namespace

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
    if (!(clip[3] > 0.0f))
        return false;
    const float r = 1.0f / clip[3];
    screenX = (r * clip[0] + 1.0f) * 0.5f * kScreenWidth;
    screenY = (0.5f - r * clip[1] * 0.5f) * kScreenHeight;
    depth = r * clip[2];
    reciprocalW = r;
    return true;
}

x::Vector3_<float> SnookerTable::ScreenToWorld(float screenX, float screenY, float depth, float reciprocalW) const
{
    const float w = 1.0f / reciprocalW;
    const float clip[4] = {w * (screenX / kScreenWidth - 0.5f) * 2.0f, w * (0.5f - screenY / kScreenHeight) * 2.0f,
                           w * depth, w};
    x::Matrix4x4 inverseView;
    TableCameraView().GetInverse(inverseView);
    float eye[4], world[4];
    TableRowTimes(clip, zo::InverseOf(projection), eye);
    TableRowTimes(eye, inverseView, world);
    return {world[0], world[1], world[2]};
}

x::Vector3_<float> SnookerTable::GetPickRay(float mouseX, float mouseY) const
{
    const float point[2] = {mouseX, mouseY};
    float direction[3];
    GetPickRayDirection(direction, point, projection, TableCameraView());
    return {direction[0], direction[1], direction[2]};
}

void SnookerTable::DescribeClass(x::StdClass& cls) { cls.Register(u"SnookerTable", &x::NewObject<SnookerTable>); }

} // namespace g
