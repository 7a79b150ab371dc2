/*
 * Holds one Direct3D light record and lets the class description reach its members as typed
 * properties. The accessors are templates over a pointer to member, so one getter and setter pair
 * for each value type serves any colour, vector or float of the record, chosen at compile time.
 * They are private, yet DescribeClass, being a member, can name them.
 */
#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xVector.h"
#include "platform/gfx/pfGfxTypes.h"

namespace zo {

// A Direct3D light as a reflected object ("LightInfo"): the base of the scene's lights,
// each property one member of the light record.
class LightInfo : public x::ImplementType<LightInfo> {
public:
    static void DescribeClass(x::StdClass& cls);

    // The braces value-initialise the record, so no member is indeterminate before a property is
    // set.
    pf::D3DLIGHT9 light{};

private:
    int32_t GetType() const { return light.Type; }
    void SetType(int32_t type) { light.Type = type; }
    template <pf::D3DCOLORVALUE pf::D3DLIGHT9::*M>
    x::Color4_<float> GetColour() const
    {
        const pf::D3DCOLORVALUE& c = light.*M;
        return {c.r, c.g, c.b, c.a};
    }
    template <pf::D3DCOLORVALUE pf::D3DLIGHT9::*M>
    void SetColour(x::Color4_<float> c)
    {
        light.*M = {c.r, c.g, c.b, c.a};
    }
    template <pf::D3DVECTOR pf::D3DLIGHT9::*M>
    x::Vector3_<float> GetVector() const
    {
        const pf::D3DVECTOR& v = light.*M;
        return {v.x, v.y, v.z};
    }
    template <pf::D3DVECTOR pf::D3DLIGHT9::*M>
    void SetVector(x::Vector3_<float> v)
    {
        light.*M = {v.x, v.y, v.z};
    }
    template <float pf::D3DLIGHT9::*M>
    float GetFloat() const
    {
        return light.*M;
    }
    template <float pf::D3DLIGHT9::*M>
    void SetFloat(float value)
    {
        light.*M = value;
    }
};

} // namespace zo
