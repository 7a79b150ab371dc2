/*
 * Registers the light class and its properties, tying each property name to a getter and a setter
 * for one value of the light. Colours, vectors and floats share one accessor template per kind,
 * chosen by a pointer to the Direct3D light's field, while the type has accessors of its own.
 */
#include "engine/devices/zoLightInfo.h"

namespace zo {

void LightInfo::DescribeClass(x::StdClass& cls)
{
    using L = pf::D3DLIGHT9;
    // The factory given here lets the class system create a light from the class name.
    cls.Register(u"LightInfo", &x::NewObject<LightInfo>);
    cls.AddProtectedProperty(u"type", &LightInfo::GetType, &LightInfo::SetType);
    cls.AddProtectedProperty(u"diffuse", &LightInfo::GetColour<&L::Diffuse>, &LightInfo::SetColour<&L::Diffuse>);
    cls.AddProtectedProperty(u"specular", &LightInfo::GetColour<&L::Specular>, &LightInfo::SetColour<&L::Specular>);
    cls.AddProtectedProperty(u"ambient", &LightInfo::GetColour<&L::Ambient>, &LightInfo::SetColour<&L::Ambient>);
    cls.AddProtectedProperty(u"position", &LightInfo::GetVector<&L::Position>, &LightInfo::SetVector<&L::Position>);
    cls.AddProtectedProperty(u"direction", &LightInfo::GetVector<&L::Direction>, &LightInfo::SetVector<&L::Direction>);
    cls.AddProtectedProperty(u"range", &LightInfo::GetFloat<&L::Range>, &LightInfo::SetFloat<&L::Range>);
    cls.AddProtectedProperty(u"falloff", &LightInfo::GetFloat<&L::Falloff>, &LightInfo::SetFloat<&L::Falloff>);
    // Direct3D divides by attenuation0 + attenuation1 * d + attenuation2 * d * d: with 1, 0 and
    // 0.25, a light at distance 2 keeps 1 / 2 of its strength.
    cls.AddProtectedProperty(u"attenuation0", &LightInfo::GetFloat<&L::Attenuation0>,
                             &LightInfo::SetFloat<&L::Attenuation0>);
    cls.AddProtectedProperty(u"attenuation1", &LightInfo::GetFloat<&L::Attenuation1>,
                             &LightInfo::SetFloat<&L::Attenuation1>);
    cls.AddProtectedProperty(u"attenuation2", &LightInfo::GetFloat<&L::Attenuation2>,
                             &LightInfo::SetFloat<&L::Attenuation2>);
    cls.AddProtectedProperty(u"theta", &LightInfo::GetFloat<&L::Theta>, &LightInfo::SetFloat<&L::Theta>);
    cls.AddProtectedProperty(u"phi", &LightInfo::GetFloat<&L::Phi>, &LightInfo::SetFloat<&L::Phi>);
}

} // namespace zo
