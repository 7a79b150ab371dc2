// The club's room: one hall seen from six places, with the club's name on a sign over
// the back wall, the tables on the left, the bar and the players' picture on the right
// and the notice board on the left wall.
#include "tools/datagen/club_files.h"
#include "tools/datagen/mesh_shapes.h"
#include "tools/datagen/room_scene.h"
#include "tools/datagen/scene_parts.h"

namespace datagen {

const char16_t* const kClubPlaces[6] = {u"enter", u"tables", u"bar", u"trophy_picture", u"player_picture", u"exit"};
const char16_t* const kClubPointPrefix = u"point_";
const char16_t* const kClubSignTexture = u"scene\\club\\Lobby_Street_tiles.png";
const char16_t* const kClubSurfaces[3] = {u"scene\\club\\cloth.png", u"scene\\club\\board.png",
                                          u"scene\\club\\picture.png"};

namespace {

// The hall's half sizes and its walls' height over the floor (y = 0).
constexpr float kClubHalfX = 6.0f, kClubHalfZ = 5.0f, kClubWallHeight = 3.5f;
// The sign hangs just in front of the back wall, so that its depth always wins.
constexpr float kClubSignZ = kClubHalfZ - 0.05f, kClubSignHalfWidth = 2.0f, kClubSignBottom = 2.0f, kClubSignTop = 3.0f;

struct ClubPoint {
    float x, y, z;
};

// Each place's eye and what it looks at; the entrance sees the sign ahead and a little up.
struct ClubView {
    ClubPoint eye, target;
};
const ClubView kClubViews[6] = {
    {{0.0f, 1.7f, -4.0f}, {0.0f, 1.9f, 0.0f}},          // enter
    {{-0.5f, 2.6f, -1.8f}, {-2.9f, 0.8f, 1.8f}},        // tables
    {{1.8f, 1.6f, 0.0f}, {4.0f, 1.2f, 2.3f}},           // bar
    {{-3.6f, 1.6f, -2.5f}, {-kClubHalfX, 1.6f, -2.5f}}, // trophy_picture: the notice board
    {{3.6f, 1.7f, -2.8f}, {kClubHalfX, 1.7f, -2.8f}},   // player_picture
    {{0.0f, 1.7f, -2.0f}, {0.0f, 1.4f, -kClubHalfZ}},   // exit: back to the door
};
const ClubPoint kClubCentre = {0.0f, 1.7f, 0.0f};

// The tables' places on the floor: a cloth 1 wide and 1.8 long on a wooden body.
const ClubPoint kClubTables[4] = {{-4.0f, 0, 0.5f}, {-1.8f, 0, 0.5f}, {-4.0f, 0, 3.0f}, {-1.8f, 0, 3.0f}};
constexpr float kClubTableHalfX = 0.5f, kClubTableHalfZ = 0.9f, kClubTableHeight = 0.85f, kClubClothThickness = 0.06f;

enum ClubSurface { kClubClothSurface, kClubBoardSurface, kClubPictureSurface };

// The effects lie beside the scene, where the scene reader looks for them.
x::H<zo::Material> ClubMaterial(const std::u16string& texture)
{
    x::H<zo::Material> material = EffectMaterial(u"scene\\club\\club.fx");
    AddTexture(*material, u"g_texSurface", texture);
    return material;
}

x::H<zo::Material> ClubSignMaterial()
{
    x::H<zo::Material> material = EffectMaterial(u"scene\\club\\sign.fx");
    AddTexture(*material, u"g_texSign", kClubSignTexture);
    return material;
}

x::H<zo::SWMesh> ClubFloorMesh()
{
    MeshBuilder mesh;
    constexpr int kCells = 12;
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j <= kCells; ++j) {
            const float x = -kClubHalfX + 2 * kClubHalfX * float(i) / kCells;
            const float z = -kClubHalfZ + 2 * kClubHalfZ * float(j) / kCells;
            mesh.Add({{x, 0, z}, {0, 1, 0}, {x * 0.5f, z * 0.5f}});
        }
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const uint16_t a = uint16_t(i * (kCells + 1) + j);
            mesh.Quad(a, uint16_t(a + 1), uint16_t(a + kCells + 2), uint16_t(a + kCells + 1));
        }
    return mesh.Build();
}

