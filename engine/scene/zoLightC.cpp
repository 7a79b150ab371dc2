/*
 * Feeds a light's record from four animation controls and stores the controller as an empty chunk.
 * Apply copies the controls' current values over the record, so whatever the light wants to keep
 * must be in the controls, and the light sets its world position afterwards.
 */
#include "engine/scene/zoLightC.h"

#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoLight.h"

namespace zo {

namespace {

pf::D3DCOLORVALUE Colour(const x::Color4_<float>& c) { return {c.r, c.g, c.b, c.a}; }

template <class T>
bool HoldsCurve(AnimControl<T>& control)
{
    // Empty slots do not count as curves.
    for (const auto& anim : control.GetAnims())
        if (anim)
            return true;
    return false;
}

} // namespace

void LightC::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"LightC", &x::NewObject<LightC>);
    cls.AddChildObject(u"ambient", &LightC::ambient, u"");
    cls.AddChildObject(u"diffuse", &LightC::diffuse, u"");
    cls.AddChildObject(u"specular", &LightC::specular, u"");
    cls.AddChildObject(u"pos", &LightC::pos, u"");
}

void LightC::Load(SffReader& reader) { reader.ReadCloseId(); }

void LightC::Save(SffWriter& writer)
{
    if (writer.WriteReference(this))
        return;
    // Registered at the position where its chunk starts, before the chunk is opened, so a later
    // light sharing the controller writes only a reference.
    writer.RegisterObject(writer.Tell(), this);
    writer.OpenChunk(LightCID);
    writer.CloseChunk();
}

bool LightC::IsStatic()
{
    return !HoldsCurve(ambient) && !HoldsCurve(diffuse) && !HoldsCurve(specular) && !HoldsCurve(pos);
}

void LightC::Apply(Light& light)
{
    LightInfoExt* record = light.GetRecord();
    // A light without a record is left alone.
    if (!record)
        return;
    record->light.Ambient = Colour(ambient.GetValue());
    record->light.Diffuse = Colour(diffuse.GetValue());
    record->light.Specular = Colour(specular.GetValue());
    const x::Vector3_<float> p = pos.GetValue();
    record->light.Position = {p.x, p.y, p.z};
}

} // namespace zo
