/*
 * Builds the parts of a generated scene and turns a finished scene into bytes in memory. Materials
 * carry an effect and textures by name only, so no effect or image is opened here. A mesh reaches
 * its node through a manager and an instance that pairs it with a material. Both saving functions
 * end in SavedScene, which returns the file instead of writing it to disk.
 */
#include "tools/datagen/scene_parts.h"

#include "base/xMemoryStream.h"
#include "engine/devices/zoTexture.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectScalarParam.h"
#include "engine/render/zoEffectTextureParam.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoSceneFile.h"

namespace datagen {

x::H<zo::Material> EffectMaterial(const std::u16string& effectName)
{
    x::H<zo::Effect> effect(new zo::Effect);
    effect->SetName(effectName);
    x::H<zo::Material> material(new zo::Material);
    material->SetEffect(effect);
    return material;
}

void AddColour(zo::Material& material, const char16_t* name, const x::Color4_<float>& colour)
{
    material.AddParam(new NamedParam<zo::EffectScalarParam<x::Color4_<float>>>(name, colour));
}

void AddTexture(zo::Material& material, const char16_t* name, const std::u16string& file)
{
    x::H<zo::Texture> texture(new zo::Texture);
    texture->SetName(file);
    // NamedParam deduces its value type from the argument, so the texture is turned into a base
    // texture handle first.
    material.AddParam(new NamedParam<zo::EffectTextureParam>(name, x::H<zo::BaseTexture>(texture.GetPtr())));
}

x::Matrix4x4 Translation(float x, float y, float z)
{
    x::Matrix4x4 m;
    // The offset sits in the fourth row, the layout for row vectors multiplied from the left. The
    // other entries stay as the default constructor sets them.
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

void AddMesh(zo::MeshNode& node, zo::FilteredMeshManager* mesh, zo::Material* material)
{
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMeshManager(mesh);
    instance->SetMaterial(material);
    node.AddInstance(instance.GetPtr());
}

x::H<zo::MeshNode> MeshOnlyNode(const std::u16string& name, const x::H<zo::SWMesh>& mesh, zo::Material* material)
{
    x::H<zo::MeshNode> node = PlacedNode<zo::MeshNode>(name, x::Matrix4x4::Identity);
    x::H<zo::FilteredMeshManager> manager(new zo::FilteredMeshManager(mesh));
    AddMesh(*node, manager.GetPtr(), material);
    return node;
}

GeneratedFile SavedScene(zo::Scene& scene, const std::u16string& name)
{
    x::H<x::mStream> stream(new x::mStream);
    // The name goes to the scene writer as well as into the result, so the two agree.
    zo::SaveSceneFile(&scene, stream.GetPtr(), name);
    return {name, std::vector<uint8_t>(stream->buffer, stream->buffer + stream->size)};
}

GeneratedFile SavedNodeFile(zo::Node* node, const std::u16string& name)
{
    x::H<zo::Scene> scene(new zo::Scene);
    scene->GetRoot()->AddChild(node);
    return SavedScene(*scene, name);
}

} // namespace datagen
