#include "tools/datagen/room_scene.h"

#include "base/xFormat.h"
#include "engine/scene/zoLight.h"
#include "tools/datagen/mesh_shapes.h"
#include "tools/datagen/room_banners.h"
#include "tools/datagen/scene_parts.h"
#include "tools/datagen/table/table_description.h"
#include "tools/datagen/table_meshes.h"

#include <cmath>

namespace datagen {

const char16_t* const kRoomEffects[2] = {u"scene\\room\\room.fx", u"scene\\room\\lamp.fx"};
const char16_t* const kRoomTextures[4] = {u"scene\\room\\floor.png", u"scene\\room\\wall.png",
                                          u"scene\\room\\stand.png", u"scene\\room\\seat.png"};

namespace {

enum RoomTexture { kFloorTexture, kWallTexture, kStandTexture, kSeatTexture };

// The floor's half sizes and the walls' top over the bed.
constexpr float kRoomHalfX = 8.5f, kRoomHalfZ = 6.5f, kWallHeight = 5.0f;
// The table's bed is the world's y = 0 and stands this high over the floor: a floor at the
// bed's height would show through the cloth wherever its depth won.
constexpr float kFloorY = -0.8f;
// The first row stands this far from the bed's long edge; each row further back lies a
// step deeper and higher.
constexpr float kFirstRowGap = 2.3f, kRowDepth = 1.0f, kRowRise = 0.4f;
constexpr float kSeatSpacing = 1.0f;
// A chair's seat pad and back.
constexpr float kChairHeight = 0.42f, kChairWidth = 0.5f, kChairDepth = 0.45f, kBackHeight = 0.85f;
// The lamps hang this high over the stands and the table.
constexpr float kLampHeight = 3.6f;

using Point = zo::Spline::Point;

struct SeatPlace {
    float x, y, z;
    float facing;   // +1: the figure's +z turns to +x; -1: to -x
    int row;
};

std::vector<SeatPlace> SeatPlaces()
{
    std::vector<SeatPlace> seats;
    for (int row = 0; row < kRoomRows; ++row)
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < kRoomSeatsPerRow / 2; ++k) {
                const float s = side == 0 ? -1.0f : 1.0f;
                const float x = s * (table::kHalfWidth + kFirstRowGap + kRowDepth * float(row));
                const float z = (float(k) - float(kRoomSeatsPerRow / 2 - 1) / 2) * kSeatSpacing;
                seats.push_back({x, kFloorY + kRowRise * float(row), z, -s, row});
            }
    return seats;
}

// A flat grid, so that the lamps' light varies across it.
x::H<zo::SWMesh> FloorMesh()
{
    MeshBuilder mesh;
    constexpr int kCells = 24;
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j <= kCells; ++j) {
            const float x = -kRoomHalfX + 2 * kRoomHalfX * float(i) / kCells;
            const float z = -kRoomHalfZ + 2 * kRoomHalfZ * float(j) / kCells;
            mesh.Add({{x, kFloorY, z}, {0, 1, 0}, {x * 0.5f, z * 0.5f}});
        }
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const uint16_t a = uint16_t(i * (kCells + 1) + j);
            mesh.Quad(a, uint16_t(a + 1), uint16_t(a + kCells + 2), uint16_t(a + kCells + 1));
        }
    return mesh.Build();
}

x::H<zo::SWMesh> WallMesh()
{
    MeshBuilder mesh;
    constexpr float t = 0.2f;
    constexpr float top = kWallHeight;
    AddBox(mesh, -kRoomHalfX - t, kFloorY, -kRoomHalfZ - t, kRoomHalfX + t, top, -kRoomHalfZ, 0.5f);
    AddBox(mesh, -kRoomHalfX - t, kFloorY, kRoomHalfZ, kRoomHalfX + t, top, kRoomHalfZ + t, 0.5f);
    AddBox(mesh, -kRoomHalfX - t, kFloorY, -kRoomHalfZ, -kRoomHalfX, top, kRoomHalfZ, 0.5f);
    AddBox(mesh, kRoomHalfX, kFloorY, -kRoomHalfZ, kRoomHalfX + t, top, kRoomHalfZ, 0.5f);
    return mesh.Build();
}

// The risers under the rows behind the first, each a step up from the one before.
x::H<zo::SWMesh> StandMesh()
{
    MeshBuilder mesh;
    const float half = float(kRoomSeatsPerRow / 4) * kSeatSpacing + 0.3f;
    for (int side = 0; side < 2; ++side)
        for (int row = 1; row < kRoomRows; ++row) {
            const float s = side == 0 ? -1.0f : 1.0f;
            const float middle = s * (table::kHalfWidth + kFirstRowGap + kRowDepth * float(row));
            const float near = middle - s * kRowDepth * 0.7f, far = middle + s * kRowDepth * 0.3f;
            AddBox(mesh, std::fmin(near, far), kFloorY, -half, std::fmax(near, far), kFloorY + kRowRise * float(row),
                   half);
        }
    return mesh.Build();
}

