// A light's shadow settings, its shadow maps and the shadow pass on the recording device:
// the targets, the cameras, the pipeline it draws with and the cells of a point light.
#include "NodeFixtures.h"

#include "engine/devices/zoVertexTypes.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoLight.h"
#include "engine/scene/zoLightManager.h"
#include "engine/scene/zoScene.h"
#include "tests/engine/render/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;

TEST(LightShadowSettings, SettersKeepTheirValuesWithinLimits)
{
    // Sizes round up to a power of two between 32 and 2048: 33 becomes 64 and 600 becomes 1024. A
    // point light stops at 512, as its map is four sizes wide and would otherwise pass 2048. The
    // largest input checks that rounding up does not overflow to 0.
    struct SizeCase {
        int32_t type;
        uint32_t size, stored;
    } sizes[] = {
        {2, 0, 32}, {2, 1, 32}, {2, 33, 64}, {2, 600, 1024}, {1, 600, 512}, {3, 5000, 2048}, {2, 0xFFFFFFFF, 2048},
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(c.size);
        zo::LightInfoExt record;
        // Set before the size, because the limit depends on the type at the time of the call.
        record.light.Type = c.type;
        record.SetShadowMapSize(c.size);
        EXPECT_EQ(record.GetShadowMapSize(), c.stored);
    }
    zo::LightInfoExt record;
    EXPECT_EQ(record.GetShadowMapSize(), 512u);
    EXPECT_EQ(record.GetHotspot(), 43.0f);
    EXPECT_EQ(record.GetSlopeScaleDepthBias(), 0.5f);
    // Pairs each setter with its getter through member pointers, so one loop covers them. The
    // penumbra is cut at 100 above and 0 below and the biases at 0 below, while the hotspot is
    // stored as given, even when negative.
    struct Case {
        void (zo::LightInfoExt::*set)(float);
        float (zo::LightInfoExt::*get)() const;
        float in, out;
    } cases[] = {
        {&zo::LightInfoExt::SetPenumbraMax, &zo::LightInfoExt::GetPenumbraMax, 250, 100},
        {&zo::LightInfoExt::SetPenumbraMax, &zo::LightInfoExt::GetPenumbraMax, 7, 7},
        {&zo::LightInfoExt::SetPenumbraMin, &zo::LightInfoExt::GetPenumbraMin, -3, 0},
        {&zo::LightInfoExt::SetDepthBias, &zo::LightInfoExt::GetDepthBias, -1, 0},
        {&zo::LightInfoExt::SetDepthBias, &zo::LightInfoExt::GetDepthBias, 0.25f, 0.25f},
        {&zo::LightInfoExt::SetSlopeScaleDepthBias, &zo::LightInfoExt::GetSlopeScaleDepthBias, -2, 0},
        {&zo::LightInfoExt::SetHotspot, &zo::LightInfoExt::GetHotspot, -5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        (record.*c.set)(c.in);
        EXPECT_EQ((record.*c.get)(), c.out);
    }
    // Slots run from 0 to 7. The two outside that range answer null just like the two whose maps
    // have not been made.
    for (int32_t index : {-1, 0, 7, 8})
        EXPECT_EQ(record.GetShadowMap(index), nullptr) << index;
    EXPECT_EQ(record.GetShadowMapMaskName(), u"");
    record.SetShadowMapMask(u"..\\..\\etc\\passwd");
    EXPECT_EQ(record.GetShadowMapMask(), nullptr);
}

TEST(LightShadowSettings, ResolutionFactorFollowsTheLightsApparentSize)
{
    zo::LightInfoExt record;
    record.light.Type = 1;
    record.light.Position = {10, 0, 0};
    record.light.Attenuation2 = 5;
    // The reach of 5 makes a cube from 5 to 15 in x. Outside it the factor is the cube's half
    // diagonal, 5 * sqrt(3) = 8.66, over the distance to its centre: 8.66 / 100 = 0.0866. At
    // distance 7 that would be 1.24 and is cut to 1, and at 5000 it is raised to 1/16.
    struct Case {
        V3 eye;
        float factor;
    } cases[] = {
        {{10, 0, 0}, 1},        {{15, 5, -5}, 1},   // inside the cube, its bounds included
        {{110, 0, 0}, 0.0866f}, {{10, 0, 5000}, 0.0625f}, {{10, 0, 7}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eye.x + c.eye.z);
        EXPECT_NEAR(record.ComputeResolutionFactor(c.eye), c.factor, 1e-4f);
    }
    // A 512 map seen from 100 units away shrinks to 44.3, so 44 texels.
    EXPECT_EQ(std::lround(512 * record.ComputeResolutionFactor({110, 0, 0})), 44);
}

// A node of the scene that notes the pipeline it is drawn with and whether that one's
// filter is a one-light filter accepting the watched light.
class Probe : public zo::Node {
public:
    void RenderSelf() override
    {
        zo::Pipeline* pipeline = zo::GetGlobalPipeline();
        pipelines.push_back(pipeline);
        zo::LightFilter* filter = pipeline ? pipeline->GetLightFilter() : nullptr;
        // The cast yields null both for another kind of filter and for no filter, and the test
        // then stops before calling Accepts.
        oneLight.push_back(dynamic_cast<zo::OneLightFilter*>(filter) && filter->Accepts(watch));
    }
    // Leaves both flags as they came in, so the probe is not dropped by a frustum and its draws
    // count the passes.
    void FrustumTest(bool&, bool&) override {}   // drawn in every view
    std::vector<zo::Pipeline*> pipelines;
    std::vector<bool> oneLight;
    // Borrowed; set by a test that wants to know about one particular light, and null otherwise.
    zo::PipelineLight* watch = nullptr;
};

class ShadowPass : public rendertest::EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        // Written before a light is rendered, since the light manager loads the shadow pipeline
        // from here when first asked for it.
        folder.Write("effects/pipeline/shadow pipeline.xml",
                     R"(<Pipeline defaultPhaseName="Shadow"><Phases><MeshRenderPhase name="Shadow"/></Phases></Pipeline>)");
        zo::Camera::current = new zo::Camera;
        LookFrom({0, 2, -10}, {0, 0, 0});
        main = new zo::Pipeline;
        // Installed as the global pipeline so that tests can tell whether a shadow pass put it
        // back.
        zo::SetGlobalPipeline(main);
        scene = new zo::Scene;
        probe = new Probe;
        scene->GetRoot()->AddChild(probe.GetPtr());
    }
    void TearDown() override
    {
        // The scene's objects go first and the base fixture last, so that shadow maps and
        // pipelines are released while the recording device still exists.
        light = nullptr;
        probe = nullptr;
        scene = nullptr;
        zo::Scene::current = nullptr;
        zo::Camera::current = nullptr;
        main = nullptr;
        EffectFixture::TearDown();
    }
    // Keeps the matrices in members, against which a test can compare the camera after a shadow
    // pass.
    void LookFrom(const V3& eye, const V3& target)
    {
        view.SetLookAt(eye, target, {0, 1, 0});
        projection.SetPerspectiveFov(1.0f, 1.0f, 0.1f, 100.0f);
        zo::Camera::current->SetViewProjection(view, projection);
    }
    // Adds a light with shadows on, a reach of 5 and a map of 32. The member handle is replaced on
    // a second call, but the earlier light stays in the scene until a test removes it.
    zo::Light& AddLight(int32_t type, V3 at, V3 aim)
    {
        light = new zo::Light;
        light->light->light.Type = type;
        light->light->light.Attenuation2 = 5;
        light->light->SetEnableShadows(true);
        light->light->SetShadowMapSize(32);
        light->offsetPos = at;
        // A point to look at, not a direction: the spot at height 10 with an aim of 0, 0, 0 looks
        // straight down at the origin.
        light->offsetDir = aim;
        scene->GetRoot()->AddChild(light.GetPtr());
        light->Update();
        return *light;
    }
    // Merges several kinds of call into one list in the order they were recorded, which lets a
    // test check the sequence across kinds.
    std::vector<std::string> Calls(std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> out;
        for (const std::string& call : script->calls)
            for (const char* prefix : prefixes)
                if (call.rfind(prefix, 0) == 0)
                    out.push_back(call);
        return out;
    }

    x::Matrix4x4 view, projection;
    x::H<zo::Pipeline> main;
    x::H<zo::Scene> scene;
    x::H<Probe> probe;
    x::H<zo::Light> light;
};

