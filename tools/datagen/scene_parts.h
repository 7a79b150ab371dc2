#pragma once
// The pieces every generated scene is built from: materials that name their effect and
// parameters by name, placed nodes, mesh nodes, and the scene written with the engine's
// scene writer.
#include "base/xColor.h"
#include "base/xMatrix.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoMesh.h"
#include "engine/scene/zoFilteredMeshManager.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoScene.h"
#include "tools/datagen/generated_file.h"

#include <string>
#include <utility>

namespace datagen {

// A material parameter written without its effect: the file holds the parameter's name,
// which the effect's own parameter of that name takes up when the scene is read.
template <class Param>
class NamedParam final : public Param {
public:
    template <class Value>
    NamedParam(std::u16string name, Value value) : Param(nullptr, nullptr, std::move(value)), name_(std::move(name))
    {
    }
    std::u16string GetName() const override { return name_; }

private:
    std::u16string name_;
};

// A material whose effect is named from the data root.
x::H<zo::Material> EffectMaterial(const std::u16string& effect);
void AddColour(zo::Material& material, const char16_t* name, const x::Color4_<float>& colour);
// A texture named from the data root: read back from after the ';'.
void AddTexture(zo::Material& material, const char16_t* name, const std::u16string& file);

x::Matrix4x4 Translation(float x, float y, float z);

// A node with a matrix controller at the place and its props.
template <class N = zo::Node>
x::H<N> PlacedNode(const std::u16string& name, const x::Matrix4x4& place, const std::u16string& props = {})
{
    x::H<N> node(new N);
    node->name = name;
    node->maxName = name;
    node->props = props;
    node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
    node->GetControl()->SetMatrix(place);
    return node;
}

void AddMesh(zo::MeshNode& node, zo::FilteredMeshManager* mesh, zo::Material* material);
// A mesh node at the origin drawing the mesh with the material.
x::H<zo::MeshNode> MeshOnlyNode(const std::u16string& name, const x::H<zo::SWMesh>& mesh, zo::Material* material);

// The scene as the file `name`.
GeneratedFile SavedScene(zo::Scene& scene, const std::u16string& name);
// A node file: a scene whose root holds just the node.
GeneratedFile SavedNodeFile(zo::Node* node, const std::u16string& name);

} // namespace datagen
