/*
 * Fills shader parameters from the engine's state: matrices, eye position, lights, shadow settings
 * and times. The factory looks up a parameter's semantic in its table, builds an
 * EffectFunctionParam around the row's value function, sets its scope and runs the row's setup, so
 * that a count or index is in place before the first Apply. Apply then calls that function, which
 * reads the device state, derives the value and sends it through the effect or straight to its
 * D3DX interface. Matrix rows share a per-thread cache of products and inverses, while each
 * parameter remembers its own layout and element handles per interface and handle.
 */
#include "engine/render/zoEffectFunctionParam.h"

#include "base/xStr.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoLightShadowSource.h"
#include "script/console/zoEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace zo {

namespace {

using M = x::Matrix4x4;
using V4 = x::Vector4_<float>;
using V3 = x::Vector3_<float>;

constexpr char kEffectFunctionParamSource[] = "zoEffectParam";
// These are Direct3D 9's own light type values, so they compare directly with D3DLIGHT9::Type.
constexpr int32_t kPointLight = 1, kSpotLight = 2, kDirectionalLight = 3;
// The most lights that PointLighting adds up for one object.
constexpr int32_t kPointLightingLights = 8;

// Null while there is no device. The rows test for that and either send nothing or, for the shadow
// rows, fall back to a neutral value.
GfxDeviceState* State()
{
    GfxDevice* device = GetGfxDevice();
    return device ? &device->state : nullptr;
}



// The point is a row vector with w = 1, so the translation sits in row 3: (1, 2, 3) through a
// matrix that moves by (5, 0, 0) gives (6, 2, 3). The divide by w is needed for projective
// matrices; with w = 0 the undivided result is returned.
V3 PointTimes(const V3& p, const M& m)
{
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    return w != 0 ? V3(x / w, y / w, z / w) : V3(x, y, z);
}

// Leaves out row 3, since a direction has no place to move from, and does no divide. Any scale in
// the matrix stays in the result's length, so a caller that needs a unit vector normalises it
// itself.
V3 DirectionTimes(const V3& d, const M& m)
{
    return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0], d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
            d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

// The per-object rows call the interface's setters themselves: run many times a frame,
// the wrapper's own steps cost about as much as the value, and a float4x4 or float4 goes
// over as its raw cells. The result is kept as the wrapper keeps it, and while render
// calls are logged the wrapper runs instead, so that its label reaches the log.
bool LogsRenderCalls()
{
    Environment* environment = GetEnvironment();
    return environment && environment->IsLogRenderCallsRequested();
}

using Shape = EffectFunctionParam::Shape;

// Takes one of three ways: the effect's wrapper while calls are logged, a raw copy when the
// parameter is a single float4x4, and the typed setter otherwise. All must give the shader the
// same value, so a change to one belongs in the others too.
void SendMatrix(EffectFunctionParam& param, const M& m, bool transpose)
{
    Effect& effect = *param.GetEffect();
    const pf::D3DXHANDLE handle = param.GetHandle();
    if (LogsRenderCalls()) {
        transpose ? effect.SetMatrixTranspose(handle, m) : effect.SetMatrix(handle, m);
        return;
    }
    pf::ID3DXEffect* fx = effect.GetInterface();
    // Without an interface the failure is recorded as the call's result, not thrown, so the
    // remaining parameters can still be applied.
    if (!fx) {
        SetLastDXResult(pf::D3DERR_INVALIDCALL);
        return;
    }
    pf::D3DXMATRIX d;
    static_assert(sizeof d.m == sizeof m.m && sizeof d.m == 64, "sixteen floats, row by row");
    if (transpose) {
        // Cell (r, c) takes (c, r): a translation held in m[3][0] to m[3][2] ends up in the last
        // column, d.m[0][3] to d.m[2][3].
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                d.m[r][c] = m.m[c][r];
    } else {
        std::memcpy(d.m, m.m, sizeof d.m);
    }
    // The raw copy writes a fixed 64 bytes and suits only a lone float4x4. Other shapes, such as a
    // float4x3, go through SetMatrix, which fits the value to the declared rows and columns.
    if (param.GetLayout(fx).shape == Shape::Matrix)
        SetLastDXResult(fx->SetValue(handle, d.m, sizeof d.m));
    else
        SetLastDXResult(fx->SetMatrix(handle, &d));
}

// Pass raw as true only for a handle known to be one float4, because SetValue then copies 16 bytes
// as they are. LightRow calls this overload with element handles, whose shape it has already
// looked up.
void SendVector(Effect& effect, pf::D3DXHANDLE handle, const V4& v, bool raw)
{
    if (LogsRenderCalls()) {
        effect.SetVector(handle, v);
        return;
    }
    pf::ID3DXEffect* fx = effect.GetInterface();
    if (!fx) {
        SetLastDXResult(pf::D3DERR_INVALIDCALL);
        return;
    }
    const pf::D3DXVECTOR4 d{v.x, v.y, v.z, v.w};
    static_assert(sizeof d == 16, "four floats");
    SetLastDXResult(raw ? fx->SetValue(handle, &d, sizeof d) : fx->SetVector(handle, &d));
}

void SendVector(EffectFunctionParam& param, const V4& v)
{
    Effect& effect = *param.GetEffect();
    pf::ID3DXEffect* fx = effect.GetInterface();
    // The null test comes first so that the layout is not read without an interface; raw is then
    // false, and the other overload records the failed call or goes to the wrapper.
    SendVector(effect, param.GetHandle(), v, fx && param.GetLayout(fx).shape == Shape::Vector);
}

V4 Colour(const pf::D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }
V3 Vec(const pf::D3DVECTOR& v) { return {v.x, v.y, v.z}; }

// The matrix rows: which product, inverted or not, handed over transposed or not.
enum class Source { W, V, P, WV, VP, WVP };

// Two bits per source: its value and its inverse.
constexpr uint32_t Bits(Source source) { return 3u << (2 * uint32_t(source)); }

// The products and inverses that one object's parameters ask for many times over, kept
// while the device's matrices stay the same to the byte: each is computed once per object
// and comes out exactly as computed afresh.
class DerivedMatrices {
public:
    // Checks only the inputs that the source is built from, so a request for the view matrix costs
    // one comparison. A changed projection goes unnoticed until a source that uses it is
    // requested, which does no harm as each such request checks it first. The reference points
    // into the cache, and its contents may change on a later call once the device's matrices have
    // changed.
    const M& Get(const GfxDeviceState& s, Source source, bool inverse)
    {
        // For WV, number 3 in the enum, the mask is 3 << 6 = 0xC0.
        const uint32_t bits = Bits(source);
        if (bits & kUsesWorld)
            Follow(0, s.world, kUsesWorld);
        if (bits & kUsesView)
            Follow(1, s.view, kUsesView);
        if (bits & kUsesProjection)
            Follow(2, s.projection, kUsesProjection);
        return Value(source, inverse);
    }

private:
    // The bits to forget when an input changes; the world mask comes to 0xCC3. A new source must
    // join the mask of each matrix it is built from, or its old value would outlive a change.
    static constexpr uint32_t kUsesWorld = Bits(Source::W) | Bits(Source::WV) | Bits(Source::WVP);
    static constexpr uint32_t kUsesView = Bits(Source::V) | Bits(Source::WV) | Bits(Source::VP) | Bits(Source::WVP);
    static constexpr uint32_t kUsesProjection = Bits(Source::P) | Bits(Source::VP) | Bits(Source::WVP);

