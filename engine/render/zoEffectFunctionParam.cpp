#include "engine/render/zoEffectFunctionParam.h"

#include "base/xStr.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoLightShadowSource.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zo {

namespace {

using M = x::Matrix4x4;
using V4 = x::Vector4_<float>;
using V3 = x::Vector3_<float>;

constexpr char kSourceFile[] = "zoEffectParam";
constexpr int32_t kPointLight = 1, kSpotLight = 2, kDirectionalLight = 3;
constexpr int32_t kPointLightingLights = 8;

GfxDeviceState* State()
{
    GfxDevice* device = GetGfxDevice();
    return device ? &device->state : nullptr;
}


V3 EyeOf(const GfxDeviceState& s)
{
    const M inverse = InverseOf(s.view);
    return {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
}

V3 PointTimes(const V3& p, const M& m)
{
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    return w != 0 ? V3(x / w, y / w, z / w) : V3(x, y, z);
}

V3 DirectionTimes(const V3& d, const M& m)
{
    return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0], d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
            d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

V4 Colour(const pf::D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }
V3 Vec(const pf::D3DVECTOR& v) { return {v.x, v.y, v.z}; }

// The matrix rows: which product, inverted or not, handed over transposed or not.
enum class Source { W, V, P, WV, VP, WVP };

M SourceMatrix(const GfxDeviceState& s, Source source)
{
    switch (source) {
    case Source::W: return s.world;
    case Source::V: return s.view;
    case Source::P: return s.projection;
    case Source::WV: return s.world * s.view;
    case Source::VP: return s.view * s.projection;
    case Source::WVP: return s.world * s.view * s.projection;
    }
    return {};
}

template <Source S, bool Inverse, bool Transpose>
void MatrixRow(EffectFunctionParam& param)
{
    GfxDeviceState* s = State();
    if (!s)
        return;
    const M m = Inverse ? InverseOf(SourceMatrix(*s, S)) : SourceMatrix(*s, S);
    if (Transpose)
        param.GetEffect()->SetMatrixTranspose(param.GetHandle(), m);
    else
        param.GetEffect()->SetMatrix(param.GetHandle(), m);
}

void EyePosWorld(EffectFunctionParam& param)
{
    if (GfxDeviceState* s = State()) {
        const V3 eye = EyeOf(*s);
        param.GetEffect()->SetVector(param.GetHandle(), V4(eye.x, eye.y, eye.z, 1));
    }
}

void EyePosObject(EffectFunctionParam& param)
{
    if (GfxDeviceState* s = State()) {
        const V3 eye = PointTimes(EyeOf(*s), InverseOf(s->world));
        param.GetEffect()->SetVector(param.GetHandle(), V4(eye.x, eye.y, eye.z, 1));
    }
}

// One element per light of the type, in the array's order, up to the declared count;
// the rest (0, 0, 0, 1) so that no element keeps an earlier object's value.
template <int32_t Type, V4 (*Value)(const pf::D3DLIGHT9& light, const GfxDeviceState& s)>
void LightRow(EffectFunctionParam& param)
{
    GfxDeviceState* s = State();
    pf::ID3DXEffect* fx = param.GetEffect()->GetInterface();
    if (!s || !fx)
        return;
    const LightArray& lights = *s->currentLights;
    const int32_t count = lights.GetLightCount();
    int32_t element = 0;
    for (int32_t i = 0; i < count && element < param.elementCount; ++i) {
        const pf::D3DLIGHT9& light = lights.GetLight(i).light;
        if (light.Type != Type)
            continue;
        param.GetEffect()->SetVector(fx->GetParameterElement(param.GetHandle(), uint32_t(element)), Value(light, *s));
        ++element;
    }
    for (; element < param.elementCount; ++element)
        param.GetEffect()->SetVector(fx->GetParameterElement(param.GetHandle(), uint32_t(element)), V4(0, 0, 0, 1));
}

V4 PositionWorld(const pf::D3DLIGHT9& l, const GfxDeviceState&) { return {l.Position.x, l.Position.y, l.Position.z, 1}; }
V4 PositionObject(const pf::D3DLIGHT9& l, const GfxDeviceState& s)
{
    const V3 p = PointTimes(Vec(l.Position), InverseOf(s.world));
    return {p.x, p.y, p.z, 1};
}
V4 DirectionWorld(const pf::D3DLIGHT9& l, const GfxDeviceState&)
{
    return {l.Direction.x, l.Direction.y, l.Direction.z, 1};
}
V4 DirectionObject(const pf::D3DLIGHT9& l, const GfxDeviceState& s)
{
    V3 d = DirectionTimes(Vec(l.Direction), InverseOf(s.world));
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0)
        d = V3(d.x / length, d.y / length, d.z / length);
    return {d.x, d.y, d.z, 1};
}
V4 Atten(const pf::D3DLIGHT9& l, const GfxDeviceState&)
{
    return {l.Attenuation0, l.Attenuation1, 1 / (l.Attenuation2 - l.Attenuation1), 1};
}
V4 Ambient(const pf::D3DLIGHT9& l, const GfxDeviceState&) { return Colour(l.Ambient); }
V4 Diffuse(const pf::D3DLIGHT9& l, const GfxDeviceState&) { return Colour(l.Diffuse); }

void PointLighting(EffectFunctionParam& param)
{
    GfxDeviceState* s = State();
    if (!s)
        return;
    const V3 p(s->world.m[3][0], s->world.m[3][1], s->world.m[3][2]);
    V4 sum(0, 0, 0, 1);
    const LightArray& lights = *s->currentLights;
    int32_t taken = 0;
    for (int32_t i = 0; i < lights.GetLightCount() && taken < kPointLightingLights; ++i) {
        const pf::D3DLIGHT9& l = lights.GetLight(i).light;
        if (l.Type != kPointLight)
            continue;
        ++taken;
        const float dx = l.Position.x - p.x, dy = l.Position.y - p.y, dz = l.Position.z - p.z;
        const float squared = dx * dx + dy * dy + dz * dz;
        const float d = squared <= 1e-12f ? 0.0f : std::sqrt(squared);
        const float f = std::min(std::max(d - l.Attenuation1, 0.0f) * (1 / (l.Attenuation2 - l.Attenuation1)), 1.0f);
        const float t = (1 - f) * l.Attenuation0;
        sum.x += l.Diffuse.r * t;
        sum.y += l.Diffuse.g * t;
        sum.z += l.Diffuse.b * t;
        sum.w += l.Diffuse.a * t;
    }
    param.GetEffect()->SetVector(param.GetHandle(), sum);
}

// Light 0 of the array and its shadow side; null when the array is empty.
const LightInfo* FirstLight(const LightShadowSource*& shadow)
{
    shadow = nullptr;
    GfxDeviceState* s = State();
    if (!s || s->currentLights->GetLightCount() <= 0)
        return nullptr;
    const LightInfo& light = s->currentLights->GetLight(0);
    shadow = dynamic_cast<const LightShadowSource*>(&light);
    return &light;
}

const LightShadowSettings& SettingsOf(const LightShadowSource* shadow)
{
    static const LightShadowSettings defaults;
    return shadow ? shadow->GetShadowSettings() : defaults;
}

void ShadowMapTexture(EffectFunctionParam& param, int32_t index)
{
    const LightShadowSource* shadow = nullptr;
    FirstLight(shadow);
    param.GetEffect()->SetTexture(param.GetHandle(), shadow ? shadow->GetShadowMapTexture(index) : nullptr);
}

void ShadowMap(EffectFunctionParam& param) { ShadowMapTexture(param, param.index); }
void ShadowMapAlphablend(EffectFunctionParam& param) { ShadowMapTexture(param, 1); }

void ShadowMapMask(EffectFunctionParam& param)
{
    const LightShadowSource* shadow = nullptr;
    FirstLight(shadow);
    param.GetEffect()->SetTexture(param.GetHandle(), shadow ? shadow->GetShadowMask() : nullptr);
}

void ShadowMapMatrix(EffectFunctionParam& param)
{
    const LightShadowSource* shadow = nullptr;
    const LightInfo* light = FirstLight(shadow);
    param.GetEffect()->SetMatrix(param.GetHandle(), light ? SettingsOf(shadow).shadowMatrix : M::Identity);
}

void ShadowMapSize(EffectFunctionParam& param)
{
    const LightShadowSource* shadow = nullptr;
    V4 value(0, 0, 0, 0);
    if (FirstLight(shadow)) {
        const LightShadowSettings& st = SettingsOf(shadow);
        value = V4(float(st.shadowMapSize), st.lightSize / 1024, st.penumbraMin / 1024, st.penumbraMax / 1024);
    }
    param.GetEffect()->SetVector(param.GetHandle(), value);
}

// A map size or zoom of 0 would divide by zero: those terms stay 0.
void ShadowMapTextureTransform(EffectFunctionParam& param)
{
    const LightShadowSource* shadow = nullptr;
    V4 value(0, 0, 0, 0);
    if (FirstLight(shadow)) {
        const LightShadowSettings& st = SettingsOf(shadow);
        const float z = st.zoom;
        const float texel = st.shadowMapSize ? 0.5f / float(st.shadowMapSize) : 0.0f;
        value = V4(0.5f * z, -0.5f * z, 0.5f * z + texel, z);
    }
    param.GetEffect()->SetVector(param.GetHandle(), value);
}

void ShadowMapDepthBias(EffectFunctionParam& param)
{
    const LightShadowSource* shadow = nullptr;
    V4 value(0, 0, 0, 0);
    if (FirstLight(shadow)) {
        const LightShadowSettings& st = SettingsOf(shadow);
        const float k = st.shadowMapSize && st.zoom != 0
                            ? (512.0f / float(st.shadowMapSize)) * st.hotspot * 0.01f / st.zoom
                            : 0.0f;
        value = V4(st.depthBias * k, st.slopeScaleDepthBias * k, 0, 0);
    }
    param.GetEffect()->SetVector(param.GetHandle(), value);
}

// The rows of light 0 that set nothing while the array is empty.
template <V4 (*Value)(const pf::D3DLIGHT9& light)>
void FirstLightRow(EffectFunctionParam& param)
{
    const LightShadowSource* shadow = nullptr;
    if (const LightInfo* light = FirstLight(shadow))
        param.GetEffect()->SetVector(param.GetHandle(), Value(light->light));
}

V4 AttenCoefs(const pf::D3DLIGHT9& l)
{
    const float c = 1 / (l.Attenuation2 - l.Attenuation1);
    return {l.Attenuation0, -c, l.Attenuation2 * c, 1 / l.Attenuation2};
}
V4 AttenuatedDiffuse(const pf::D3DLIGHT9& l)
{
    const float a = l.Attenuation0;
    return {l.Diffuse.r * a, l.Diffuse.g * a, l.Diffuse.b * a, l.Diffuse.a * a};
}
V4 VectorWorld(const pf::D3DLIGHT9& l)
{
    if (l.Type == kDirectionalLight)
        return {l.Direction.x, l.Direction.y, l.Direction.z, 0};
    return {l.Position.x, l.Position.y, l.Position.z, -1};
}

void LightType(EffectFunctionParam& param)
{
    const LightShadowSource* shadow = nullptr;
    if (const LightInfo* light = FirstLight(shadow)) {
        const int32_t type = light->light.Type;
        param.GetEffect()->SetInt(param.GetHandle(), type == kPointLight ? 2 : type == kSpotLight ? 1 : 0);
    }
}

// The palette's used matrices, cut to what the parameter holds.
void WorldMatrixArray(EffectFunctionParam& param)
{
    GfxDeviceState* s = State();
    pf::ID3DXEffect* fx = param.GetEffect()->GetInterface();
    if (!s || !fx)
        return;
    const int32_t used = std::clamp(s->paletteCount, 0, GfxDeviceState::kPaletteSize);
    pf::D3DXPARAMETER_DESC description{};
    if (pf::FAILED(fx->GetParameterDesc(param.GetHandle(), &description)))
        description.Bytes = 0;
    const uint32_t bytes = std::min<uint32_t>(uint32_t(used) * sizeof(M), description.Bytes);
    if (bytes == 0)
        return;
    static_assert(sizeof(M) == 64, "the palette is copied raw");
    VerifyDX(fx->SetValue(param.GetHandle(), s->palette, bytes), kSourceFile, 1);
}

void TotalTime(EffectFunctionParam& param)
{
    Program* program = GetProgram();
    param.GetEffect()->SetFloat(param.GetHandle(), program ? program->totalTime : 0.0f);
}

void CurrentFrameTime(EffectFunctionParam& param) { param.GetEffect()->SetFloat(param.GetHandle(), FrameTime); }

void ElementCount(EffectFunctionParam& param, const pf::D3DXPARAMETER_DESC& description)
{
    param.elementCount = int32_t(std::min<uint32_t>(description.Elements, 0x7FFFFFFF));
}

void IndexAnnotation(EffectFunctionParam& param, const pf::D3DXPARAMETER_DESC&)
{
    pf::ID3DXEffect* fx = param.GetEffect()->GetInterface();
    if (pf::D3DXHANDLE annotation = fx ? fx->GetAnnotationByName(param.GetHandle(), "Index") : nullptr)
        param.index = param.GetEffect()->GetInt(annotation);
}

} // namespace

