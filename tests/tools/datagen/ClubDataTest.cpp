// The generated club read as the club reads it, headless on the recording devices: the
// room's points give every place an eye and a target and the room a centre, the name
// sign carries a texture the club can paint and stands in the entrance's view, the
// settings' flight curve turns the camera from -pi/2 to pi/2, and the tune decodes by
// its content as a loop that is neither silent nor clipped.
#include "base/xObjectXml.h"
#include "base/xml/xXmlDocument.h"
#include "engine/anim/zoAnimControl.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/render/zoEffectTextureParam.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "game/app/club/club_state_params.h"
#include "tests/tools/datagen/DataRootFixture.h"
#include "tools/datagen/club_files.h"

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

// Named, so that its helpers meet no other suite's in a batch.
namespace clubdata {

using ClubData = datatest::DataEngine<datatest::DataDevice::Recording>;

struct Places {
    std::map<std::u16string, std::map<char16_t, x::Vector3_<float>>> points;   // by place, then role
    std::vector<zo::EffectTextureParam*> sign;
    zo::Node* signNode = nullptr;
};

// The club's own reading of the room: a point drops six characters of its name and
// keeps the last one as its role.
Places CollectPlaces(zo::Node* root)
{
    Places places;
    std::function<void(zo::Node*)> walk = [&](zo::Node* node) {
        if (x::ToLower(node->type) == u"point" && node->name.size() > 6) {
            const std::u16string rest = x::ToLower(node->name.substr(6));
            places.points[rest.substr(0, rest.size() - 1)][rest.back()] = node->GetWorldPosition();
        } else if (auto* mesh = dynamic_cast<zo::MeshNode*>(node); mesh && x::ToLower(node->name) == u"text_plane") {
            places.signNode = node;
            for (const auto& instance : mesh->GetInstances())
                if (zo::Material* material = instance->GetMaterial(); material && material->GetEffect())
                    for (int32_t i = 0; i < material->GetParamCount(); ++i)
                        if (auto* texture = x::DynamicCast<zo::EffectTextureParam>(material->GetParam(i).GetPtr()))
                            places.sign.push_back(texture);
        }
        for (const x::H<zo::Node>& child : node->GetChildren())
            walk(child.GetPtr());
    };
    walk(root);
    return places;
}

float Length(const x::Vector3_<float>& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
x::Vector3_<float> Minus(const x::Vector3_<float>& a, const x::Vector3_<float>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(const x::Vector3_<float>& a, const x::Vector3_<float>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
x::Vector3_<float> Cross(const x::Vector3_<float>& a, const x::Vector3_<float>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TEST_F(ClubData, TheClubRoomGivesEveryPlaceItsEyeAndTargetAndANameSign)
{
    x::H<zo::Scene> scene = zo::LoadSceneFile(u"scene\\club\\scene.sff");
    ASSERT_NE(scene, nullptr);
    scene->Update();
    const Places places = CollectPlaces(scene->GetRoot());
    EXPECT_EQ(program->Errors(), "");

    ASSERT_EQ(places.points.size(), std::size(datagen::kClubPlaces) + 1) << "six places and the centre";
    ASSERT_EQ(places.points.count(u"center"), 1u);
    for (const char16_t* place : datagen::kClubPlaces) {
        SCOPED_TRACE(x::ToNarrow(place));
        ASSERT_EQ(places.points.count(place), 1u);
        const auto& roles = places.points.at(place);
        ASSERT_EQ(roles.size(), 2u);
        ASSERT_TRUE(roles.count(u'0') && roles.count(u'1'));
        // A place whose eye stood on its target would give the camera no direction.
        EXPECT_GT(Length(Minus(roles.at(u'1'), roles.at(u'0'))), 1.0f);
        // Every eye inside the hall, above the floor.
        const x::Vector3_<float> eye = roles.at(u'0');
        EXPECT_TRUE(std::fabs(eye.x) < 6 && std::fabs(eye.z) < 5 && eye.y > 1 && eye.y < 3.5f);
    }

    // The sign has a texture for the club to paint into, and the entrance sees all of it
    // through the projection of the settings (vertical FOV 0.75, height over width 0.75).
    ASSERT_NE(places.signNode, nullptr);
    ASSERT_FALSE(places.sign.empty());
    // The effect's own parameter comes first, empty; the scene's, with its picture, after it.
    const auto named = std::find_if(places.sign.begin(), places.sign.end(), [](zo::EffectTextureParam* p) {
        return p->GetTextureName() == datagen::kClubSignTexture && p->GetTexture();
    });
    EXPECT_NE(named, places.sign.end());
    const x::Vector3_<float> eye = places.points.at(u"enter").at(u'0');
    x::Vector3_<float> forward = Minus(places.points.at(u"enter").at(u'1'), eye);
    forward = {forward.x / Length(forward), forward.y / Length(forward), forward.z / Length(forward)};
    x::Vector3_<float> right = Cross({0, 1, 0}, forward);
    right = {right.x / Length(right), right.y / Length(right), right.z / Length(right)};
    const x::Vector3_<float> up = Cross(forward, right);
    const float halfHeight = std::tan(0.75f / 2), halfWidth = halfHeight / 0.75f;
    const x::Box_<float> box = places.signNode->GetWorldBox();
    for (int corner = 0; corner < 8; ++corner) {
        SCOPED_TRACE(corner);
        const x::Vector3_<float> c{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                   corner & 4 ? box.max.z : box.min.z};
        const x::Vector3_<float> d = Minus(c, eye);
        const float depth = Dot(d, forward);
        ASSERT_GT(depth, 1.0f);
        EXPECT_LT(std::fabs(Dot(d, up)) / depth, halfHeight);
        EXPECT_LT(std::fabs(Dot(d, right)) / depth, halfWidth);
    }
    // The sign is large enough to read: a third of the view's width at least.
    const float centreDepth = Dot(Minus(places.signNode->GetWorldPosition(), eye), forward);
    EXPECT_GT((box.max.x - box.min.x) / (2 * halfWidth * centreDepth), 0.3f);

    for (const char16_t* picture : {datagen::kClubSignTexture, datagen::kClubSurfaces[0], datagen::kClubSurfaces[1],
                                    datagen::kClubSurfaces[2]}) {
        SCOPED_TRACE(x::ToNarrow(picture));
        x::H<zo::Texture> texture;
        zo::LoadTexture(texture, picture, false, true);
        ASSERT_NE(texture, nullptr);
        EXPECT_GT(texture->GetWidth(), 0);
    }
    EXPECT_EQ(program->Errors(), "");
}

TEST_F(ClubData, TheClubSettingsHoldTheirValuesAndAFlightCurveFromMinusToPlusHalfPi)
{
    x::xml::Document document;
    x::ReadXmlFile(u"scene\\club\\params.xml", document);
    x::xml::Tag* root = &document.root;
    EXPECT_EQ(root->name, u"ClubStateParams");
    std::vector<std::u16string> names;
    for (const x::xml::Attribute& a : root->attributes)
        names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"sceneName", u"texClubBG", u"cameraPos", u"cameraLookAt", u"FOV",
                                                  u"aspect", u"zNear", u"zFar", u"rci", u"rc", u"renderAlways"}));
    std::u16string scene, background;
    ASSERT_TRUE(root->GetAttribute(u"sceneName", scene) && root->GetAttribute(u"texClubBG", background));
    EXPECT_EQ(scene, u"scene\\club\\scene.sff");
    EXPECT_EQ(background, datagen::kClubSignTexture);

    // The curve as the object reader takes the child in.
    ASSERT_EQ(root->children.size(), 1u);
    ASSERT_EQ(root->children[0]->name, u"cameraPosAnim");
    ASSERT_EQ(root->children[0]->children.size(), 1u);
    x::H<zo::AnimControl<float>> curve(new zo::AnimControl<float>);
    curve->LoadFromTag(*root->children[0]->children[0]);
    ASSERT_EQ(curve->GetAnims().size(), 1u);
    EXPECT_FALSE(curve->IsPlaying());

    constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
    curve->Play(0);
    EXPECT_NEAR(curve->GetValue(), -kHalfPi, 1e-5);
    float seconds = 0, last = curve->GetValue();
    constexpr float kStep = 0.05f;
    while (curve->IsPlaying() && seconds < 10) {
        ++program->frameCount;
        zo::FrameTime = kStep;
        seconds += kStep;
        const float v = curve->GetValue();
        EXPECT_GE(v, last);
        last = v;
    }
    zo::FrameTime = 0;
    EXPECT_FALSE(curve->IsPlaying());
    EXPECT_NEAR(seconds, datagen::kClubFlightSeconds, kStep * 1.5);
    EXPECT_NEAR(last, kHalfPi, 1e-5);

    // The club's own class takes the file in whole.
    x::H<g::ClubStateParams> params = x::LoadObject<g::ClubStateParams>(g::ClubStateParams::kFileName);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->sceneName, u"scene\\club\\scene.sff");
    EXPECT_EQ(params->texClubBG, datagen::kClubSignTexture);
    EXPECT_FLOAT_EQ(params->FOV, 0.75f);
    EXPECT_FLOAT_EQ(params->aspect, 0.75f);
    EXPECT_LT(params->zNear, params->zFar);
    EXPECT_EQ(params->rci, (x::Vector4_<int32_t>{0, 0, 640, 480}));
    EXPECT_EQ(params->rc, (x::Vector4_<float>{0, 0, 640, 160}));
    EXPECT_TRUE(params->renderAlways);
    ASSERT_EQ(params->cameraPosAnim.GetAnims().size(), 1u);
    params->cameraPosAnim.Play(0);
    EXPECT_NEAR(params->cameraPosAnim.GetValue(), -kHalfPi, 1e-5);
    EXPECT_EQ(program->Errors(), "");
}

using ClubDataOnOpenGL = datatest::DataEngine<datatest::DataDevice::OpenGL>;

TEST_F(ClubDataOnOpenGL, TheRoomsEffectsCompileAndEveryMaterialFindsItsEffect)
{
    x::H<zo::Scene> scene = zo::LoadSceneFile(u"scene\\club\\scene.sff");
    ASSERT_NE(scene, nullptr);
    int materials = 0;
    std::function<void(zo::Node*)> walk = [&](zo::Node* node) {
        if (auto* mesh = dynamic_cast<zo::MeshNode*>(node))
            for (const auto& instance : mesh->GetInstances()) {
                zo::Material* material = instance->GetMaterial();
                EXPECT_TRUE(material && material->GetEffect() && material->GetEffect()->GetInterface())
                    << x::ToNarrow(node->name);
                ++materials;
            }
        for (const x::H<zo::Node>& child : node->GetChildren())
            walk(child.GetPtr());
    };
    walk(scene->GetRoot());
    EXPECT_EQ(materials, 7) << "floor, walls, wood, cloth, board, picture, sign";
    EXPECT_EQ(program->Errors(), "");
}

constexpr int kViewWidth = 160, kViewHeight = 120;
using ClubView = datatest::DataEngine<datatest::DataDevice::OpenGL, kViewWidth, kViewHeight>;

// Red, green and blue of a 0xRRGGBB pixel.
struct Rgb8 {
    int r, g, b;
};
Rgb8 Split(uint32_t pixel) { return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)}; }