    void Follow(int input, const M& now, uint32_t dependants)
    {
        // Compares the 64 bytes as eight 64-bit words, gathering the differences without an early
        // exit. Bits are compared, not floats: 0 and -0 count as a change, and a NaN with the same
        // bits does not.
        uint64_t a[8], b[8], differ = 0;
        std::memcpy(a, &inputs_[input], sizeof a);
        std::memcpy(b, &now, sizeof b);
        for (int i = 0; i < 8; ++i)
            differ |= a[i] ^ b[i];
        if (differ == 0)
            return;
        inputs_[input] = now;
        // Drops the plain and inverse values of the dependants together; they are computed again
        // when next requested.
        known_ &= ~dependants;
    }
    // Computes on demand, one step from another cached value: an inverse starts from its own plain
    // matrix, and WVP from WV. An object that asks for WorldView and WorldViewProjection thus
    // multiplies world by view once. Call it after Follow has run for the inputs concerned, as Get
    // does.
    const M& Value(Source source, bool inverse)
    {
        // The plain value has the even bit and the inverse the odd one: WVP, number 5, uses bits
        // 10 and 11.
        const uint32_t bit = 1u << (2 * uint32_t(source) + (inverse ? 1 : 0));
        // The reference survives the recursive calls below, because values_ is a fixed array and
        // they write to other cells of it.
        M& value = values_[int(source)][inverse ? 1 : 0];
        if (known_ & bit)
            return value;
        if (inverse) {
            value = InverseOf(Value(source, false));
        } else {
            switch (source) {
            case Source::W: value = inputs_[0]; break;
            case Source::V: value = inputs_[1]; break;
            case Source::P: value = inputs_[2]; break;
            // Row vectors are multiplied from the left, so the transform that applies first stands
            // first: world, then view, then projection.
            case Source::WV: value = inputs_[0] * inputs_[1]; break;
            case Source::VP: value = inputs_[1] * inputs_[2]; break;
            case Source::WVP: value = Value(Source::WV, false) * inputs_[2]; break;
            }
        }
        known_ |= bit;
        return value;
    }

