#pragma once
#include "base/xBox.h"
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xVector.h"

#include <cstdint>

namespace x::xml {
class Tag;
}

namespace zo {

// One particle of a mobile or smoke system, and the one quad of a sprite.
class Particle : public x::ImplementType<Particle> {
public:
    Particle() { Reset(); }
    Particle(const Particle&) = default;
    Particle& operator=(const Particle&) = default;

    static void DescribeClass(x::StdClass& cls);
    x::ManipulatedObject* Clone() const override { return new Particle(*this); }

    void Reset();
    x::Box_<float> GetBox() const;
    // "radius" and "color" only; a child tag or any other attribute is an xml error.
    void ReadXml(const x::xml::Tag& tag);

    x::Vector3_<float> position;
    x::Vector3_<float> velocity;
    x::Color4_<float> color;
    float lifeTime = 0;
    float age = 0;
    float radius = 1;
    float angle = 0;
    x::Vector3_<float> vdata;
    int32_t idata = 0;
};

} // namespace zo
