/*
 * Loads, places, announces and saves a light whose Direct3D record changes meaning over time. In a
 * file the record holds the node's local offset and aim; these are kept in offsetPos and
 * offsetDir, and UpdateTransform then overwrites the record with the world position and a unit
 * direction. RenderSelf hands the active light to the pipeline, and Save puts the offsets back
 * before writing. Loading also enters the light with the renderer, which the destructor undoes.
 * The group number depends on the scene's light manager, so it is looked up again on attaching.
 */
#include "engine/scene/zoLight.h"

#include "base/xClone.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderer.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoLightManager.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"

#include <cmath>

namespace zo {

namespace {

using V3 = x::Vector3_<float>;

V3 Vec(const pf::D3DVECTOR& v) { return {v.x, v.y, v.z}; }
x::Color4_<float> Colour(const pf::D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }

// The fields of chunk 801 in file order, 104 bytes.
void ReadRecord(x::Stream& in, pf::D3DLIGHT9& l)
{
    in >> l.Type;
    for (pf::D3DCOLORVALUE* c : {&l.Diffuse, &l.Specular, &l.Ambient})
        in >> c->r >> c->g >> c->b >> c->a;
    for (pf::D3DVECTOR* v : {&l.Position, &l.Direction})
        in >> v->x >> v->y >> v->z;
    in >> l.Range >> l.Falloff >> l.Attenuation0 >> l.Attenuation1 >> l.Attenuation2 >> l.Theta >> l.Phi;
}

// Fields and order must match ReadRecord exactly, as nothing in the stream names them.
void WriteRecord(x::Stream& out, const pf::D3DLIGHT9& l)
{
    out << l.Type;
    for (const pf::D3DCOLORVALUE* c : {&l.Diffuse, &l.Specular, &l.Ambient})
        out << c->r << c->g << c->b << c->a;
    for (const pf::D3DVECTOR* v : {&l.Position, &l.Direction})
        out << v->x << v->y << v->z;
    out << l.Range << l.Falloff << l.Attenuation0 << l.Attenuation1 << l.Attenuation2 << l.Theta << l.Phi;
}

// A 4-byte type, three colours of 16, two vectors of 12 and seven floats of 4: 4 + 48 + 24 + 28 =
// 104.
constexpr uint32_t kRecordBytes = 104;

} // namespace

Light::Light() : light(new LightInfoExt) {}

// registered_ is left at false: the renderer knows the source, not the copy, so the copy's
// destructor has nothing to remove. A source without a record gives the copy a fresh one.
Light::Light(const Light& other)
    : x::ImplementType<Light, Node>(other), controlLight(other.controlLight),
      light(other.light ? new LightInfoExt(*other.light) : new LightInfoExt), active(other.active),
      offsetPos(other.offsetPos), offsetDir(other.offsetDir), GroupName(other.GroupName), Group(other.Group)
{
}

Light::~Light()
{
    // The renderer must let go of this light before its members are released.
    Unregister();
    light = nullptr;
    controlLight = nullptr;
}

void Light::Unregister()
{
    if (!registered_)
        return;
    GetRenderer()->RemoveRenderable(this);
    registered_ = false;
}

void Light::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Light", &x::NewObject<Light>);
    cls.AddChildHandle(u"controlLight", &Light::controlLight, u"");
    cls.AddChildHandle(u"light", &Light::light, u"");
    cls.AddPublicProperty(u"SaveLightParams", &Light::SaveLightParams, u"");
    cls.AddPublicProperty(u"active", &Light::active, u"");
    cls.AddPublicProperty(u"offsetPos", &Light::offsetPos, u"");
    cls.AddPublicProperty(u"offsetDir", &Light::offsetDir, u"");
    cls.AddPublicProperty(u"GroupName", &Light::GroupName, u"");
    cls.AddPublicProperty(u"Group", &Light::Group, u"");
}

x::ManipulatedObject* Light::Clone() const { return x::CloneObject(this); }

