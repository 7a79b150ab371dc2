/*
 * Keeps a light's shadow settings within limits and serves the shadow maps, depth buffer and mask
 * that go with them. The setters write into settings_, which effects read as one block through
 * GetShadowSettings. A changed map size drops the targets, so none of the old size lives on, and
 * setting the scene drops the cached pipeline. DescribeClass binds the same getters and setters to
 * property names, so a value set by name passes the same limits as one set from code.
 */
#include "engine/scene/zoLightInfoExt.h"

#include "base/xClone.h"
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xPath.h"
#include "engine/scene/zoScene.h"

#include <algorithm>

namespace zo {

namespace {

constexpr uint32_t kMinMapSize = 32, kMaxPointMapSize = 512, kMaxMapSize = 2048;

float Within(float value, float low, float high) { return std::min(std::max(value, low), high); }

// Doubles from 1 until the value is reached: 300 gives 512, 512 stays 512 and 0 gives 1. The bound
// at bit 31 ends the loop for values above it, where one more shift would turn power into 0 and
// the loop would never finish.
uint32_t PowerOfTwoNotBelow(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power < (1u << 31))
        power <<= 1;
    return power;
}

} // namespace

LightInfoExt::LightInfoExt()
{
    settings_.shadowMapSize = 512;
    settings_.hotspot = 43.0f;
    settings_.lightSize = 10.0f;
    settings_.penumbraMin = 1.0f;
    settings_.penumbraMax = 4.0f;
    settings_.depthBias = 0.0f;
    settings_.slopeScaleDepthBias = 0.5f;
    settings_.zoom = 1.0f;
}

LightInfoExt::LightInfoExt(const LightInfoExt& other)
    : x::ImplementType<LightInfoExt, LightInfo>(other), LightShadowSource(other),
      depthBuffer_(other.depthBuffer_), enableShadows_(other.enableShadows_), settings_(other.settings_),
      mask_(other.mask_)
{
    // The copy holds its own handles to the same targets: when it later changes size it drops only
    // these, and the source keeps its maps.
    for (int32_t i = 0; i < kShadowMaps; ++i)
        shadowMaps_[i] = other.shadowMaps_[i];
}

LightInfoExt::~LightInfoExt() = default;

x::ManipulatedObject* LightInfoExt::Clone() const { return x::CloneObject(this); }

void LightInfoExt::DescribeClass(x::StdClass& cls)
{
    using L = LightInfoExt;
    cls.Register(u"LightInfoExt", &x::NewObject<LightInfoExt>);
    cls.AddProtectedProperty(u"enableShadows", &L::GetEnableShadows, &L::SetEnableShadows);
    cls.AddProtectedProperty(u"shadowMapSize", &L::GetShadowMapSize, &L::SetShadowMapSize);
    cls.AddProtectedProperty(u"hotspot", &L::GetHotspot, &L::SetHotspot);
    cls.AddProtectedProperty(u"shadowMapMask", &L::GetShadowMapMaskName, &L::SetShadowMapMask);
    cls.AddProtectedProperty(u"lightSize", &L::GetLightSize, &L::SetLightSize);
    cls.AddProtectedProperty(u"penumbraMin", &L::GetPenumbraMin, &L::SetPenumbraMin);
    cls.AddProtectedProperty(u"penumbraMax", &L::GetPenumbraMax, &L::SetPenumbraMax);
    cls.AddProtectedProperty(u"depthBias", &L::GetDepthBias, &L::SetDepthBias);
    cls.AddProtectedProperty(u"slopeScaleDepthBias", &L::GetSlopeScaleDepthBias, &L::SetSlopeScaleDepthBias);
}

void LightInfoExt::SetShadowMapSize(uint32_t size)
{
    // The limit follows the light's type at the moment of the call, so the type has to be set
    // before the size. Asking for 1500 gives 2048 on a spot light and 512 on a point light.
    const uint32_t limit = light.Type == kPointLight ? kMaxPointMapSize : kMaxMapSize;
    const uint32_t next = std::min(std::max(PowerOfTwoNotBelow(size), kMinMapSize), limit);
    // Compared after rounding, so 500 on a light at 512 keeps its maps.
    if (next == settings_.shadowMapSize)
        return;
    settings_.shadowMapSize = next;
    ReleaseShadowMaps();
}

void LightInfoExt::ReleaseShadowMaps()
{
    for (x::H<RenderTarget>& map : shadowMaps_)
        map = nullptr;
    depthBuffer_ = nullptr;
}

void LightInfoExt::SetPenumbraMin(float value) { settings_.penumbraMin = Within(value, 0, 100); }
void LightInfoExt::SetPenumbraMax(float value) { settings_.penumbraMax = Within(value, 0, 100); }
void LightInfoExt::SetDepthBias(float value) { settings_.depthBias = std::max(value, 0.0f); }
void LightInfoExt::SetSlopeScaleDepthBias(float value) { settings_.slopeScaleDepthBias = std::max(value, 0.0f); }

void LightInfoExt::SetShadowMapMask(const std::u16string& name)
{
    // Cleared first, so an empty name, a refused name and a failed load all end without a mask
    // instead of with the previous one.
    mask_ = nullptr;
    if (name.empty())
        return;
    // The name comes from a data file: it may only reach textures of the data roots.
    if (!x::file::CheckDataName(name))
        return;
    try {
        LoadTexture(mask_, name, false, false);
    } catch (const x::Exception& e) {
        // LoadTexture works on mask_ itself, so whatever it left there before throwing is dropped.
        // The error is logged and goes no further.
        mask_ = nullptr;
        x::LogOutput(u"^1LightInfoExt: shadowMapMask - " + e.GetText() + u"\n");
    }
}

std::u16string LightInfoExt::GetShadowMapMaskName() const { return mask_ ? mask_->GetName() : std::u16string(); }

RenderTarget* LightInfoExt::GetShadowMap(int32_t index) const
{
    return index >= 0 && index < kShadowMaps ? shadowMaps_[index].GetPtr() : nullptr;
}

pf::IDirect3DBaseTexture9* LightInfoExt::GetShadowMapTexture(int32_t index) const
{
    RenderTarget* map = GetShadowMap(index);
    return map ? map->GetTexture() : nullptr;
}

pf::IDirect3DBaseTexture9* LightInfoExt::GetShadowMask() const { return mask_ ? mask_->GetInterface() : nullptr; }

void LightInfoExt::SetScene(Scene* scene)
{
    if (scene_.Get() != scene)
        scene_ = scene;
    shadowPipeline_ = nullptr;
}

} // namespace zo
