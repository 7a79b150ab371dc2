/*
 * A plain particle record with script properties, a reset to defaults, a bounding box and an xml
 * reader. Construction goes through Reset, and ReadXml then overwrites just the fields its
 * attributes name, so a tag without them leaves the earlier values standing.
 */
#include "engine/particles/zoParticle.h"

#include "base/xMathText.h"
#include "base/xParser.h"
#include "base/xStr.h"
#include "base/xml/xXmlDocument.h"

namespace zo {

void Particle::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Particle", &x::NewObject<Particle>);
    cls.AddPublicProperty(u"position", &Particle::position);
    cls.AddPublicProperty(u"velocity", &Particle::velocity);
    cls.AddPublicProperty(u"color", &Particle::color);
    cls.AddPublicProperty(u"lifeTime", &Particle::lifeTime);
    cls.AddPublicProperty(u"age", &Particle::age);
    cls.AddPublicProperty(u"radius", &Particle::radius);
    cls.AddPublicProperty(u"angle", &Particle::angle);
    cls.AddPublicProperty(u"vdata", &Particle::vdata);
    cls.AddPublicProperty(u"idata", &Particle::idata);
}

// The constructor relies on this to fill the vectors and the colour, which have no initializers of
// their own; a new field needs a line here too.
void Particle::Reset()
{
    position = {0, 0, 0};
    velocity = {0, 0, 0};
    color = {1, 1, 1, 1};
    lifeTime = 0;
    age = 0;
    radius = 1;
    angle = 0;
    vdata = {0, 0, 0};
    idata = 0;
}

// A cube that ignores the angle: radius 2 at (1,2,3) spans (-1,0,1) to (3,4,5).
x::Box_<float> Particle::GetBox() const
{
    const x::Vector3_<float> r{radius, radius, radius};
    return {position - r, position + r};
}

void Particle::ReadXml(const x::xml::Tag& tag)
{
    if (!tag.children.empty())
        x::xml::ErrorUnknownTag(*tag.children.front());
    for (const x::xml::Attribute& attribute : tag.attributes) {
        if (attribute.name == u"radius") {
            radius = x::ToFloat(attribute.value.c_str());
        } else if (attribute.name == u"color") {
            x::Parser parser(attribute.value);
            x::ReadVector4(parser, color);
        } else {
            x::xml::ErrorUnknownAttribute(attribute);
        }
    }
}

} // namespace zo
