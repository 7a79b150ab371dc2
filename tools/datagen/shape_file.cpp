/*
 * Packs vertex and index lists into an engine mesh, and wraps a mesh in a node file on disk. The
 * generators call MakeShapeMesh as their last step; WriteShapeFile then builds material, instance
 * and node around the result, saves them to memory and copies the bytes to the path.
 */
#include "tools/datagen/datagen.h"

#include "base/xMemoryStream.h"
#include "base/xStr.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoFilteredMeshManager.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace datagen {

// Indices are copied as they are, so each must be below the vertex count, and 16 bits limit how
// many vertices a shape can address.
x::H<zo::SWMesh> MakeShapeMesh(const std::vector<ShapeVertex>& vertices, const std::vector<uint16_t>& indices)
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    // Position and normal are three floats each, which gives the 12-byte offsets used in the
    // copies below.
    mesh->SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL);
    // The index count comes first, then the vertex count.
    mesh->Resize(uint32_t(indices.size()), uint32_t(vertices.size()));
    for (uint32_t i = 0; i < vertices.size(); ++i) {
        std::memcpy(mesh->Vertex(i), vertices[i].position, 12);
        std::memcpy(mesh->Vertex(i) + 12, vertices[i].normal, 12);
    }
    std::memcpy(mesh->indices.data(), indices.data(), indices.size() * 2);
    return mesh;
}

// A node file is the scene chunk around one node; the material names its effect by the
// file name alone, found beside the node file when it is read.
void WriteShapeFile(const x::H<zo::SWMesh>& mesh, const std::u16string& name, const std::string& path)
{
    x::H<zo::Effect> effect(new zo::Effect);
    effect->SetName(x::ToWide(kShapeEffectName));
    x::H<zo::Material> material(new zo::Material);
    material->SetEffect(effect);
    x::H<zo::FilteredMeshManager> meshes(new zo::FilteredMeshManager(mesh));
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMeshManager(meshes.GetPtr());
    instance->SetMaterial(material.GetPtr());
    x::H<zo::MeshNode> node(new zo::MeshNode);
    // The node is called after the output file, not after the name argument, which goes to the
    // writer: a path ending in "ball.sff" gives "ball".
    node->name = x::ToWide(std::filesystem::path(path).stem().string().c_str());
    node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
    node->AddInstance(instance.GetPtr());

    x::H<x::mStream> bytes(new x::mStream);
    {
        // The block ends the writer's life before the stream's bytes are read.
        zo::SffWriter writer(bytes.GetPtr(), name);
        writer.OpenChunk(zo::SceneID);
        node->Save(writer);
        writer.CloseChunk();
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->buffer), std::streamsize(bytes->size));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace datagen