TEST_F(ShadowPass, ASpotLightDrawsItsSceneIntoItsMapAndPutsEverythingBack)
{
    zo::Light& spot = AddLight(2, {0, 10, 0}, {0, 0, 0});
    probe->watch = &spot;
    script->calls.clear();
    spot.Render();
    // Into the map with its own depth, the light's camera, then the scene's depth,
    // camera and target back.
    std::vector<std::string> sequence;
    // Cuts each call at its first digit, so that numbers and matrix values drop out and the order
    // of the calls is what remains.
    for (const std::string& call : Calls({"SetRenderTarget(", "SetDepthStencilSurface(", "SetTransform("}))
        sequence.push_back(call.substr(0, call.find_first_of("0123456789")));
    // Transforms come in pairs, view and projection: one pair for the light's camera and one for
    // the scene's. The scene's depth surface is back before its transforms, and its target comes
    // last.
    EXPECT_EQ(sequence, (std::vector<std::string>{"SetRenderTarget(", "SetDepthStencilSurface(depth", "SetTransform(",
                                                  "SetTransform(", "SetDepthStencilSurface(autodepth",
                                                  "SetTransform(", "SetTransform(", "SetRenderTarget("}));
    const std::vector<std::string> targets = Calls({"SetRenderTarget("});
    ASSERT_EQ(targets.size(), 2u);
    // The first target is a level of a texture, the map itself; the second is the back buffer.
    EXPECT_EQ(targets[0].rfind("SetRenderTarget(0,level", 0), 0u) << targets[0];
    EXPECT_EQ(targets[1].rfind("SetRenderTarget(0,backbuffer", 0), 0u) << targets[1];
    // Drawn once, with the shadow pipeline and the light's own one-light filter.
    ASSERT_EQ(probe->pipelines.size(), 1u);
    EXPECT_NE(probe->pipelines[0], main.GetPtr());
    // The manager keeps the pipeline it loaded, so asking again gives the one the probe was drawn
    // with.
    EXPECT_EQ(probe->pipelines[0], scene->GetLightManager()->GetShadowPipeline());
    EXPECT_TRUE(probe->oneLight[0]);
    // The pass swaps the global pipeline and the camera's matrices for its own, and anything drawn
    // later relies on having them back.
    EXPECT_EQ(zo::GetGlobalPipeline(), main.GetPtr());
    EXPECT_TRUE(zo::Camera::current->GetView() == view);
    EXPECT_TRUE(zo::Camera::current->GetProjection() == projection);
    zo::RenderTarget* map = spot.GetRecord()->GetShadowMap(0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetWidth(), 32);
    // Two channels of 16 bits each.
    EXPECT_EQ(map->GetFormat(), pf::D3DFMT_G16R16);
    // Maps 5 to 7 take the back buffer's format.
    EXPECT_NE(spot.GetRecord()->GetShadowMap(5)->GetFormat(), pf::D3DFMT_G16R16);

    // The light's view: a spot's perspective from its position towards offsetDir.
    x::Matrix4x4 lightView, lightProjection;
    lightView.SetLookAt({0, 10, 0}, {0, 0, 0}, {0, 1, 0});
    // The field of view is the default hotspot of 43 degrees in radians, about 0.75, with a near
    // plane at 0.1 and a far plane at 300.
    lightProjection.SetPerspectiveFov(43.0f * 0.017453292f, 1.0f, 0.1f, 300.0f);
    // Vectors are rows here, so the view comes first in the product.
    EXPECT_TRUE(spot.GetRecord()->GetShadowMatrix() == lightView * lightProjection);

    // The same size keeps the maps; another size releases them.
    spot.GetRecord()->SetShadowMapSize(32);
    EXPECT_EQ(spot.GetRecord()->GetShadowMap(0), map);
    spot.GetRecord()->SetShadowMapSize(64);
    EXPECT_EQ(spot.GetRecord()->GetShadowMap(0), nullptr);
}