    // World, view and projection as last seen, in the order of the numbers given to Follow.
    M inputs_[3];
    // Indexed by source, then 0 for the plain matrix and 1 for its inverse. A cell means something
    // only while its bit in known_ is set.
    M values_[6][2];
    // Starts at 0, so the first request computes its value even if the device's matrix happens to
    // match what inputs_ began with.
    uint32_t known_ = 0;
};

// Each thread has its own cache, so no lock is needed. Use the reference at once, or copy from it,
// before the device's matrices change and something else is derived.
const M& Derived(const GfxDeviceState& s, Source source, bool inverse)
{
    thread_local DerivedMatrices cache;
    return cache.Get(s, source, inverse);
}

// The view matrix carries the eye to the origin, so the translation row of its inverse is the
// eye's place in the world. A view that only moves by (0, 0, 10) gives the eye (0, 0, -10).
V3 EyeOf(const GfxDeviceState& s)
{
    const M& inverse = Derived(s, Source::V, true);
    return {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
}

template <Source S, bool Inverse, bool Transpose>
void MatrixRow(EffectFunctionParam& param)
{
    GfxDeviceState* s = State();
    if (!s)
        return;
    // The choices are template arguments because the table holds plain function pointers with no
    // room for data. The transpose is done while sending, so the cache needs no transposed copies.
    const M& m = Derived(*s, S, Inverse);
    SendMatrix(param, m, Transpose);
}

void EyePosWorld(EffectFunctionParam& param)
{
    if (GfxDeviceState* s = State()) {
        const V3 eye = EyeOf(*s);
        SendVector(param, V4(eye.x, eye.y, eye.z, 1));
    }
}

void EyePosObject(EffectFunctionParam& param)
{
    if (GfxDeviceState* s = State()) {
        // Carries the eye into the object's own space: with the world matrix moving by (10, 0, 0),
        // an eye at (12, 0, 0) becomes (2, 0, 0).
        const V3 eye = PointTimes(EyeOf(*s), Derived(*s, Source::W, true));
        SendVector(param, V4(eye.x, eye.y, eye.z, 1));
    }
}

// One element per light of the type, in the array's order, up to the declared count;
// the rest (0, 0, 0, 1) so that no element keeps an earlier object's value. The object-
// space rows take the inverse world matrix, the others pass over it. A short float4
// array whose elements all exist goes over in one call.
template <int32_t Type, V4 (*Value)(const pf::D3DLIGHT9& light, const M& inverseWorld), bool ObjectSpace>
void LightRow(EffectFunctionParam& param)
{
    GfxDeviceState* s = State();
    Effect& effect = *param.GetEffect();
    pf::ID3DXEffect* fx = effect.GetInterface();
    if (!s || !fx)
        return;
    const std::vector<pf::D3DXHANDLE>& elements = param.GetElements(fx);
    const EffectFunctionParam::Layout& layout = param.GetLayout(fx);
    const bool raw = layout.elementShape == Shape::Vector;
    // The handle list may be shorter than the declared count; an index beyond it gives a null
    // handle instead of reading past the end.
    auto element = [&](int32_t e) { return size_t(e) < elements.size() ? elements[size_t(e)] : nullptr; };
    const LightArray& lights = *s->currentLights;
    // Nearest first: the array's list of the type is sorted by distance from the eye.
    const int32_t count = lights.GetCountOfType(Type);
    // Object-space rows leave this null and fetch the inverse at the first light, so an object
    // with no light of the type does not pay for an inversion. The world-space functions ignore
    // the matrix they are given.
    const M* inverseWorld = ObjectSpace ? nullptr : &M::Identity;
    constexpr int32_t kWhole = 16;
    const int32_t n = param.elementCount;
    // The single call writes n * 16 bytes over the whole parameter, so each element must be a
    // float4, all handles must have been found and the total size must agree: n = 4 needs exactly
    // 64 bytes. The limit of 16 is the size of the stack array below. While calls are logged, the
    // slower path runs so that each element passes through the wrapper.
    if (raw && n > 0 && n <= kWhole && elements.size() == size_t(n) && layout.bytes == uint32_t(n) * 16 &&
        !LogsRenderCalls()) {
        pf::D3DXVECTOR4 values[kWhole];
        int32_t e = 0;
        for (int32_t i = 0; i < count && e < n; ++i) {
            const pf::D3DLIGHT9& light = lights.GetLightOfType(Type, i).light;
            if (!inverseWorld)
                inverseWorld = &Derived(*s, Source::W, true);
            const V4 v = Value(light, *inverseWorld);
            values[e++] = {v.x, v.y, v.z, v.w};
        }
        // With n = 8 and three lights, elements 0 to 2 hold the lights and 3 to 7 this filler.
        for (; e < n; ++e)
            values[e] = {0, 0, 0, 1};
        SetLastDXResult(fx->SetValue(param.GetHandle(), values, uint32_t(n) * 16));
        return;
    }
    // The same values in the same order, one element at a time. Keep both paths in step, since the
    // parameter's layout decides which one runs.
    int32_t e = 0;
    for (int32_t i = 0; i < count && e < n; ++i) {
        const pf::D3DLIGHT9& light = lights.GetLightOfType(Type, i).light;
        if (!inverseWorld)
            inverseWorld = &Derived(*s, Source::W, true);
        SendVector(effect, element(e), Value(light, *inverseWorld), raw);
        ++e;
    }
    for (; e < n; ++e)
        SendVector(effect, element(e), V4(0, 0, 0, 1), raw);
}

V4 PositionWorld(const pf::D3DLIGHT9& l, const M&) { return {l.Position.x, l.Position.y, l.Position.z, 1}; }
V4 PositionObject(const pf::D3DLIGHT9& l, const M& inverseWorld)
{
    const V3 p = PointTimes(Vec(l.Position), inverseWorld);
    return {p.x, p.y, p.z, 1};
}
// The direction goes out as stored, not normalised, unlike in DirectionObject.
V4 DirectionWorld(const pf::D3DLIGHT9& l, const M&)
{
    return {l.Direction.x, l.Direction.y, l.Direction.z, 1};
}
V4 DirectionObject(const pf::D3DLIGHT9& l, const M& inverseWorld)
{
    V3 d = DirectionTimes(Vec(l.Direction), inverseWorld);
    // The inverse world matrix changes the length when the object is scaled, so the direction is
    // made a unit vector again. A zero direction stays zero, which avoids a division by zero.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0)
        d = V3(d.x / length, d.y / length, d.z / length);
    return {d.x, d.y, d.z, 1};
}
// Attenuation1 and Attenuation2 serve as the distances where the fall-off starts and ends, as in
// PointLighting, and the third component is one over the width between them: 10 and 30 give 0.05.
V4 Atten(const pf::D3DLIGHT9& l, const M&)
{
    return {l.Attenuation0, l.Attenuation1, 1 / (l.Attenuation2 - l.Attenuation1), 1};
}
V4 Ambient(const pf::D3DLIGHT9& l, const M&) { return Colour(l.Ambient); }
V4 Diffuse(const pf::D3DLIGHT9& l, const M&) { return Colour(l.Diffuse); }

// Adds up the point lights' diffuse colours on the CPU, as they reach the object's origin, into a
// single vector for the whole object.
void PointLighting(EffectFunctionParam& param)
{
    GfxDeviceState* s = State();
    if (!s)
        return;
    // The world matrix's translation row, which is the object's origin in the world. The light
    // positions are in world space too, so the two can be subtracted directly.
    const V3 p(s->world.m[3][0], s->world.m[3][1], s->world.m[3][2]);
    // The fourth component starts at 1 and the lights' alpha is added on top, so without lights
    // the result is (0, 0, 0, 1).
    V4 sum(0, 0, 0, 1);
    const LightArray& lights = *s->currentLights;
    int32_t taken = 0;
    // Takes the first lights in the list's own order; lights beyond the limit add nothing, however
    // close they are to the object.
    for (int32_t i = 0; i < lights.GetCountOfType(kPointLight) && taken < kPointLightingLights; ++i) {
        const pf::D3DLIGHT9& l = lights.GetLightOfType(kPointLight, i).light;
        ++taken;
        const float dx = l.Position.x - p.x, dy = l.Position.y - p.y, dz = l.Position.z - p.z;
        const float squared = dx * dx + dy * dy + dz * dz;
        const float d = squared <= x::kVanishing ? 0.0f : std::sqrt(squared);
        // f rises from 0 at Attenuation1 to 1 at Attenuation2 and is held in that range. With 10
        // and 30, a light 15 away has f = 5 * 0.05 = 0.25; an Attenuation0 of 2 then gives a
        // weight t of 0.75 * 2 = 1.5.
        const float f = std::min(std::max(d - l.Attenuation1, 0.0f) * (1 / (l.Attenuation2 - l.Attenuation1)), 1.0f);
        const float t = (1 - f) * l.Attenuation0;
        sum.x += l.Diffuse.r * t;
        sum.y += l.Diffuse.g * t;
        sum.z += l.Diffuse.b * t;
        sum.w += l.Diffuse.a * t;
    }
    SendVector(param, sum);
}

// Light 0 of the array and its shadow side; null when the array is empty.
const LightInfo* FirstLight(const LightShadowSource*& shadow)
{
    // Cleared before any early return, because the texture rows ignore the returned light and test
    // only this pointer.
    shadow = nullptr;
    GfxDeviceState* s = State();
    if (!s || s->currentLights->GetLightCount() <= 0)
        return nullptr;
    const LightInfo& light = s->currentLights->GetLight(0);
    // A light without a shadow side leaves shadow null while the light itself is still returned,
    // so callers must treat the two separately.
    shadow = dynamic_cast<const LightShadowSource*>(&light);
    return &light;
}

// Gives the rows usable settings for a light that has no shadow side. The defaults are one shared
// object that lasts for the rest of the program.
const LightShadowSettings& SettingsOf(const LightShadowSource* shadow)
{
    static const LightShadowSettings defaults;
    return shadow ? shadow->GetShadowSettings() : defaults;
}

// Sends a null texture when there is no light or no shadow side, so that an earlier light's map
// does not stay bound to the parameter.
void ShadowMapTexture(EffectFunctionParam& param, int32_t index)
{
    const LightShadowSource* shadow = nullptr;
    FirstLight(shadow);
    param.GetEffect()->SetTexture(param.GetHandle(), shadow ? shadow->GetShadowMapTexture(index) : nullptr);
}

// The index was read from the annotation when the parameter was created and is 0 if there was
// none.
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
    // Three cases: identity for an empty light array, the default settings' matrix for a light
    // without a shadow side, and the light's own matrix otherwise.
    param.GetEffect()->SetMatrix(param.GetHandle(), light ? SettingsOf(shadow).shadowMatrix : M::Identity);
}

void ShadowMapSize(EffectFunctionParam& param)
{
    const LightShadowSource* shadow = nullptr;
    V4 value(0, 0, 0, 0);
    if (FirstLight(shadow)) {
        const LightShadowSettings& st = SettingsOf(shadow);
        // The map size goes over in texels, the other three as fractions of a fixed 1024, whatever
        // the map's real size: a lightSize of 8 becomes 0.0078125.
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
        // Half a texel of the map, added to the offset only: a map of 1024 and a zoom of 1 give
        // (0.5, -0.5, 0.50048828125, 1). A scale and offset of this kind take -1..1 to 0..1, with
        // y turned over.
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
        // Scales both biases to the map: they shrink as the map gets finer or the zoom larger and
        // grow with the hotspot. A map of 1024, a hotspot of 50 and a zoom of 1 give k = 0.5 * 50
        // * 0.01 = 0.25.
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

// The second and third components turn the fall-off into one multiply and add, d * y + z. With
// distances 10 and 30 they are -0.05 and 1.5, so at d = 15 the result is 0.75, the same 1 - f that
// PointLighting computes; it is 1 at the start and 0 at the end.
V4 AttenCoefs(const pf::D3DLIGHT9& l)
{
    const float c = 1 / (l.Attenuation2 - l.Attenuation1);
    return {l.Attenuation0, -c, l.Attenuation2 * c, 1 / l.Attenuation2};
}
// Attenuation0 acts as the light's strength here, as it does in PointLighting, and it scales alpha
// along with the colour.
V4 AttenuatedDiffuse(const pf::D3DLIGHT9& l)
{
    const float a = l.Attenuation0;
    return {l.Diffuse.r * a, l.Diffuse.g * a, l.Diffuse.b * a, l.Diffuse.a * a};
}
// The fourth component tells the two meanings apart: 0 marks a direction, -1 a position. Spot
// lights are sent as positions.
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
        // The shader's numbering differs from Direct3D's: point becomes 2, spot 1, and directional
        // or any other type 0. An empty light array leaves the parameter as it was.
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
    // Keeps a negative count, or one above the palette's size, from making the copy read outside
    // the array.
    const int32_t used = std::clamp(s->paletteCount, 0, GfxDeviceState::kPaletteSize);
    // Twenty matrices are 1280 bytes; a parameter declared with sixteen float4x4 takes 1024, so
    // the last four are left out. If the layout could not be read, its size is 0 and nothing is
    // sent.
    const uint32_t bytes = std::min<uint32_t>(uint32_t(used) * sizeof(M), param.GetLayout(fx).bytes);
    if (bytes == 0)
        return;
    static_assert(sizeof(M) == 64, "the palette is copied raw");
    VerifyDX(fx->SetValue(param.GetHandle(), s->palette, bytes), kEffectFunctionParamSource, 1);
}

void TotalTime(EffectFunctionParam& param)
{
    Program* program = GetProgram();
    param.GetEffect()->SetFloat(param.GetHandle(), program ? program->totalTime : 0.0f);
}

void CurrentFrameTime(EffectFunctionParam& param) { param.GetEffect()->SetFloat(param.GetHandle(), FrameTime); }

// Runs once, from Create. A parameter that is not an array has 0 elements, so LightRow has nothing
// to fill; the cap keeps the unsigned count within int32_t.
void ElementCount(EffectFunctionParam& param, const pf::D3DXPARAMETER_DESC& description)
{
    param.elementCount = int32_t(std::min<uint32_t>(description.Elements, 0x7FFFFFFF));
}

// Reads the annotation through the effect's interface; without the interface or the annotation,
// index keeps its default of 0.
void IndexAnnotation(EffectFunctionParam& param, const pf::D3DXPARAMETER_DESC&)
{
    pf::ID3DXEffect* fx = param.GetEffect()->GetInterface();
    if (pf::D3DXHANDLE annotation = fx ? fx->GetAnnotationByName(param.GetHandle(), "Index") : nullptr)
        param.index = param.GetEffect()->GetInt(annotation);
}

} // namespace

// Divides the adjugate, the transposed matrix of cofactors, by the determinant. It assumes nothing
// about the last column, which is why it serves projections as well as affine matrices.
x::Matrix4x4 InverseOf(const x::Matrix4x4& matrix)
{
    const float* m = &matrix.m[0][0];
    // Filled completely before anything is scaled, because the determinant below is built from
    // four of these cells.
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
    // Holds one over the determinant, which is expanded along the first row and reuses the
    // cofactors above. For a diagonal of 2, 4, 5, 1, inv[0] is 20 and the determinant 40, so
    // out.m[0][0] is 20 * 0.025 = 0.5.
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

// Returns the remembered list while interface, handle and count all match. The remembered count
// starts at -1, so the first call builds the list. The list can be shorter than elementCount, so
// callers must check its size; fx must not be null when there are elements to find.
const std::vector<pf::D3DXHANDLE>& EffectFunctionParam::GetElements(pf::ID3DXEffect* fx)
{
    if (fx == elementsOf_ && GetHandle() == elementsFor_ && elementCount == elementsCounted_)
        return elements_;
    elements_.clear();
    for (int32_t e = 0; e < elementCount; ++e) {
        const pf::D3DXHANDLE element = fx->GetParameterElement(GetHandle(), uint32_t(e));
        if (!element)
            break;   // the elements run without a gap
        elements_.push_back(element);
    }
    elementsOf_ = fx;
    elementsFor_ = GetHandle();
    elementsCounted_ = elementCount;
    return elements_;
}

const EffectFunctionParam::Layout& EffectFunctionParam::ReadLayout(pf::ID3DXEffect* fx)
{
    // Reset first, so a failed read leaves the shapes as Other and the size as 0, which steers
    // callers to the typed setters.
    layout_ = Layout{};
    pf::D3DXPARAMETER_DESC d{};
    if (fx && GetHandle() && pf::SUCCEEDED(fx->GetParameterDesc(GetHandle(), &d))) {
        layout_.bytes = d.Bytes;
        // Row-major and column-major matrices both count, because SetValue takes either one's
        // cells row by row.
        if (d.Type == pf::D3DXPT_FLOAT && d.Rows == 4 && d.Columns == 4 &&
            (d.Class == pf::D3DXPC_MATRIX_ROWS || d.Class == pf::D3DXPC_MATRIX_COLUMNS))
            layout_.elementShape = Shape::Matrix;
        else if (d.Type == pf::D3DXPT_FLOAT && d.Rows == 1 && d.Columns == 4 && d.Class == pf::D3DXPC_VECTOR)
            layout_.elementShape = Shape::Vector;
        // An array keeps Other as its own shape, so a single matrix or vector is not sent raw to
        // it; LightRow looks at elementShape instead.
        if (d.Elements == 0)
            layout_.shape = layout_.elementShape;
    }
    // Remembered after a failure too, so a handle that cannot be described is not asked about
    // again on each apply.
    layoutOf_ = fx;
    layoutFor_ = GetHandle();
    return layout_;
}

void EffectFunctionParam::DescribeClass(x::StdClass& cls)
{
    // Objects made this way come from the default constructor and have no function, so their Apply
    // does nothing.
    cls.Register(u"EffectFunctionParam", &x::NewObject<EffectFunctionParam>);
}

// Each row gives an optional setup, the value function and the per-object flag. The flag is true
// for the rows that read the world matrix or the matrix palette, and a new row that does so needs
// it as well. The two groups of semantics are two naming styles over the same functions:
// matWorldIT and WorldInverseTranspose send the same matrix.
EffectFunctionParamFactory::EffectFunctionParamFactory()
{
    using S = Source;
    // Goes with the LightRow entries, which fill as many elements as the shader declares.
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
        {u"vecLightPosWorld", {C, &LightRow<kPointLight, &PositionWorld, false>, false}},
        {u"vecLightPosObject", {C, &LightRow<kPointLight, &PositionObject, true>, true}},
        {u"vecLightDirWorld", {C, &LightRow<kDirectionalLight, &DirectionWorld, false>, false}},
        {u"vecLightDirObject", {C, &LightRow<kDirectionalLight, &DirectionObject, true>, true}},
        {u"vecLightPointAtten", {C, &LightRow<kPointLight, &Atten, false>, false}},
        {u"vecLightPointAmbient", {C, &LightRow<kPointLight, &Ambient, false>, false}},
        {u"vecLightPointDiffuse", {C, &LightRow<kPointLight, &Diffuse, false>, false}},
        {u"vecLightPointLighting", {nullptr, &PointLighting, true}},
        {u"vecLightDirectAtten", {C, &LightRow<kDirectionalLight, &Atten, false>, false}},
        {u"vecLightDirectAmbient", {C, &LightRow<kDirectionalLight, &Ambient, false>, false}},
        {u"vecLightDirectDiffuse", {C, &LightRow<kDirectionalLight, &Diffuse, false>, false}},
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
    // An unknown semantic is not an error here: null tells the caller that this factory makes no
    // parameter for it. The match is exact, including case.
    if (found == table_.end())
        return nullptr;
    // Owned until the end, so the object is freed if its setup throws.
    std::unique_ptr<EffectFunctionParam> made(new EffectFunctionParam(effect, handle, found->second.function));
    made->SetScope(found->second.perObject ? EffectParamScope::Instance : EffectParamScope::Effect);
    // Runs after construction because a setup may need the parameter's effect and handle, as
    // IndexAnnotation does.
    if (found->second.setup)
        found->second.setup(*made, description);
    return made.release();   // still unowned, as a new object is
}

} // namespace zo