x::H<zo::SWMesh> ClubWallMesh()
{
    MeshBuilder mesh;
    constexpr float t = 0.2f;
    AddBox(mesh, -kClubHalfX - t, 0, -kClubHalfZ - t, kClubHalfX + t, kClubWallHeight, -kClubHalfZ, 0.5f);
    AddBox(mesh, -kClubHalfX - t, 0, kClubHalfZ, kClubHalfX + t, kClubWallHeight, kClubHalfZ + t, 0.5f);
    AddBox(mesh, -kClubHalfX - t, 0, -kClubHalfZ, -kClubHalfX, kClubWallHeight, kClubHalfZ, 0.5f);
    AddBox(mesh, kClubHalfX, 0, -kClubHalfZ, kClubHalfX + t, kClubWallHeight, kClubHalfZ, 0.5f);
    // The ceiling, its underside seen from every place.
    AddBox(mesh, -kClubHalfX - t, kClubWallHeight, -kClubHalfZ - t, kClubHalfX + t, kClubWallHeight + t,
           kClubHalfZ + t, 0.5f, true);
    return mesh.Build();
}

// The wood: the bar counter and its shelf, the tables' bodies, the door and the frames
// of the board and the picture.
x::H<zo::SWMesh> ClubWoodMesh()
{
    MeshBuilder mesh;
    AddBox(mesh, 3.6f, 0, 0.5f, 4.4f, 1.1f, 4.2f, 2.0f);              // counter
    AddBox(mesh, 5.5f, 1.3f, 0.5f, kClubHalfX, 1.38f, 4.2f, 2.0f);        // shelf behind it
    for (const ClubPoint& t : kClubTables)
        AddBox(mesh, t.x - kClubTableHalfX, 0, t.z - kClubTableHalfZ, t.x + kClubTableHalfX,
               kClubTableHeight - kClubClothThickness, t.z + kClubTableHalfZ, 2.0f);
    AddBox(mesh, -0.8f, 0, -kClubHalfZ, 0.8f, 2.2f, -kClubHalfZ + 0.05f, 1.0f);   // door
    AddBox(mesh, -kClubHalfX, 0.95f, -3.5f, -kClubHalfX + 0.06f, 2.25f, -1.5f, 2.0f);
    AddBox(mesh, kClubHalfX - 0.06f, 1.05f, -3.7f, kClubHalfX, 2.35f, -1.9f, 2.0f);
    return mesh.Build();
}

x::H<zo::SWMesh> ClubClothMesh()
{
    MeshBuilder mesh;
    for (const ClubPoint& t : kClubTables)
        AddBox(mesh, t.x - kClubTableHalfX, kClubTableHeight - kClubClothThickness, t.z - kClubTableHalfZ,
               t.x + kClubTableHalfX, kClubTableHeight, t.z + kClubTableHalfZ, 1.0f);
    return mesh.Build();
}

// A quad on the wall at x, facing into the room, its picture upright and whole.
x::H<zo::SWMesh> ClubWallPicture(float x, float y0, float y1, float z0, float z1)
{
    MeshBuilder mesh;
    const float n = x < 0 ? 1.0f : -1.0f;
    const float x1 = x + n * 0.001f;
    // Seen from inside the room, the left edge lies at z1 on the left wall, z0 on the right.
    const float left = n > 0 ? z1 : z0, right = n > 0 ? z0 : z1;
    const uint16_t a = mesh.Add({{x1, y1, left}, {n, 0, 0}, {0, 0}});
    const uint16_t b = mesh.Add({{x1, y1, right}, {n, 0, 0}, {1, 0}});
    const uint16_t c = mesh.Add({{x1, y0, right}, {n, 0, 0}, {1, 1}});
    const uint16_t d = mesh.Add({{x1, y0, left}, {n, 0, 0}, {0, 1}});
    mesh.Quad(a, b, c, d);
    return mesh.Build();
}