// Separation of the light's face pyramid from the camera's hull in double precision, by
// every cross product of any two point-to-point directions of either solid: positive when
// apart (the widest gap), negative when they overlap (the shallowest overlap).
double Separation(const std::vector<V3>& a, const std::vector<V3>& b)
{
    struct D {
        double x, y, z;
    };
    auto d = [](const V3& v) { return D{v.x, v.y, v.z}; };
    std::vector<D> directions;
    for (const std::vector<V3>* solid : {&a, &b})
        for (size_t i = 0; i < solid->size(); ++i)
            for (size_t j = i + 1; j < solid->size(); ++j) {
                // Both solids are convex, and their edges are among these point pairs. The cross
                // products therefore include the face normals and the edge-by-edge axes, which are
                // enough to decide whether convex solids overlap. Further axes do no harm, as none
                // of them can show a gap that isn't there.
                const D p = d((*solid)[i]), q = d((*solid)[j]);
                directions.push_back({q.x - p.x, q.y - p.y, q.z - p.z});
            }
    // Starts below any real gap, so the first usable axis replaces it.
    double best = -1e300;
    for (size_t i = 0; i < directions.size(); ++i)
        for (size_t j = i + 1; j < directions.size(); ++j) {
            const D& u = directions[i];
            const D& v = directions[j];
            const D axis{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
            // Parallel directions have no cross product to speak of, and dividing by its length
            // would turn noise into an axis.
            if (length < 1e-9)
                continue;
            auto range = [&](const std::vector<V3>& solid) {
                double lo = 1e300, hi = -1e300;
                for (const V3& p : solid) {
                    // Dividing by the axis length gives gaps in world units, which the tolerance
                    // of the caller relies on.
                    const double t = (p.x * axis.x + p.y * axis.y + p.z * axis.z) / length;
                    lo = std::min(lo, t), hi = std::max(hi, t);
                }
                return std::pair<double, double>(lo, hi);
            };
            const auto [alo, ahi] = range(a);
            const auto [blo, bhi] = range(b);
            // One of the two differences is positive when the ranges are apart. For a from 0 to 1
            // and b from 3 to 4 they are -4 and 2, so the gap is 2. The maximum over the axes
            // keeps the best separation found.
            best = std::max(best, std::max(alo - bhi, blo - ahi));
        }
    return best;
}

// The light's centre followed by the four corners of one side of its cube. Faces go in pairs along
// x, y and z, the even one positive. With the centre at the origin and h = 5, face 3 has axis 1
// and an odd number, so its corners are at y = -5 with x and z at plus or minus 5.
std::vector<V3> FacePyramid(const V3& c, float h, int32_t face)
{
    const int32_t axis = face / 2;
    std::vector<V3> points{c};
    for (int32_t k = 0; k < 4; ++k) {
        float p[3] = {c.x, c.y, c.z};
        p[axis] += (face & 1) ? -h : h;
        // The two bits of k pick the signs on the other two axes, which gives the four corners.
        p[(axis + 1) % 3] += (k & 1) ? h : -h;
        p[(axis + 2) % 3] += (k & 2) ? h : -h;
        points.push_back({p[0], p[1], p[2]});
    }
    return points;
}

TEST(LightShadowCulling, CubeFacesAreCulledExactlyWhereThePyramidsLieApart)
{
    zo::Camera::current = new zo::Camera;
    // A fixed seed, so that a failing round can be run again.
    std::mt19937 random(39);
    std::uniform_real_distribution<float> coordinate(-30, 30), unit(0, 1);
    int culled = 0, kept = 0;
    for (int round = 0; round < 300; ++round) {
        x::Matrix4x4 view, projection;
        const V3 eye(coordinate(random), coordinate(random), coordinate(random));
        const V3 target(coordinate(random), coordinate(random), coordinate(random));
        view.SetLookAt(eye, target, {0, 1, 0});
        projection.SetPerspectiveFov(0.4f + unit(random), 1.0f, 0.1f, 10 + 60 * unit(random));
        zo::Camera::current->SetViewProjection(view, projection);
        const zo::Frustum& frustum = *zo::Camera::current->GetFrustum();
        // The eye is added to the frustum's corners, so the solid starts at the eye and not at the
        // near plane. A face lying in that short stretch counts as seen.
        std::vector<V3> hull{frustum.GetEye()};
        hull.insert(hull.end(), frustum.GetCorners().begin(), frustum.GetCorners().end());
        zo::LightInfoExt record;
        record.light.Type = 1;
        record.light.Position = {coordinate(random), coordinate(random), coordinate(random)};
        record.light.Attenuation2 = 1 + 9 * unit(random);
        // CullCubeFaces clears the entries it rejects, so they have to start out true.
        bool faces[6] = {true, true, true, true, true, true};
        record.CullCubeFaces(faces);
        // Copied into the vector type that FacePyramid takes.
        const V3 centre(record.light.Position.x, record.light.Position.y, record.light.Position.z);
        for (int32_t face = 0; face < 6; ++face) {
            const double apart = Separation(FacePyramid(centre, record.light.Attenuation2, face), hull);
            if (std::fabs(apart) < 1e-3)
                continue;   // touching within rounding: either answer stands
            SCOPED_TRACE("round " + std::to_string(round) + " face " + std::to_string(face));
            // Negative separation means the solids overlap, so the face must be kept; a positive
            // one means it must be culled.
            EXPECT_EQ(faces[face], apart < 0) << apart;
            (faces[face] ? kept : culled)++;
        }
    }
    // The seeded cases reach both answers often.
    EXPECT_GT(culled, 100);
    // Together with the check above, this keeps the test from passing on cases that fall almost
    // all one way.
    EXPECT_GT(kept, 100);
    zo::Camera::current = nullptr;
}

TEST_F(ShadowPass, APointLightDrawsTheFacesTheCameraCanSeeIntoTheirCells)
{
    // The eye is at 0, 2, -10. The first light is 10.2 away, so the factor is 8.66 / 10.2 = 0.849
    // and 32 becomes 27. The second is 2 off in y and in z, which puts the eye inside its cube of
    // reach 5, so the factor is 1.
    struct Case {
        V3 at;
        uint32_t cell;
    } cases[] = {
        {{0, 0, 0}, 27},     // before the camera: every face, 32 x 0.849
        {{0, 0, -12}, 32},   // just behind it, around its eye: the faces it can see, whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.z);
        zo::Light& point = AddLight(1, c.at, c.at);
        bool faces[6] = {true, true, true, true, true, true};
        const V3 eye = zo::Camera::current->GetEye();
        const bool behind = c.at.z < eye.z;
        // For the light in front the entries stay true and six draws are expected. For the one
        // behind, the expected faces come from the culling that the test above checks against the
        // pyramids.
        if (behind)
            point.GetRecord()->CullCubeFaces(faces);
        probe->pipelines.clear();
        script->calls.clear();
        point.Render();
        std::vector<std::string> expected;
        // Column and row of each face: a column per axis, with the positive face above the
        // negative. Face 3 goes to column 1, row 1, so its corner is at 27, 27 with cells of 27.
        const uint32_t cells[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
        size_t drawn = 0;
        for (int f = 0; f < 6; ++f)
            if (faces[f]) {
                ++drawn;
                expected.push_back("SetViewport(" + std::to_string(cells[f][0] * c.cell) + "," +
                                   std::to_string(cells[f][1] * c.cell) + "," + std::to_string(c.cell) + "," +
                                   std::to_string(c.cell) + ",0,1)");
            }
        std::vector<std::string> cellCalls;
        // Matching by size leaves out viewports set for other purposes.
        const std::string size = "," + std::to_string(c.cell) + "," + std::to_string(c.cell) + ",";
        for (const std::string& call : Calls({"SetViewport("}))
            if (call.find(size) != std::string::npos)
                cellCalls.push_back(call);
        EXPECT_EQ(cellCalls, expected);
        // The probe is in view of every face, so it is drawn once for each face that is not
        // culled.
        EXPECT_EQ(probe->pipelines.size(), drawn);
        EXPECT_EQ(drawn < 6, behind);
        EXPECT_GT(drawn, 0u);
        zo::RenderTarget* atlas = point.GetRecord()->GetShadowMap(0);
        ASSERT_NE(atlas, nullptr);
        // The atlas is 4 by 2 cells of the full 32, even when the cells in use shrink to 27, so a
        // moving camera does not force new maps.
        EXPECT_EQ(atlas->GetWidth(), 128);
        EXPECT_EQ(atlas->GetHeight(), 64);
        EXPECT_EQ(zo::Camera::current->GetEye(), eye);
        // Takes this light out before the next case adds its own.
        scene->GetRoot()->RemoveChild(light.GetPtr());
    }
}

TEST_F(ShadowPass, ShownLightsDrawTheirReachInTheirColourAndBlackWhenOff)
{
    SetBool(u"scene:showLights", true);
    zo::Light& point = AddLight(1, {0, 0, 0}, {0, 0, 0});
    point.GetRecord()->light.Attenuation1 = 1;
    point.GetRecord()->light.Diffuse = {1, 0, 0, 1};
    // Colours are packed as alpha, red, green, blue. A light that is off is still drawn, in opaque
    // black, but is not announced to the pipeline.
    struct Case {
        bool active;
        uint32_t colour;
        size_t announced;
    } cases[] = {{true, 0xFFFF0000u, 1}, {false, 0xFF000000u, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        point.active = c.active;
        x::H<zo::LineRenderer> lines(new zo::LineRenderer);   // its ring from the start
        zo::SetLineRenderer(lines.GetPtr());
        // Drops the lights announced in the case before, so the count below belongs to this draw
        // alone.
        main->Clear();
        script->calls.clear();
        lines->Begin();
        point.RenderSelf();
        lines->End();
        EXPECT_EQ(main->GetLights().size(), c.announced);
        // A cross, three circles of 8 at the inner radius and three of 16 at the reach.
        const size_t drawn = script->Calls("DrawPrimitive(").size();
        // 3 + 3 * 8 + 3 * 16 = 75 lines, each drawn by a call of its own.
        ASSERT_EQ(drawn, 3u + 24 + 48);
        void* data = nullptr;
        // An offset and size of 0 lock the whole buffer.
        lines->GetWorldBuffer()->GetVertexBuffer().GetInterface()->Lock(0, 0, &data, 0);
        const auto* vertices = static_cast<const zo::LineVertex*>(data);
        EXPECT_EQ(vertices[0].colour, c.colour);
        EXPECT_EQ(vertices[2 * 10 + 1].colour, c.colour);   // the first inner circle's last line
        const uint32_t outer = vertices[2 * drawn - 1].colour;
        // Half of 255 is 127.5, so both ways of rounding are accepted.
        EXPECT_LE(outer >> 24, 0x80u);   // halved, alpha too
        EXPECT_GE(outer >> 24, 0x7Fu);
        lines->GetWorldBuffer()->GetVertexBuffer().GetInterface()->Unlock();
        // The renderer goes away with its handle at the end of the round, so the global pointer is
        // cleared first.
        zo::SetLineRenderer(nullptr);
    }
}

TEST_F(ShadowPass, NoShadowWithoutShadowsOnASceneOrAKnownType)
{
    zo::Light& spot = AddLight(2, {0, 10, 0}, {0, 0, 0});
    // Each case breaks one condition and meets the other two. The one without a scene stands last,
    // because the light is not put back.
    struct Case {
        const char* what;
        bool enabled;
        int32_t type;
        bool inScene;
    } cases[] = {{"switched off", false, 2, true}, {"type 0", true, 0, true}, {"no scene", true, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spot.GetRecord()->SetEnableShadows(c.enabled);
        spot.GetRecord()->light.Type = c.type;
        // The fixture's handle keeps the light alive once its parent has let go of it.
        if (!c.inScene)
            scene->GetRoot()->RemoveChild(&spot);
        probe->pipelines.clear();
        spot.Render();
        EXPECT_TRUE(probe->pipelines.empty());
        // A pass that is given up must also leave the global pipeline as it was.
        EXPECT_EQ(zo::GetGlobalPipeline(), main.GetPtr());
    }
}

} // namespace