x::Box_<float> Light::GetWorldBox()
{
    if (!light)
        return Node::GetWorldBox();
    // A light at x = 10 with Attenuation2 = 5 spans 5 to 15.
    const V3 p = Vec(light->light.Position);
    const float r = light->light.Attenuation2;
    return {p - V3(r, r, r), p + V3(r, r, r)};
}

// A controller holding a curve changes the light each frame, even when the node itself stands
// still.
bool Light::IsStatic() const { return Node::IsStatic() && (!controlLight || controlLight->IsStatic()); }

void Light::LoadChunks(SffReader& reader)
{
    controllerRead_ = false;
    for (;;) {
        reader.ReadChunkId();
        const uint16_t id = reader.GetChunkId();
        if (id == CloseID)
            break;
        if (id == LightCID)
            ReadController(reader);
        else if (id == LightParamsID)
            ReadParams(reader);
        else if (!Node::ReadChunk(reader))
            reader.ThrowChunkError(u"Invalid child of Light");
    }
    // From the whole record, so the chunk order does not decide the light's colours.
    if (controllerRead_ && controlLight && light) {
        // Apply overwrites the record from the controls, so the colours read from the file must
        // live on as the controls' offsets. A controller taken by reference skips this and keeps
        // the offsets it has.
        const pf::D3DLIGHT9& l = light->light;
        controlLight->ambient.SetOffset(Colour(l.Ambient));
        controlLight->diffuse.SetOffset(Colour(l.Diffuse));
        controlLight->specular.SetOffset(Colour(l.Specular));
        controlLight->pos.SetOffset(Vec(l.Position));
    }
    controllerRead_ = false;
    // A non-empty `type` serves as the group name.
    if (!type.empty())
        SetGroupName(type);
    // The flag keeps a second load from entering the light with the renderer twice.
    if (!registered_) {
        GetRenderer()->AddRenderable(this);
        registered_ = true;
    }
}

void Light::ReadController(SffReader& reader)
{
    // A reference to a controller already read makes this light share it, with no body left to
    // load.
    if (LightC* shared = reader.Referenced<LightC>(u"Invalid light controller reference")) {
        controlLight = shared;
        return;
    }
    x::H<LightC> control(new LightC);
    // Registered so that later references in the file can resolve to it.
    reader.RegisterObject(control.GetPtr());
    control->Load(reader);
    controlLight = control;
    controllerRead_ = true;
}

void Light::ReadParams(SffReader& reader)
{
    // The record plus one byte for the active flag, 105 in all, checked before a field is touched.
    reader.ExpectBytes(kRecordBytes + 1);
    if (!light)
        light = new LightInfoExt;
    pf::D3DLIGHT9& l = light->light;
    x::Stream& in = reader.GetStream();
    ReadRecord(in, l);
    offsetPos = Vec(l.Position);
    offsetDir = Vec(l.Direction);
    uint8_t on = 0;
    in >> on;
    active = on != 0;
    reader.ReadCloseId();
    // Makes Save write this chunk again; a light that never had one is saved without it unless the
    // property is set.
    SaveLightParams = true;
}

void Light::SetAttribute(SffReader& reader, const std::u16string& key, const std::u16string& value)
{
    Node::SetAttribute(reader, key, value);
    if (key == u"LightGroup")
        SetGroupName(value);
}

void Light::Save(SffWriter& writer)
{
    writer.OpenChunk(LightID);
    if (light) {
        // The record may hold the world position and unit direction from the last update. Writing
        // those would apply the node's transform a second time after loading.
        light->light.Position = {offsetPos.x, offsetPos.y, offsetPos.z};
        light->light.Direction = {offsetDir.x, offsetDir.y, offsetDir.z};
    }
    // The controller goes first, in the chunk's own order; reading takes its offsets from
    // the whole record, so files written in either order load alike.
    if (controlLight)
        controlLight->Save(writer);
    if (SaveLightParams && light) {
        writer.OpenChunk(LightParamsID);
        x::Stream& out = writer.GetStream();
        WriteRecord(out, light->light);
        out << uint8_t(active ? 1 : 0);
        writer.CloseChunk();
    }
    SaveProperties(writer);
    SaveChildren(writer);
    writer.CloseChunk();
}