x::Matrix4x4 InverseOf(const x::Matrix4x4& matrix)
{
    const float* m = &matrix.m[0][0];
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float det = 1 / (m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12]);
    x::Matrix4x4 out;
    for (int i = 0; i < 16; ++i)
        (&out.m[0][0])[i] = inv[i] * det;
    return out;
}

EffectFunctionParam::EffectFunctionParam(Effect* effect, pf::D3DXHANDLE handle, Function function)
    : x::ImplementType<EffectFunctionParam, EffectParam>(effect, handle), function_(function)
{
}

void EffectFunctionParam::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectFunctionParam", &x::NewObject<EffectFunctionParam>);
}

EffectFunctionParamFactory::EffectFunctionParamFactory()
{
    using S = Source;
    const Setup C = &ElementCount;
    const Setup I = &IndexAnnotation;
    table_ = {
        {u"matWorld", {nullptr, &MatrixRow<S::W, false, false>, true}},
        {u"matWorldT", {nullptr, &MatrixRow<S::W, false, true>, true}},
        {u"matWorldIT", {nullptr, &MatrixRow<S::W, true, true>, true}},
        {u"matView", {nullptr, &MatrixRow<S::V, false, false>, false}},
        {u"matProj", {nullptr, &MatrixRow<S::P, false, false>, false}},
        {u"matWorldView", {nullptr, &MatrixRow<S::WV, false, false>, true}},
        {u"matWorldViewIT", {nullptr, &MatrixRow<S::WV, true, true>, true}},
        {u"matViewProj", {nullptr, &MatrixRow<S::VP, false, false>, false}},
        {u"matViewProjT", {nullptr, &MatrixRow<S::VP, false, true>, false}},
        {u"matWorldViewProj", {nullptr, &MatrixRow<S::WVP, false, false>, true}},
        {u"matWorldViewProjT", {nullptr, &MatrixRow<S::WVP, false, true>, true}},
        {u"vecEyePosWorld", {nullptr, &EyePosWorld, false}},
        {u"vecEyePosObject", {nullptr, &EyePosObject, true}},
        {u"vecLightPosWorld", {C, &LightRow<kPointLight, &PositionWorld>, false}},
        {u"vecLightPosObject", {C, &LightRow<kPointLight, &PositionObject>, true}},
        {u"vecLightDirWorld", {C, &LightRow<kDirectionalLight, &DirectionWorld>, false}},
        {u"vecLightDirObject", {C, &LightRow<kDirectionalLight, &DirectionObject>, true}},
        {u"vecLightPointAtten", {C, &LightRow<kPointLight, &Atten>, false}},
        {u"vecLightPointAmbient", {C, &LightRow<kPointLight, &Ambient>, false}},
        {u"vecLightPointDiffuse", {C, &LightRow<kPointLight, &Diffuse>, false}},
        {u"vecLightPointLighting", {nullptr, &PointLighting, true}},
        {u"vecLightDirectAtten", {C, &LightRow<kDirectionalLight, &Atten>, false}},
        {u"vecLightDirectAmbient", {C, &LightRow<kDirectionalLight, &Ambient>, false}},
        {u"vecLightDirectDiffuse", {C, &LightRow<kDirectionalLight, &Diffuse>, false}},
        {u"texLightShadowMap", {I, &ShadowMap, false}},
        {u"texLightShadowMapAlphablend", {nullptr, &ShadowMapAlphablend, false}},
        {u"texLightShadowMapMask", {nullptr, &ShadowMapMask, false}},
        {u"matLightShadowMap", {nullptr, &ShadowMapMatrix, false}},
        {u"vecLightShadowMapSize", {nullptr, &ShadowMapSize, false}},
        {u"vecLightShadowMapTextureTransform", {nullptr, &ShadowMapTextureTransform, false}},
        {u"vecLightShadowMapDepthBias", {nullptr, &ShadowMapDepthBias, false}},
        {u"vecLightAttenCoefs", {nullptr, &FirstLightRow<&AttenCoefs>, false}},
        {u"vecLightDiffuse", {nullptr, &FirstLightRow<&AttenuatedDiffuse>, false}},
        {u"vecLightVectorWorld", {nullptr, &FirstLightRow<&VectorWorld>, false}},
        {u"intLightType", {nullptr, &LightType, false}},
        {u"WORLDMATRIXARRAY", {nullptr, &WorldMatrixArray, true}},

        {u"World", {nullptr, &MatrixRow<S::W, false, false>, true}},
        {u"WorldInverse", {nullptr, &MatrixRow<S::W, true, false>, true}},
        {u"WorldInverseTranspose", {nullptr, &MatrixRow<S::W, true, true>, true}},
        {u"WorldView", {nullptr, &MatrixRow<S::WV, false, false>, true}},
        {u"WorldViewInverse", {nullptr, &MatrixRow<S::WV, true, false>, true}},
        {u"WorldViewInverseTranspose", {nullptr, &MatrixRow<S::WV, true, true>, true}},
        {u"WorldViewProjection", {nullptr, &MatrixRow<S::WVP, false, false>, true}},
        {u"WorldViewProjectionInverse", {nullptr, &MatrixRow<S::WVP, true, false>, true}},
        {u"WorldViewProjectionInverseTranspose", {nullptr, &MatrixRow<S::WVP, true, true>, true}},
        {u"View", {nullptr, &MatrixRow<S::V, false, false>, false}},
        {u"ViewInverse", {nullptr, &MatrixRow<S::V, true, false>, false}},
        {u"ViewInverseTranspose", {nullptr, &MatrixRow<S::V, true, true>, false}},
        {u"ViewProjection", {nullptr, &MatrixRow<S::VP, false, false>, false}},
        {u"ViewProjectionInverse", {nullptr, &MatrixRow<S::VP, true, false>, false}},
        {u"ViewProjectionInverseTranspose", {nullptr, &MatrixRow<S::VP, true, true>, false}},
        {u"Projection", {nullptr, &MatrixRow<S::P, false, false>, false}},
        {u"ProjectionInverse", {nullptr, &MatrixRow<S::P, true, false>, false}},
        {u"ProjectionInverseTranspose", {nullptr, &MatrixRow<S::P, true, true>, false}},
        {u"CameraPosition", {nullptr, &EyePosWorld, false}},
        {u"Time", {nullptr, &TotalTime, false}},
        {u"FrameTime", {nullptr, &CurrentFrameTime, false}},
    };
}

EffectParam* EffectFunctionParamFactory::Create(Effect* effect, pf::D3DXHANDLE handle,
                                                const pf::D3DXPARAMETER_DESC& description)
{
    auto found = table_.find(x::ToWide(description.Semantic));
    if (found == table_.end())
        return nullptr;
    std::unique_ptr<EffectFunctionParam> made(new EffectFunctionParam(effect, handle, found->second.function));
    made->SetScope(found->second.perObject ? EffectParamScope::Instance : EffectParamScope::Effect);
    if (found->second.setup)
        found->second.setup(*made, description);
    return made.release();   // still unowned, as a new object is
}

} // namespace zo