// A chair at every seat: its pad under the figure and its back behind it.
x::H<zo::SWMesh> ChairMesh()
{
    MeshBuilder mesh;
    for (const SeatPlace& seat : SeatPlaces()) {
        const float back = seat.x - seat.facing * 0.2f;   // the pad's rear edge, behind the hips
        const float front = back + seat.facing * kChairDepth;
        const float hw = kChairWidth / 2;
        AddBox(mesh, std::fmin(back, front), seat.y + kChairHeight - 0.06f, seat.z - hw, std::fmax(back, front),
               seat.y + kChairHeight, seat.z + hw, 2.0f, true);
        const float behind = back - seat.facing * 0.05f;
        AddBox(mesh, std::fmin(back, behind), seat.y + 0.2f, seat.z - hw, std::fmax(back, behind),
               seat.y + kBackHeight, seat.z + hw, 2.0f);
    }
    return mesh.Build();
}

// The lamps' shades: a flat box under each lamp.
x::H<zo::SWMesh> ShadeMesh(const std::vector<Point>& lamps)
{
    MeshBuilder mesh;
    for (const Point& p : lamps)
        AddBox(mesh, p.x - 0.35f, p.y, p.z - 0.35f, p.x + 0.35f, p.y + 0.12f, p.z + 0.35f, 1.0f, true);
    return mesh.Build();
}

std::vector<Point> RoomLamps()
{
    const float stands = table::kHalfWidth + kFirstRowGap + kRowDepth * 2;
    return {{-stands, kLampHeight, -1.5f}, {-stands, kLampHeight, 1.5f}, {stands, kLampHeight, -1.5f},
            {stands, kLampHeight, 1.5f}};
}

void AddLights(zo::Node& root, const std::vector<Point>& lamps)
{
    for (size_t i = 0; i < lamps.size(); ++i) {
        x::H<zo::Light> light(new zo::Light);
        light->name = light->maxName = x::FormatString(u"Room\\Lamp%d", int(i));
        light->SaveLightParams = true;
        pf::D3DLIGHT9& l = light->light->light;
        l.Type = 1;
        l.Diffuse = {0.7f, 0.66f, 0.58f, 1};
        l.Specular = {0.5f, 0.5f, 0.5f, 1};
        l.Ambient = {0.15f, 0.15f, 0.15f, 1};
        l.Range = 9, l.Falloff = 1;
        l.Attenuation0 = 1, l.Attenuation1 = 2.5f, l.Attenuation2 = 8;
        light->offsetPos = {lamps[i].x, lamps[i].y - 0.05f, lamps[i].z};
        light->offsetDir = {lamps[i].x, 0, lamps[i].z};
        root.AddChild(light.GetPtr());
    }
}

x::H<zo::Material> Surface(RoomTexture texture)
{
    x::H<zo::Material> material = EffectMaterial(kRoomEffects[0]);
    AddTexture(*material, u"g_texSurface", kRoomTextures[texture]);
    return material;
}

// A seat's place, its figure turned to face the table.
x::Matrix4x4 SeatMatrix(const SeatPlace& seat)
{
    x::Matrix4x4 m;
    // Turned about y so that the figure's +z becomes (facing, 0, 0).
    m.m[0][0] = 0, m.m[0][2] = -seat.facing;
    m.m[2][0] = seat.facing, m.m[2][2] = 0;
    m.m[3][0] = seat.x, m.m[3][1] = seat.y, m.m[3][2] = seat.z;
    return m;
}

} // namespace

GeneratedFile MakeRoomScene()
{
    x::H<zo::Scene> scene(new zo::Scene);
    zo::Node& root = *scene->GetRoot();
    root.AddChild(MeshOnlyNode(u"Room\\Floor", FloorMesh(), Surface(kFloorTexture).GetPtr()).GetPtr());
    root.AddChild(MeshOnlyNode(u"Room\\Walls", WallMesh(), Surface(kWallTexture).GetPtr()).GetPtr());
    root.AddChild(MeshOnlyNode(u"Room\\Stands", StandMesh(), Surface(kStandTexture).GetPtr()).GetPtr());
    root.AddChild(MeshOnlyNode(u"Room\\Chairs", ChairMesh(), Surface(kSeatTexture).GetPtr()).GetPtr());
    AddRoomBanners(root, kRoomHalfX, kRoomHalfZ, kFloorY);

    const std::vector<Point> lamps = RoomLamps();
    x::H<zo::Material> shade = EffectMaterial(kRoomEffects[1]);
    AddColour(*shade, u"g_vGlow", {1.0f, 0.95f, 0.82f, 1.0f});
    root.AddChild(MeshOnlyNode(u"Room\\Shades", ShadeMesh(lamps), shade.GetPtr()).GetPtr());
    AddLights(root, lamps);

    const std::vector<SeatPlace> seats = SeatPlaces();
    for (size_t i = 0; i < seats.size(); ++i)
        root.AddChild(PlacedNode(x::FormatString(u"Room\\Seat%02d", int(i)), SeatMatrix(seats[i]),
                                 x::FormatString(u"<SnkSpectator row=\"%d\"/>", seats[i].row))
                          .GetPtr());
    return SavedScene(*scene, u"scene\\room\\scene.sff");
}

} // namespace datagen