void Light::UpdateTransform()
{
    // An inactive light keeps the position and direction of its last active update.
    if (!active)
        return;
    Node::UpdateTransform();
    // Apply writes the record's position too, so it has to run before the world position is stored
    // below.
    if (controlLight) {
        controlLight->UpdateFrame();
        controlLight->Apply(*this);
    }
    if (!light)
        return;
    const x::Matrix4x4& w = worldMatrix_;
    // The offset is a row vector with the translation in row 3: offset (1, 0, 0) under a pure move
    // by (5, 0, 0) gives (6, 0, 0).
    const V3 p(offsetPos.x * w.m[0][0] + offsetPos.y * w.m[1][0] + offsetPos.z * w.m[2][0] + w.m[3][0],
               offsetPos.x * w.m[0][1] + offsetPos.y * w.m[1][1] + offsetPos.z * w.m[2][1] + w.m[3][1],
               offsetPos.x * w.m[0][2] + offsetPos.y * w.m[1][2] + offsetPos.z * w.m[2][2] + w.m[3][2]);
    light->light.Position = {p.x, p.y, p.z};
    // offsetDir is a point to aim at, not a direction, and is not transformed. From (0, 10, 0)
    // towards (0, 0, 0) the difference is (0, -10, 0), its squared length 100 and the result (0,
    // -1, 0). When the two points coincide the earlier direction stays, which avoids dividing by
    // zero.
    V3 d = offsetDir - p;
    const float squared = x::Dot(d, d);
    if (squared > x::kVanishing) {
        d = d * (1 / std::sqrt(squared));
        light->light.Direction = {d.x, d.y, d.z};
    }
}

void Light::RenderSelf()
{
    if (active) {
        Node::RenderSelf();
        if (Pipeline* pipeline = GetGlobalPipeline())
            pipeline->AddLight(this);
    }
    // Outside the active check, so switched-off lights can show their shape too.
    DrawDebugShapeIfShown();
}

void Light::FrustumTest(bool& drawSelf, bool& drawChildren)
{
    (void)drawSelf;
    (void)drawChildren;
}

void Light::AddObject(x::ManipulatedObject* object)
{
    if (LightInfoExt* record = x::DynamicCast<LightInfoExt>(object)) {
        // Giving the light the record it already holds changes nothing.
        if (record == light.GetPtr())
            return;
        light = record;
        if (scene_)
            light->SetScene(scene_);
    }
}

void Light::DetachFromScene()
{
    Node::DetachFromScene();
    if (light)
        light->SetScene(nullptr);
    // The number belongs to the manager of the scene being left; GroupName stays, so attaching can
    // look it up again.
    Group = 0;
}

void Light::AttachToScene()
{
    // The base call comes first, as scene_ is relied on straight after.
    Node::AttachToScene();
    if (!scene_)
        return;
    if (LightManager* manager = scene_->GetLightManager())
        Group = manager->GetGroup(GroupName);
    if (light)
        light->SetScene(scene_);
}

void Light::SetGroupName(const std::u16string& name)
{
    GroupName = name;
    LightManager* manager = scene_ ? scene_->GetLightManager() : nullptr;
    // Without a scene or manager the group is 0 until AttachToScene resolves the stored name.
    Group = manager ? manager->GetGroup(name) : 0;
}

void Light::RenderShadow()
{
    if (active && light)
        light->RenderShadowMap(Vec(light->light.Position), offsetDir);
}

void RegisterLightNodeKind()
{
    RegisterNodeKind(LightID, [] { return static_cast<Node*>(new Light); }, false);
}

namespace {

// The comma expression runs the registration while this constant is initialized.
const bool kLightRegistered = (RegisterLightNodeKind(), true);

} // namespace

} // namespace zo
