/*
 * Keeps a single particle at a scene node's world position and draws it through the shared
 * particle mesh. LoadChunks reads the node from a scene stream and the particle's settings from a
 * separate XML description, and Save writes the same layout back. UpdateTransform moves the
 * particle and sets its alpha from the camera distance, so it has to run before drawing.
 * RenderSelf only queues the node in the pipeline; Render does the drawing.
 */
#include "engine/particles/zoSpriteNode.h"

#include "base/xClone.h"
#include "base/xPackFile.h"
#include "base/xPath.h"
#include "base/xml/xXmlDocument.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/particles/zoParticleMesh.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoSceneFile.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

// Chunk 1700 under any node, or at scene level, is a sprite.
const bool kSpriteNodeRegistered = RegisterNodeKind(SpriteID, [] { return static_cast<Node*>(new SpriteNode); }, false);

// A fade interval narrower than this shows the sprite whole.

} // namespace

// The squared bounds are copied along with the interval, so the copy fades correctly without
// another SetLoadedInterval call.
SpriteNode::SpriteNode(const SpriteNode& other)
    : x::ImplementType<SpriteNode, Node>(other), useInterval(other.useInterval), description(other.description),
      minDistanceSq_(other.minDistanceSq_), maxDistanceSq_(other.maxDistanceSq_),
      loadedInterval_(other.loadedInterval_), particle_(other.particle_)
{
}

void SpriteNode::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SpriteNode", &x::NewObject<SpriteNode>);
    cls.AddProtectedProperty(u"m_LoadedInterval", &SpriteNode::GetLoadedInterval, &SpriteNode::SetLoadedInterval,
                             u"");
    cls.AddPublicProperty(u"useInterval", &SpriteNode::useInterval, u"");
    cls.AddChildHandle(u"material", &SpriteNode::material, u"");
}

void SpriteNode::SetLoadedInterval(const x::Interval_<float>& interval)
{
    loadedInterval_ = interval;
    // Squares are kept so that UpdateTransform can compare squared distances without a square
    // root.
    minDistanceSq_ = interval.min * interval.min;
    maxDistanceSq_ = interval.max * interval.max;
}

void SpriteNode::ReadDescription(SffReader& reader)
{
    // The description name is relative to the folder of the scene being read.
    const std::u16string path = reader.GetFolder() + description;
    if (!x::file::CheckDataName(path))
        reader.ThrowChunkError(u"Invalid sprite description " + description);
    x::xml::Document document;
    document.Parse(x::file::ReadText(path));
    particle_.ReadXml(document.root);
}

void SpriteNode::LoadChunks(SffReader& reader)
{
    // Has to come before ReadDescription, which fills the particle; it also clears what an earlier
    // load left.
    particle_.Reset();
    x::Stream& stream = reader.GetStream();
    reader.ExpectBytes(1);
    uint8_t flag = 0;
    stream >> flag;
    useInterval = flag != 0;
    // The two floats are in the stream only when the flag is set; Save follows the same rule, and
    // breaking it would shift every later read.
    if (useInterval) {
        reader.ExpectBytes(8);
        x::Interval_<float> interval;
        stream >> interval.min >> interval.max;
        SetLoadedInterval(interval);
    }
    reader.ReadFields([&] { stream >> description; });
    if (!description.empty())
        ReadDescription(reader);
    for (;;) {
        reader.ReadChunkId();
        if (reader.GetChunkId() == CloseID)
            return;
        if (reader.GetChunkId() == EffectID) {
            // A material is either a reference to one already read, which is shared, or a full one
            // stored inline.
            if (Material* shared = reader.Referenced<Material>(u"Invalid material reference")) {
                material = shared;
                continue;
            }
            // Read only to move the stream past the field; the text is dropped.
            std::u16string reserved;
            reader.ReadFields([&] { stream >> reserved; });
            x::H<Material> read(new Material);
            // Registered before its contents load, so it comes ahead of anything that Load
            // registers in turn.
            reader.RegisterObject(read.GetPtr());
            read->Load(reader);
            material = read;
            continue;
        }
        if (!Node::ReadChunk(reader))
            reader.ThrowChunkError(u"Invalid child of SpriteNode");
    }
}

void SpriteNode::Save(SffWriter& writer)
{
    // Returning here leaves out the children too, as they are written inside this chunk.
    if (!saveable)
        return;
    writer.OpenChunk(SpriteID);
    x::Stream& stream = writer.GetStream();
    // The field order must match LoadChunks: flag, optional bounds, description, then nested
    // chunks up to the close.
    stream << uint8_t(useInterval ? 1 : 0);
    if (useInterval)
        stream << loadedInterval_.min << loadedInterval_.max;
    stream << description;
    if (material)
        material->Save(writer);
    SaveProperties(writer);
    SaveChildren(writer);
    writer.CloseChunk();
}

void SpriteNode::UpdateTransform()
{
    // The base call goes first so that the world position read next is up to date.
    Node::UpdateTransform();
    particle_.position = GetWorldPosition();
    Camera* camera = Camera::current.Get();
    if (!useInterval || !camera)
        return;
    const float d = (particle_.position - camera->GetEye()).LengthSquared();
    const float range = maxDistanceSq_ - minDistanceSq_;
    // Alpha is linear in squared distance: for an interval of 10 to 20, a distance of 15 gives
    // (225 - 100) / 300, about 0.42. Nearer than the minimum it is 0, beyond the maximum 1. Bounds
    // that coincide give full alpha and avoid dividing by zero.
    particle_.color.a = std::fabs(range) < x::kNearZero ? 1.0f : std::clamp((d - minDistanceSq_) / range, 0.0f, 1.0f);
}

void SpriteNode::RenderSelf()
{
    Node::RenderSelf();
    if (Pipeline* pipeline = GetGlobalPipeline())
        pipeline->Add(this);
}

void SpriteNode::Render()
{
    // The particle's position is already in world space, so the node's own transform must not be
    // applied again.
    if (GfxDevice* device = GetGfxDevice())
        device->state.SetWorldMatrix(x::Matrix4x4::Identity);
    if (!particleMesh)
        return;
    const ParticleList one{particle_};
    RunMaterialPasses(material.GetPtr(), [&] { particleMesh->DrawParticles(one, false); });
}

} // namespace zo
