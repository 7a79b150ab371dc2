#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xVector.h"
#include "engine/anim/zoAnimControl.h"

namespace zo {

class Light;
class SffReader;
class SffWriter;

// A light's colour controller: four animation controls whose values are written into the
// light's record every frame. Its curves live in object XML only; a scene file holds an
// empty chunk that several lights may share.
class LightC : public x::ImplementType<LightC> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void UpdateFrame() {}
    // The chunk has no payload: only its close id.
    virtual void Load(SffReader& reader);
    // A reference when the writer has written this controller before.
    virtual void Save(SffWriter& writer);
    // True while none of the four controls holds a curve.
    virtual bool IsStatic();

    // Ambient, Diffuse, Specular and Position of the light's record from the controls.
    void Apply(Light& light);

    AnimControl<x::Color4_<float>> ambient;
    AnimControl<x::Color4_<float>> diffuse;
    AnimControl<x::Color4_<float>> specular;
    AnimControl<x::Vector3_<float>> pos;
};

} // namespace zo
