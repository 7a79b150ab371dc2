/*
 * Checks the values that effect parameters take from the engine's state by semantic: matrices,
 * eye, lights, shadow settings, bone palette and times. The fixture puts known matrices and a
 * light array into the device state and installs the part factories. A test then writes
 * declarations into an effect, loads it, applies the parameters and reads the results back through
 * the effect interface. Later tests cover which factory takes a parameter, where controller files
 * may lie, and pass conditions that ask whether a light is enabled.
 */
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoEffectFunctionParam.h"
#include "engine/render/zoEffectLightEnableCondition.h"
#include "engine/render/zoEffectMatrixParam.h"
#include "engine/render/zoEffectScalarParam.h"
#include "engine/render/zoLightShadowSource.h"
#include "tests/engine/render/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using M = x::Matrix4x4;
using V4 = x::Vector4_<float>;

// A light with shadow settings, as the scene's lights give them.
class ShadowLight : public zo::LightInfo, public zo::LightShadowSource {
public:
    const zo::LightShadowSettings& GetShadowSettings() const override { return settings; }
    pf::IDirect3DBaseTexture9* GetShadowMapTexture(int32_t index) const override
    {
        // An index outside 0 to 7 gives null instead of reading past the array.
        return index >= 0 && index < 8 ? maps[index] : nullptr;
    }
    pf::IDirect3DBaseTexture9* GetShadowMask() const override { return mask; }
    zo::LightShadowSettings settings;
    pf::IDirect3DBaseTexture9* maps[8] = {};
    pf::IDirect3DBaseTexture9* mask = nullptr;
};

class Lights : public zo::LightArray {
public:
    int32_t GetLightCount() const override { return int32_t(lights.size()); }
    const zo::LightInfo& GetLight(int32_t i) const override { return lights[size_t(i)]; }
    ShadowLight& Add(int32_t type)
    {
        // The lights are stored by value, so the returned reference holds only until the next Add,
        // which may move them. The tests finish setting up one light before they add another.
        lights.emplace_back();
        lights.back().light.Type = type;
        return lights.back();
    }
    std::vector<ShadowLight> lights;
};

bool Near(const M& a, const M& b)
{
    // The tolerance grows with the expected value, the second argument: 0.0001 around 0 and about
    // 0.0101 around 100. Inverses and products of several matrices could not meet one tight fixed
    // limit at every size.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-4f * (1 + std::fabs(b.m[r][c])))
                return false;
    return true;
}

M Transposed(const M& m)
{
    M t;
    m.GetTranspose(t);
    return t;
}