TEST_F(ClubView, TheEntranceSeesTheStreetTilesSignOverTheGreenBackWall)
{
    x::H<g::ClubStateParams> params = x::LoadObject<g::ClubStateParams>(g::ClubStateParams::kFileName);
    ASSERT_NE(params, nullptr);
    x::H<zo::Scene> scene = zo::LoadSceneFile(params->sceneName.c_str());
    ASSERT_NE(scene, nullptr);
    scene->Update();
    Places places = CollectPlaces(scene->GetRoot());
    ASSERT_NE(places.signNode, nullptr);
    const x::Vector3_<float> eye = places.points[u"enter"][u'0'], target = places.points[u"enter"][u'1'];

    // The club's camera at the entrance.
    x::Matrix4x4 view, projection;
    view.SetLookAt(eye, target, {0, 1, 0});
    projection.SetPerspectiveFov(params->FOV, params->aspect, params->zNear, params->zFar);
    zo::Camera::current = new zo::Camera;
    zo::Camera::current->SetViewProjection(view, projection);
    scene->UpdateVisibility(false);
    const std::vector<uint32_t> frame = datatest::DrawFrame([&] { scene->BuildBatch(); });
    zo::Camera::current = static_cast<zo::Camera*>(nullptr);
    ASSERT_EQ(frame.size(), size_t(kViewWidth * kViewHeight));

    // Where a world point lands on the frame, through the same camera.
    x::Vector3_<float> forward = Minus(target, eye);
    forward = {forward.x / Length(forward), forward.y / Length(forward), forward.z / Length(forward)};
    x::Vector3_<float> right = Cross({0, 1, 0}, forward);
    right = {right.x / Length(right), right.y / Length(right), right.z / Length(right)};
    const x::Vector3_<float> up = Cross(forward, right);
    const float halfHeight = std::tan(params->FOV / 2), halfWidth = halfHeight / params->aspect;
    auto pixelAt = [&](const x::Vector3_<float>& world) {
        const x::Vector3_<float> d = Minus(world, eye);
        const float depth = Dot(d, forward);
        const float sx = Dot(d, right) / depth / halfWidth, sy = Dot(d, up) / depth / halfHeight;
        const int px = int((sx + 1) / 2 * kViewWidth), py = int((1 - sy) / 2 * kViewHeight);
        EXPECT_TRUE(px >= 0 && px < kViewWidth && py >= 0 && py < kViewHeight);
        const int x = std::clamp(px, 0, kViewWidth - 1), y = std::clamp(py, 0, kViewHeight - 1);
        return Split(frame[size_t(y * kViewWidth + x)]);
    };
    const x::Box_<float> sign = places.signNode->GetWorldBox();
    const x::Vector3_<float> centre{(sign.min.x + sign.max.x) / 2, (sign.min.y + sign.max.y) / 2, sign.min.z};
    // The sign shows the slate-blue tiles, unlit; beside it the wall's dark green.
    const Rgb8 tiles = pixelAt(centre);
    EXPECT_GT(tiles.b, tiles.g) << tiles.r << " " << tiles.g << " " << tiles.b;
    EXPECT_GT(tiles.g, tiles.r);
    EXPECT_GT(tiles.b, 40);
    const Rgb8 wall = pixelAt({sign.max.x + 0.8f, centre.y, centre.z + 0.04f});
    EXPECT_GT(wall.g, wall.r) << wall.r << " " << wall.g << " " << wall.b;
    EXPECT_GT(wall.g, wall.b);
    // Nothing of the frame is left at the clear colour: the hall closes around the view.
    size_t black = 0;
    for (uint32_t pixel : frame)
        black += (pixel & 0xFFFFFF) == 0;
    EXPECT_EQ(black, 0u);
    if (const char* dump = std::getenv("VK_CLUB_FRAME")) {
        if (FILE* out = std::fopen(dump, "wb")) {
            std::fprintf(out, "P6 %d %d 255\n", kViewWidth, kViewHeight);
            for (uint32_t pixel : frame)
                for (int shift : {16, 8, 0})
                    std::fputc(int(pixel >> shift & 0xFF), out);
            std::fclose(out);
        }
    }
    EXPECT_EQ(program->Errors(), "");
}