// The sign's quad over the back wall, facing the entrance; it shows the painted part of
// the name texture.
x::H<zo::SWMesh> ClubSignMesh()
{
    MeshBuilder mesh;
    constexpr float w = kClubSignHalfWidth, v = kClubSignTextureTop;
    const uint16_t a = mesh.Add({{-w, kClubSignTop, kClubSignZ}, {0, 0, -1}, {0, 0}});
    const uint16_t b = mesh.Add({{w, kClubSignTop, kClubSignZ}, {0, 0, -1}, {1, 0}});
    const uint16_t c = mesh.Add({{w, kClubSignBottom, kClubSignZ}, {0, 0, -1}, {1, v}});
    const uint16_t d = mesh.Add({{-w, kClubSignBottom, kClubSignZ}, {0, 0, -1}, {0, v}});
    mesh.Quad(a, b, c, d);
    return mesh.Build();
}

x::H<zo::Node> ClubPointNode(const std::u16string& name, const ClubPoint& at)
{
    x::H<zo::Node> node = PlacedNode(name, Translation(at.x, at.y, at.z));
    node->type = u"point";
    return node;
}

} // namespace

GeneratedFile MakeClubScene()
{
    x::H<zo::Scene> scene(new zo::Scene);
    zo::Node& root = *scene->GetRoot();
    root.AddChild(MeshOnlyNode(u"Club\\Floor", ClubFloorMesh(), ClubMaterial(kRoomTextures[0]).GetPtr()).GetPtr());
    root.AddChild(MeshOnlyNode(u"Club\\Walls", ClubWallMesh(), ClubMaterial(kRoomTextures[1]).GetPtr()).GetPtr());
    // The counter, the tables and the frames in the floor's oak.
    root.AddChild(MeshOnlyNode(u"Club\\Wood", ClubWoodMesh(), ClubMaterial(kRoomTextures[0]).GetPtr()).GetPtr());
    const x::H<zo::Material> cloth = ClubMaterial(kClubSurfaces[kClubClothSurface]);
    root.AddChild(MeshOnlyNode(u"Club\\Cloth", ClubClothMesh(), cloth.GetPtr()).GetPtr());
    root.AddChild(MeshOnlyNode(u"Club\\NoticeBoard", ClubWallPicture(-kClubHalfX + 0.06f, 1.0f, 2.2f, -3.45f, -1.55f),
                               ClubMaterial(kClubSurfaces[kClubBoardSurface]).GetPtr())
                      .GetPtr());
    root.AddChild(MeshOnlyNode(u"Club\\Picture", ClubWallPicture(kClubHalfX - 0.06f, 1.1f, 2.3f, -3.65f, -1.95f),
                               ClubMaterial(kClubSurfaces[kClubPictureSurface]).GetPtr())
                      .GetPtr());
    root.AddChild(MeshOnlyNode(u"text_plane", ClubSignMesh(), ClubSignMaterial().GetPtr()).GetPtr());


    for (size_t p = 0; p < std::size(kClubPlaces); ++p) {
        const std::u16string stem = kClubPointPrefix + std::u16string(kClubPlaces[p]);
        root.AddChild(ClubPointNode(stem + u"0", kClubViews[p].eye).GetPtr());
        root.AddChild(ClubPointNode(stem + u"1", kClubViews[p].target).GetPtr());
    }
    // The centre is read like any place: the last character is its role.
    root.AddChild(ClubPointNode(kClubPointPrefix + std::u16string(u"center0"), kClubCentre).GetPtr());
    return SavedScene(*scene, u"scene\\club\\scene.sff");
}

} // namespace datagen