class SemanticParams : public rendertest::EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        // Must come before an effect is loaded, because the factories make the parameters during
        // the load.
        zo::InstallEffectPartFactories();
        // Rotation, scale by 2 and a translation written into the fourth row give a matrix that is
        // invertible and differs from both its transpose and its inverse, so a mix-up between them
        // cannot pass.
        W.SetRotationXY(0.3f, 0.7f);
        W.ScaleRows({2, 2, 2});
        W.m[3][0] = 1, W.m[3][1] = 2, W.m[3][2] = 3;
        V.SetLookAt({4, 5, -6}, {0, 0, 0}, {0, 1, 0});
        P.SetPerspectiveFov(1.0f, 0.75f, 1, 100);
        auto& state = Device().state;
        // The state receives copies. A test can change the device's matrices and still compare
        // with, or go back to, W, V and P.
        state.world = W, state.view = V, state.projection = P;
        // The state points at the fixture's array, so lights added later are seen at the next
        // Apply without setting it again.
        state.currentLights = &lights;
    }
    void TearDown() override
    {
        // The fixture's array ends with the fixture, so the device gets its default lights back
        // first. The effects are dropped next, while the factories that made their parameters are
        // still installed.
        Device().state.currentLights = &Device().state.defaultLights;
        effects.clear();
        zo::SetEffectParamFactories(nullptr);
        zo::SetEffectPassConditionFactories(nullptr);
        EffectFixture::TearDown();
    }
    // Loads the declarations and applies every parameter the factories made.
    zo::Effect& LoadApplied(const std::string& declarations)
    {
        Write("sem.fx", declarations + rendertest::Technique("T", ""), "");
        zo::Effect& effect = Load(u"sem.fx");
        // Borrowed from the effect just loaded. Find, MatrixOf and VectorOf read through it, so
        // they work only after LoadApplied and always on the latest effect loaded that way.
        fx = effect.GetInterface();
        ApplyAll(effect);
        return effect;
    }
    void ApplyAll(zo::Effect& effect)
    {
        // An effect keeps its parameters in two lists, one for the effect and one for the rest,
        // and both have to be run for every semantic to be written.
        for (const auto& p : effect.GetEffectParameters())
            p->Apply();
        for (const auto& p : effect.GetParameters())
            p->Apply();
    }
    zo::EffectParam* Find(zo::Effect& effect, const char* name)
    {
        // Compares handles rather than names and looks through both lists. Null means that no
        // factory made a parameter for the declaration.
        for (const auto* list : {&effect.GetEffectParameters(), &effect.GetParameters()})
            for (const auto& p : *list)
                if (p->GetHandle() == fx->GetParameterByName(nullptr, name))
                    return p.GetPtr();
        return nullptr;
    }
    M MatrixOf(const char* name)
    {
        pf::D3DXMATRIX m{};
        fx->GetMatrix(fx->GetParameterByName(nullptr, name), &m);
        M out;
        // Both types hold sixteen floats in rows, so the bytes can be copied across as they are.
        std::memcpy(out.m, m.m, sizeof out.m);
        return out;
    }
    V4 VectorOf(const char* name, int element = -1)
    {
        pf::D3DXHANDLE h = fx->GetParameterByName(nullptr, name);
        // The default of -1 reads the parameter itself; from 0 on it picks an element of an array.
        if (element >= 0)
            h = fx->GetParameterElement(h, uint32_t(element));
        pf::D3DXVECTOR4 v{};
        fx->GetVector(h, &v);
        return {v.x, v.y, v.z, v.w};
    }

    M W, V, P;
    Lights lights;
    pf::ID3DXEffect* fx = nullptr;
};

// The first argument is read once into a copy, so a VectorOf call in it runs a single time. The
// do-while form makes the macro one statement, which lets it stand as the body of a loop without
// braces.
#define EXPECT_V4(actual, ex, ey, ez, ew)                                                                              \
    do {                                                                                                               \
        const V4 a_ = (actual);                                                                                        \
        EXPECT_NEAR(a_.x, ex, 1e-4f);                                                                                  \
        EXPECT_NEAR(a_.y, ey, 1e-4f);                                                                                  \
        EXPECT_NEAR(a_.z, ez, 1e-4f);                                                                                  \
        EXPECT_NEAR(a_.w, ew, 1e-4f);                                                                                  \
    } while (0)

TEST_F(SemanticParams, MatrixRowsOfBothSchemes)
{
    // The semantics come in two naming schemes. The short one marks variants with T and IT, the
    // long one spells out Inverse and Transpose. The source is always the plain matrix, with the
    // flags telling what the row makes of it, and perObject is true exactly where the world matrix
    // takes part.
    struct Row {
        const char* semantic;
        M source;
        bool inverse, transposed, perObject;
    } rows[] = {
        {"matWorld", W, false, false, true},
        {"matWorldT", W, false, true, true},
        {"matWorldIT", W, true, true, true},
        {"matView", V, false, false, false},
        {"matProj", P, false, false, false},
        {"matWorldView", W * V, false, false, true},
        {"matWorldViewIT", W * V, true, true, true},
        {"matViewProj", V * P, false, false, false},
        {"matViewProjT", V * P, false, true, false},
        {"matWorldViewProj", W * V * P, false, false, true},
        {"matWorldViewProjT", W * V * P, false, true, true},
        {"World", W, false, false, true},
        {"WorldInverse", W, true, false, true},
        {"WorldInverseTranspose", W, true, true, true},
        {"WorldView", W * V, false, false, true},
        {"WorldViewInverse", W * V, true, false, true},
        {"WorldViewInverseTranspose", W * V, true, true, true},
        {"WorldViewProjection", W * V * P, false, false, true},
        {"WorldViewProjectionInverse", W * V * P, true, false, true},
        {"WorldViewProjectionInverseTranspose", W * V * P, true, true, true},
        {"View", V, false, false, false},
        {"ViewInverse", V, true, false, false},
        {"ViewInverseTranspose", V, true, true, false},
        {"ViewProjection", V * P, false, false, false},
        {"ViewProjectionInverse", V * P, true, false, false},
        {"ViewProjectionInverseTranspose", V * P, true, true, false},
        {"Projection", P, false, false, false},
        {"ProjectionInverse", P, true, false, false},
        {"ProjectionInverseTranspose", P, true, true, false},
    };
    std::string declarations;
    int i = 0;
    for (const Row& row : rows)
        declarations += "float4x4 M" + std::to_string(i++) + " : " + row.semantic + ";\n";
    zo::Effect& effect = LoadApplied(declarations);
    // Starts again at 0 so that the names M0, M1 and so on meet the table rows they were declared
    // from.
    i = 0;
    for (const Row& row : rows) {
        const std::string name = "M" + std::to_string(i++);
        zo::EffectParam* param = Find(effect, name.c_str());
        ASSERT_TRUE(x::DynamicCast<zo::EffectFunctionParam>(param)) << row.semantic;
        // Rows with the world matrix differ from object to object and belong to the instance;
        // those of view and projection alone can be shared by the whole effect.
        EXPECT_EQ(param->GetScope(), row.perObject ? zo::EffectParamScope::Instance : zo::EffectParamScope::Effect)
            << row.semantic;
        // The transpose is undone first. An inverse is then checked by multiplying with its
        // source, which must give the identity, so no second inverse has to be computed: for
        // WorldInverseTranspose, the transposed result times W is the identity.
        M got = MatrixOf(name.c_str());
        if (row.transposed)
            got = Transposed(got);
        EXPECT_TRUE(Near(row.inverse ? got * row.source : got, row.inverse ? M::Identity : row.source))
            << row.semantic;
    }
}

