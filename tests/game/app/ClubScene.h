#pragma once
// A small club for the controller's tests, written into the data folder the test reads:
// "scene\club\params.xml" with a one-second flight from -pi/2 to pi/2, a scene file of
// the six places' points, the centre and two points that name no place, and the sign's
// background picture. The music file is left out: the club is then quiet.
#include "base/xMemoryStream.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gametest {

struct ClubPoint {
    const char16_t* name;
    float x, y, z;
};

// The eyes (role 0) and targets (role 1) of the places. The bar and the tables stand on
// either side of the centre.
inline const std::vector<ClubPoint>& ClubPoints()
{
    static const std::vector<ClubPoint> points = {
        {u"Point_enter0", 0, 1.5f, -8},          {u"Point_enter1", 0, 1.5f, 0},
        {u"Point_tables0", -6, 1.5f, 0},         {u"Point_tables1", -6, 1, 5},
        {u"Point_bar0", 6, 1.5f, 0},             {u"Point_bar1", 6, 1.5f, 5},
        {u"Point_Trophy_Picture0", 0, 1.5f, 4},  {u"Point_Trophy_Picture1", 0, 1.5f, 8},
        {u"Point_player_picture0", 2, 1.5f, 4},  {u"Point_player_picture1", 2, 1.5f, 8},
        {u"Point_exit0", 0, 1.5f, -9},           {u"Point_exit1", 0, 1.5f, -12},
        {u"Point_center0", 0, 2, 1},
        {u"Point_lamp0", 9, 9, 9},               // a place the club does not know
        {u"Pnt0", 7, 7, 7},                      // too short to name a place
    };
    return points;
}

inline std::string ClubParamsXml(const std::string& extra = "")
{
    return R"xml(<ClubStateParams sceneName="scene\club\scene.sff" texClubBG="scene\club\Lobby_Street_tiles.*" )xml" +
           extra + R"xml(>
  <cameraPosAnim><AnimControl_float><anims><LinearAnim_float><keys><AnimKey_float time="0" value="-1.5707964"/><AnimKey_float time="1" value="1.5707964"/></keys></LinearAnim_float></anims></AnimControl_float></cameraPosAnim>
</ClubStateParams>
)xml";
}

inline std::vector<uint8_t> ClubSceneBytes()
{
    x::H<zo::Scene> scene(new zo::Scene);
    scene->fileName = u"scene\\club\\scene.sff";
    for (const ClubPoint& p : ClubPoints()) {
        x::H<zo::Node> node(new zo::Node);
        node->name = p.name;
        node->maxName = p.name;
        node->type = u"Point";
        x::Matrix4x4 place;
        place.m[3][0] = p.x, place.m[3][1] = p.y, place.m[3][2] = p.z;
        node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
        node->GetControl()->SetMatrix(place);
        scene->GetRoot()->AddChild(node.GetPtr());
    }
    x::H<x::mStream> stream(new x::mStream);
    zo::SaveSceneFile(scene.GetPtr(), stream.GetPtr(), scene->fileName);
    return std::vector<uint8_t>(stream->buffer, stream->buffer + stream->size);
}

// A picture of one colour as a 24-bit BMP, rows bottom up, each padded to four bytes.
inline std::vector<uint8_t> FlatBmp(int width, int height, uint32_t rgb)
{
    const uint32_t row = uint32_t(width * 3 + 3) & ~3u;
    const uint32_t size = 54 + row * uint32_t(height);
    std::vector<uint8_t> out;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    out.push_back('B'), out.push_back('M');
    put(size, 4), put(0, 4), put(54, 4);
    put(40, 4), put(uint32_t(width), 4), put(uint32_t(height), 4), put(1, 2), put(24, 2);
    put(0, 4), put(row * uint32_t(height), 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            put(rgb & 0xFF, 1), put((rgb >> 8) & 0xFF, 1), put(rgb >> 16, 1);
        for (uint32_t pad = uint32_t(width * 3); pad < row; ++pad)
            out.push_back(0);
    }
    return out;
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Into the data root given: "scene/club/..." below it.
inline void WriteClubScene(const std::filesystem::path& root, const std::string& extraParams = "")
{
    const std::filesystem::path folder = root / "scene" / "club";
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder / "params.xml", ClubParamsXml(extraParams));
    const std::vector<uint8_t> scene = ClubSceneBytes();
    WriteFileBytes(folder / "scene.sff", std::string(scene.begin(), scene.end()));
    const std::vector<uint8_t> picture = FlatBmp(16, 8, 0x336699);
    WriteFileBytes(folder / "Lobby_Street_tiles.bmp", std::string(picture.begin(), picture.end()));
}

} // namespace gametest