TEST(ClubTune, DecodesByItsContentAsALoopThatIsNeitherSilentNorClipped)
{
    const datagen::GeneratedFile tune = datagen::MakeClubTune();
    ASSERT_EQ(tune.name, u"media.df0");
    test::TempFolder folder;
    folder.Write("media.df0", tune.bytes);
    SF_INFO info{};
    SNDFILE* sf = sf_open(folder.Native("media.df0").c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_OGG);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_VORBIS);
    ASSERT_EQ(info.channels, 2);
    const double seconds = double(info.frames) / info.samplerate;
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 4.0);
    std::vector<float> samples(size_t(info.frames) * 2);
    EXPECT_EQ(sf_readf_float(sf, samples.data(), info.frames), info.frames);
    sf_close(sf);

    double energy = 0;
    float peak = 0;
    for (float s : samples) {
        energy += double(s) * s;
        peak = std::max(peak, std::fabs(s));
    }
    const double rms = std::sqrt(energy / double(samples.size()));
    EXPECT_GT(rms, 0.05);
    EXPECT_LT(peak, 0.99f);
    // Looped end to start: the last frame runs on into the first without a jump larger
    // than the music's own steps from one frame to the next.
    float largestStep = 0;
    for (size_t i = 2; i < samples.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(samples[i] - samples[i - 2]));
    for (int c = 0; c < 2; ++c)
        EXPECT_LE(std::fabs(samples[size_t(c)] - samples[samples.size() - 2 + size_t(c)]), largestStep) << c;
    // The same bytes from every run, whatever libsndfile draws for the stream's serial.
    EXPECT_EQ(datagen::MakeClubTune().bytes, tune.bytes);
}

} // namespace clubdata