TEST_F(SemanticParams, RowsFollowEachChangeOfTheMatrices)
{
    ShadowLight& point = lights.Add(1);
    // The light stays fixed in the world, so its object-space position below changes only along
    // with the world matrix.
    point.light.Position = {1, 2, 3};
    LoadApplied("float4x4 Wvp : matWorldViewProj; float4x4 Wi : WorldInverse; float4x4 Vp : ViewProjection;\n"
                "float4x4 Wvi : WorldViewInverse; float4 EyeObj : vecEyePosObject;\n"
                "float4 PosObj[1] : vecLightPosObject;\n");
    // One matrix changes at a time, then back: every row that uses it follows.
    M moved = W;
    // Moves the object 5 along x and leaves rotation and scale alone.
    moved.m[3][0] += 5;
    M turned;
    turned.SetRotationXY(0.1f, -0.4f);
    M wide;
    wide.SetPerspectiveFov(1.4f, 0.75f, 1, 100);
    // Each entry overwrites one matrix in the device state and the changes add up, so the last
    // step has the old world with the new view and projection. A product or inverse kept from an
    // earlier step would show at once.
    struct Change {
        M* target;
        M value;
    } changes[] = {{&Device().state.world, moved}, {&Device().state.view, turned},
                   {&Device().state.projection, wide}, {&Device().state.world, W}};
    zo::Effect& effect = *effects.back();
    for (const Change& change : changes) {
        *change.target = change.value;
        ApplyAll(effect);
        const auto& s = Device().state;
        EXPECT_TRUE(Near(MatrixOf("Wvp"), s.world * s.view * s.projection));
        EXPECT_TRUE(Near(MatrixOf("Wi") * s.world, M::Identity));
        EXPECT_TRUE(Near(MatrixOf("Vp"), s.view * s.projection));
        EXPECT_TRUE(Near(MatrixOf("Wvi") * (s.world * s.view), M::Identity));
        // The fourth row of the inverse view is the eye in the world; the inverse world then
        // carries it into object space.
        const M invV = zo::InverseOf(s.view);
        const x::Vector3_<float> eye =
            zo::InverseOf(s.world) * x::Vector3_<float>(invV.m[3][0], invV.m[3][1], invV.m[3][2]);
        EXPECT_V4(VectorOf("EyeObj"), eye.x, eye.y, eye.z, 1);
        const x::Vector3_<float> light = zo::InverseOf(s.world) * x::Vector3_<float>(1, 2, 3);
        EXPECT_V4(VectorOf("PosObj", 0), light.x, light.y, light.z, 1);
    }
}

TEST_F(SemanticParams, EyeAndLightRows)
{
    ShadowLight& point = lights.Add(1);
    point.light.Position = {1, 2, 3};
    point.light.Ambient = {0.1f, 0.2f, 0.3f, 0.4f};
    point.light.Diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
    // These three give the fade used below: full strength up to 1, nothing from 5 on, and a factor
    // of 2.
    point.light.Attenuation0 = 2, point.light.Attenuation1 = 1, point.light.Attenuation2 = 5;
    // The directional light is second in the array but must fill element 0 of the direction rows,
    // since those count only lights of their own type.
    ShadowLight& sun = lights.Add(3);
    sun.light.Direction = {0, -1, 0};
    sun.light.Diffuse = {1, 1, 1, 1};
    zo::Effect& effect = LoadApplied("float4 Eye : vecEyePosWorld; float4 Cam : CameraPosition;\n"
                                     "float4 EyeObj : vecEyePosObject;\n"
                                     "float4 Pos[4] : vecLightPosWorld; float4 PosObj[1] : vecLightPosObject;\n"
                                     "float4 Dir[2] : vecLightDirWorld; float4 DirObj[1] : vecLightDirObject;\n"
                                     "float4 PAtt[1] : vecLightPointAtten; float4 PAmb[1] : vecLightPointAmbient;\n"
                                     "float4 PDif[1] : vecLightPointDiffuse; float4 DAtt[1] : vecLightDirectAtten;\n"
                                     "float4 DAmb[1] : vecLightDirectAmbient; float4 DDif[1] : vecLightDirectDiffuse;\n"
                                     "float4 Coefs : vecLightAttenCoefs; float4 LDif : vecLightDiffuse;\n"
                                     "float4 LVec : vecLightVectorWorld; int LType : intLightType;\n");
    const M invV = zo::InverseOf(V);
    EXPECT_V4(VectorOf("Eye"), invV.m[3][0], invV.m[3][1], invV.m[3][2], 1);
    EXPECT_V4(VectorOf("Eye"), 4, 5, -6, 1);
    EXPECT_V4(VectorOf("Cam"), 4, 5, -6, 1);
    const x::Vector3_<float> eyeObject = zo::InverseOf(W) * x::Vector3_<float>(4, 5, -6);
    EXPECT_V4(VectorOf("EyeObj"), eyeObject.x, eyeObject.y, eyeObject.z, 1);
    // The element count is taken from the declared array size, not from the number of lights.
    EXPECT_EQ(x::DynamicCast<zo::EffectFunctionParam>(Find(effect, "Pos"))->elementCount, 4);
    EXPECT_V4(VectorOf("Pos", 0), 1, 2, 3, 1);
    // Elements without a matching light are set to (0, 0, 0, 1); the sun does not take up a place
    // among the positions.
    for (int e = 1; e < 4; ++e)
        EXPECT_V4(VectorOf("Pos", e), 0, 0, 0, 1);
    const x::Vector3_<float> posObject = zo::InverseOf(W) * x::Vector3_<float>(1, 2, 3);
    EXPECT_V4(VectorOf("PosObj", 0), posObject.x, posObject.y, posObject.z, 1);
    EXPECT_V4(VectorOf("Dir", 0), 0, -1, 0, 1);
    EXPECT_V4(VectorOf("Dir", 1), 0, 0, 0, 1);
    // The world matrix scales by 2, so a length of 1 shows that the direction is normalised again
    // after the change of space.
    const V4 dirObject = VectorOf("DirObj", 0);
    EXPECT_NEAR(dirObject.x * dirObject.x + dirObject.y * dirObject.y + dirObject.z * dirObject.z, 1, 1e-4f);
    // The third value is 1/(5-1), the inverse width of the fade.
    EXPECT_V4(VectorOf("PAtt", 0), 2, 1, 0.25f, 1);
    EXPECT_V4(VectorOf("PAmb", 0), 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_V4(VectorOf("PDif", 0), 0.5f, 0.6f, 0.7f, 0.8f);
    EXPECT_V4(VectorOf("DDif", 0), 1, 1, 1, 1);
    // The fade is written as a line: 5/(5-1) = 1.25 minus 0.25 for each unit of distance, which is
    // 1 at distance 1 and 0 at distance 5. The first value is the factor 2 and the last is 1/5.
    EXPECT_V4(VectorOf("Coefs"), 2, -0.25f, 1.25f, 0.2f);
    // Diffuse times the factor 2, the fourth component included.
    EXPECT_V4(VectorOf("LDif"), 1.0f, 1.2f, 1.4f, 1.6f);
    // The row of the first light holds a position with w = -1 for a point light and, further down,
    // a direction with w = 0 for a directional one.
    EXPECT_V4(VectorOf("LVec"), 1, 2, 3, -1);
    int32_t type = -1;
    fx->GetInt(fx->GetParameterByName(nullptr, "LType"), &type);
    // The row uses numbers of its own: light type 1 becomes 2 here, and type 3 becomes 0 below.
    EXPECT_EQ(type, 2);
    // With the point light gone the sun is first, and the rows that describe a single light must
    // switch to it.
    lights.lights.erase(lights.lights.begin());
    ApplyAll(effect);
    EXPECT_V4(VectorOf("LVec"), 0, -1, 0, 0);
    fx->GetInt(fx->GetParameterByName(nullptr, "LType"), &type);
    EXPECT_EQ(type, 0);
}

// Whatever the parameter's shape, the rows leave the cells the typed setters leave: a
// run with render calls logged (each typed setter labelled) and one without write the
// same bytes. Short float4 arrays, long ones, other widths, ints and matrix arrays.
TEST_F(SemanticParams, EveryShapeGetsTheCellsOfTheTypedSetters)
{
    // Two point lights and one directional light leave the arrays of 3 and 17 below partly
    // unfilled, so the filler elements are compared as well.
    lights.Add(1).light.Position = {1, 2, 3};
    lights.Add(1).light.Position = {-4, 1, 2};
    lights.Add(3).light.Direction = {0.3f, -1, 0.2f};
    lights.lights[0].light.Diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
    lights.lights[0].light.Attenuation0 = 2, lights.lights[0].light.Attenuation2 = 20;
    zo::Effect& effect = LoadApplied(
        "float4x4 A : matWorldViewProjT; float4x4 B[2] : matWorld; float4x3 C : matWorldT;\n"
        "float3x4 D : WorldInverse; int4x4 E : matWorld; float4 F : vecEyePosObject; float3 G : vecEyePosObject;\n"
        "int4 H : vecLightPointLighting; float4 I[3] : vecLightPosObject; float3 J[3] : vecLightPosObject;\n"
        "float4 K[17] : vecLightDirObject; float2 L[2] : vecLightDirWorld; float4 N[2] : vecLightPosWorld;\n");
    pf::D3DXEFFECT_DESC description{};
    fx->GetDesc(&description);
    ASSERT_EQ(description.Parameters, 13u);
    // Runs a function over the parameters with their size in bytes, whatever their type.
    auto each = [&](auto&& f) {
        for (uint32_t i = 0; i < description.Parameters; ++i) {
            const pf::D3DXHANDLE h = fx->GetParameter(nullptr, i);
            pf::D3DXPARAMETER_DESC d{};
            fx->GetParameterDesc(h, &d);
            f(h, d.Bytes);
        }
    };
    // Joins the raw bytes of the parameters in declaration order, so two runs can be compared in
    // one step.
    auto cells = [&] {
        std::vector<uint8_t> out;
        each([&](pf::D3DXHANDLE h, uint32_t bytes) {
            std::vector<uint8_t> value(bytes);
            EXPECT_EQ(fx->GetValue(h, value.data(), bytes), pf::D3D_OK);
            out.insert(out.end(), value.begin(), value.end());
        });
        return out;
    };
    auto clear = [&] {
        each([&](pf::D3DXHANDLE h, uint32_t bytes) {
            const std::vector<uint8_t> zeros(bytes);
            fx->SetValue(h, zeros.data(), bytes);
        });
    };
    // Both runs start from zeros; otherwise cells that the rows leave alone could carry values
    // over from the load or the first run and hide a difference.
    clear();
    const std::vector<uint8_t> cleared = cells();
    program->lines.clear();
    ApplyAll(effect);
    const std::vector<uint8_t> plain = cells();
    // Guards against a comparison of two runs that wrote nothing.
    EXPECT_NE(plain, cleared);
    // No setter is labelled while logging is off, which shows that this was the unlogged run.
    EXPECT_TRUE(program->Holding(u"Effect::").empty());
    clear();
    environment->RequestLogRenderCalls();
    ApplyAll(effect);
    EXPECT_EQ(cells(), plain);
    // A and C take transposed matrices. B, D and E make up the three plain ones below, the array B
    // counting as a single call.
    EXPECT_EQ(program->Holding(u"Effect::SetMatrixTranspose()").size(), 2u);
    EXPECT_EQ(program->Holding(u"Effect::SetMatrix()").size(), 3u);
    EXPECT_EQ(program->Holding(u"Effect::SetVector()").size(), 3u + 3 + 3 + 17 + 2 + 2);
}

TEST_F(SemanticParams, ShadowRowsAndTheEmptyArray)
{
    // The sevens are declared defaults that no row would produce here, so they show whether a row
    // wrote anything.
    zo::Effect& effect = LoadApplied("float4x4 SM : matLightShadowMap; float4 Size : vecLightShadowMapSize;\n"
                                     "float4 TT : vecLightShadowMapTextureTransform;\n"
                                     "float4 Bias : vecLightShadowMapDepthBias;\n"
                                     "float4 Coefs : vecLightAttenCoefs = {7, 7, 7, 7};\n"
                                     "float4 LDif : vecLightDiffuse = {7, 7, 7, 7};\n"
                                     "float4 LVec : vecLightVectorWorld = {7, 7, 7, 7};\n"
                                     "int LType : intLightType = 7;\n"
                                     "texture Map : texLightShadowMap < int Index = 3; >;\n");
    // No light has been added yet. The shadow rows then write neutral values, an identity and
    // zeros, while the rows in the loop below leave the declared values untouched.
    EXPECT_TRUE(Near(MatrixOf("SM"), M::Identity));
    EXPECT_V4(VectorOf("Size"), 0, 0, 0, 0);
    EXPECT_V4(VectorOf("TT"), 0, 0, 0, 0);
    EXPECT_V4(VectorOf("Bias"), 0, 0, 0, 0);
    for (const char* kept : {"Coefs", "LDif", "LVec"})
        EXPECT_V4(VectorOf(kept), 7, 7, 7, 7);
    int32_t type = -1;
    fx->GetInt(fx->GetParameterByName(nullptr, "LType"), &type);
    EXPECT_EQ(type, 7);
    // The annotation picks which of the light's shadow maps the parameter shows.
    EXPECT_EQ(x::DynamicCast<zo::EffectFunctionParam>(Find(effect, "Map"))->index, 3);

    ShadowLight& light = lights.Add(2);
    light.settings.shadowMapSize = 1024;
    light.settings.lightSize = 512;
    light.settings.penumbraMin = 256;
    light.settings.penumbraMax = 1024;
    light.settings.zoom = 0.5f;
    light.settings.hotspot = 40;
    light.settings.depthBias = 2;
    light.settings.slopeScaleDepthBias = 4;
    // An entry of 9 sets the matrix apart from the identity that the empty array gave.
    light.settings.shadowMatrix.m[3][0] = 9;
    ApplyAll(effect);
    EXPECT_TRUE(Near(MatrixOf("SM"), light.settings.shadowMatrix));
    // The map size, then light size and both penumbra limits as fractions of it: 512/1024,
    // 256/1024 and 1024/1024.
    EXPECT_V4(VectorOf("Size"), 1024, 0.5f, 0.25f, 1);
    // The third value is 0.25 plus half a texel of the 1024 map.
    EXPECT_V4(VectorOf("TT"), 0.25f, -0.25f, 0.25f + 0.5f / 1024, 0.5f);
    // Comes to 0.4, the hotspot of 40 times 0.01 with the two halves cancelling, so the expected
    // biases are 0.8 and 1.6.
    const float k = 0.5f * 40 * 0.01f / 0.5f;
    EXPECT_V4(VectorOf("Bias"), 2 * k, 4 * k, 0, 0);
    fx->GetInt(fx->GetParameterByName(nullptr, "LType"), &type);
    EXPECT_EQ(type, 1);
}

TEST_F(SemanticParams, PointLightingSumsTheFirstEight)
{
    zo::Effect& effect = LoadApplied("float4 Sum : vecLightPointLighting;\n");
    // The sum over no lights is black with w = 1.
    EXPECT_V4(VectorOf("Sum"), 0, 0, 0, 1);
    // Each light at the object gives its diffuse times attenuation0.
    for (int i = 0; i < 9; ++i) {
        ShadowLight& l = lights.Add(1);
        // Puts the light exactly at the object, the translation of the world matrix, so distance
        // takes nothing away.
        l.light.Position = {W.m[3][0], W.m[3][1], W.m[3][2]};
        l.light.Diffuse = {1, 0.5f, 0, 0};
        l.light.Attenuation0 = 1, l.light.Attenuation1 = 0, l.light.Attenuation2 = 10;
    }
    lights.Add(3).light.Diffuse = {100, 100, 100, 100};   // not a point light
    ApplyAll(effect);
    // Nine point lights are present but the sum stops at eight: 8 times 1 and 8 times 0.5. The
    // light's own w of 0 is not summed, and the result keeps w = 1.
    EXPECT_V4(VectorOf("Sum"), 8, 4, 0, 1);
    // Half-way out of the range: half the light.
    lights.lights.resize(1);
    // At distance 5 with a fade from 0 to 10 the factor is (10-5)/10 = 0.5, applied to a single
    // light of (1, 0.5, 0).
    lights.lights[0].light.Position.x += 5;
    ApplyAll(effect);
    EXPECT_V4(VectorOf("Sum"), 0.5f, 0.25f, 0, 1);
}

TEST_F(SemanticParams, WhichFactoryTakesAParameter)
{
    // Lies next to the effect, where the filename annotations below look for it. The offset is an
    // identity with the translation (5, 6, 7).
    folder.Write("effects/m.xml", R"x(<control><matrix offset="(1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1)"/></control>)x");
    zo::Effect& effect = LoadApplied("float4x4 Sem : WorldViewProjection < string filename = \"m.xml\"; >;\n"
                                     "float4x4 Ctl < string filename = \"m.xml\"; >;\n"
                                     "float4x4 NoCtl;\n"
                                     "float4x4 Cased : worldviewprojection;\n"
                                     "float F = 2.5; int I = 3; bool B = true; float4 C = {1, 2, 3, 4};\n"
                                     "float2 Two; float Arr[2];\n");
    // This parameter has both a known semantic and a controller file, and the semantic wins.
    EXPECT_TRUE(x::DynamicCast<zo::EffectFunctionParam>(Find(effect, "Sem")));
    auto* matrix = x::DynamicCast<zo::EffectMatrixParam>(Find(effect, "Ctl"));
    ASSERT_TRUE(matrix);
    ASSERT_TRUE(matrix->GetController()) << (program->lines.empty() ? "" : test::Narrow(program->lines.back()));
    // The middle value of the translation from the file, so the controller was not only loaded but
    // also applied.
    EXPECT_EQ(MatrixOf("Ctl").m[3][1], 6);
    // No factory takes a matrix without a file, a semantic in the wrong case, a float2 or an array
    // of floats.
    for (const char* none : {"NoCtl", "Cased", "Two", "Arr"})
        EXPECT_EQ(Find(effect, none), nullptr) << none;
    // The plain types become material parameters that start with the value declared in the effect.
    auto* f = x::DynamicCast<zo::EffectScalarParam<float>>(Find(effect, "F"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->value, 2.5f);
    EXPECT_EQ(f->GetScope(), zo::EffectParamScope::Material);
    EXPECT_EQ(x::DynamicCast<zo::EffectScalarParam<int32_t>>(Find(effect, "I"))->value, 3);
    EXPECT_TRUE(x::DynamicCast<zo::EffectScalarParam<bool>>(Find(effect, "B"))->value);
    EXPECT_EQ(x::DynamicCast<zo::EffectScalarParam<x::Color4_<float>>>(Find(effect, "C"))->value.a, 4);
    // Semantic parameters are shared, not copied.
    x::H<zo::EffectParam> clone(Find(effect, "Sem")->Clone());
    EXPECT_EQ(clone.GetPtr(), Find(effect, "Sem"));
}

TEST_F(SemanticParams, ControllerFilesStayInsideTheDataRoots)
{
    folder.Write("m.xml", R"x(<control><matrix offset="(1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1)"/></control>)x");
    zo::Effect& effect = LoadApplied("float4x4 Out < string filename = \"..\\\\..\\\\m.xml\"; >;\n");
    auto* matrix = x::DynamicCast<zo::EffectMatrixParam>(Find(effect, "Out"));
    // The parameter is still made and the effect still loads; only the controller is missing when
    // the path climbs out of the data folders. The backslashes are doubled twice, once for C++ and
    // once for the effect text.
    ASSERT_TRUE(matrix);
    EXPECT_FALSE(matrix->GetController());
}

TEST_F(SemanticParams, LightEnableConditions)
{
    zo::EffectLightEnableConditionFactory factory;
    Write("cond.fx", rendertest::Technique("T", "bool IfLight2Enable = true; bool IfLight2Enablx = false; "
                                                "bool IfLightTwoEnable = true;"),
          "");
    zo::Effect& effect = Load(u"cond.fx");
    pf::ID3DXEffect* e = effect.GetInterface();
    const pf::D3DXHANDLE technique = e->GetTechnique(0);
    // Builds a condition from the technique's annotation of the given number, counted in the order
    // written above.
    auto make = [&](uint32_t i) {
        const pf::D3DXHANDLE a = e->GetAnnotation(technique, i);
        pf::D3DXPARAMETER_DESC d{};
        e->GetParameterDesc(a, &d);
        return x::H<zo::EffectPassCondition>(factory.Create(&effect, a, d));
    };
    pf::D3DXPARAMETER_DESC named{};
    // The light number comes from the annotation's name and the wanted state from its value: both
    // ask about light 2, one for on and one for off. The second is accepted although its name ends
    // differently.
    x::H<zo::EffectPassCondition> on = make(0), off = make(1);
    ASSERT_TRUE(on && off);
    // The number must be written in digits; a word gives no condition.
    EXPECT_FALSE(make(2));
    // Only the name is filled in, since a negative number has to be refused on the name alone.
    named.Name = "IfLight-1Enable";
    EXPECT_FALSE(factory.Create(&effect, nullptr, named));
    named.Name = "IfLight1Enable";
    // The name is valid this time, so it is the null effect that is refused.
    EXPECT_FALSE(factory.Create(nullptr, nullptr, named));
    pf::IDirect3DDevice9* device = Device().GetInterface();
    // Light 2 has not been enabled yet, so the two conditions start out opposite; they must stay
    // so through each change.
    EXPECT_FALSE(on->Test());
    EXPECT_TRUE(off->Test());
    device->LightEnable(2, 1);
    EXPECT_TRUE(on->Test());
    EXPECT_FALSE(off->Test());
    device->LightEnable(2, 0);
    EXPECT_FALSE(on->Test());
    // When the device cannot answer, the conditions behave as for a disabled light, so a pass that
    // waits for the light is not drawn by mistake.
    script->failures["GetLightEnable"] = pf::D3DERR_INVALIDCALL;
    EXPECT_FALSE(on->Test());
    EXPECT_TRUE(off->Test());
}

} // namespace

namespace {

TEST_F(SemanticParams, PaletteIsCutToTheParameterAndTimesAreSet)
{
    auto& state = Device().state;
    // Each matrix carries its own number, 1 to 4, in the translation, so a shifted or swapped
    // entry can be seen.
    for (int i = 0; i < 4; ++i)
        state.palette[i].m[3][0] = float(i + 1);
    state.paletteCount = 4;
    zo::FrameTime = 0.125f;
    program->totalTime = 9.5f;
    // The used count of 4 lies between the two array sizes. Bones has room for 2 and must be cut
    // to the first two, while More has room for 6 and gets only four.
    LoadApplied("float4x4 Bones[2] : WORLDMATRIXARRAY; float4x4 More[6] : WORLDMATRIXARRAY;\n"
                "float T : Time; float FT : FrameTime;\n");
    pf::D3DXMATRIX bones[6]{};
    fx->GetMatrixArray(fx->GetParameterByName(nullptr, "Bones"), bones, 2);
    EXPECT_EQ(bones[0].m[3][0], 1);
    EXPECT_EQ(bones[1].m[3][0], 2);
    fx->GetMatrixArray(fx->GetParameterByName(nullptr, "More"), bones, 6);
    EXPECT_EQ(bones[3].m[3][0], 4);
    EXPECT_EQ(bones[4].m[3][0], 0);   // past the used matrices: left as declared
    float t = 0;
    fx->GetFloat(fx->GetParameterByName(nullptr, "T"), &t);
    // Both times are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(t, 9.5f);
    fx->GetFloat(fx->GetParameterByName(nullptr, "FT"), &t);
    EXPECT_EQ(t, 0.125f);
    // The frame time is a global, so it is set back to keep it from reaching later tests.
    zo::FrameTime = 0;
}

} // namespace
