#pragma once
#include "base/xBox.h"
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoBaseTexture.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshInstanceGroupParent.h"
#include "engine/render/zoMeshMatrixHolder.h"
#include "engine/render/zoRenderQueueElement.h"
#include "engine/scene/zoFilteredMeshManager.h"

#include <cstdint>
#include <vector>

namespace zo {

class MeshObj;
class SffReader;
class SffWriter;

namespace pvs {
// Set while views are sampled for visibility or nodes are picked: drawn instances count
// their visible pixels into their holder.
extern bool samplingFlag;
} // namespace pvs

// One mesh (through its shared cache) drawn with one material and the instance's own
// copies of the material's per-instance parameters, placed by its holder.
class MeshInstance : public x::ImplementType<MeshInstance, RenderQueueElement>,
                     public MeshInstanceBase,
                     public IMatrixHolder {
public:
    MeshInstance() = default;
    // Shares the cache and the material; keeps the holder link until the new holder's
    // AddInstance.
    MeshInstance(const MeshInstance& other);
    MeshInstance& operator=(const MeshInstance&) = delete;
    ~MeshInstance() override;

    static void DescribeClass(x::StdClass& cls);

    // Instances are copied only by their copy constructor.
    x::ManipulatedObject* Clone() const override { return nullptr; }
    x::Vector3_<float> GetPosition() override { return GetWorldPosition(); }
    Material* GetMaterial() override { return material_.GetPtr(); }
    void Render() override;

    x::Vector3_<float> GetWorldPosition();
    virtual void AddToPipeline();
    MeshObj* GetParent() const { return parent_; }
    void SetParent(MeshObj* parent) { parent_ = parent; }
    // A parent that is no holder (a dynamic texture's): its world matrix places the mesh.
    void SetGroupParent(MeshInstanceParent* parent) { groupParent_ = parent; }
    virtual void LoadChunks(SffReader& reader);
    virtual bool ReadChunk(SffReader& reader);
    virtual void Save(SffWriter& writer);
    virtual void SetMaterial(Material* material);
    virtual void SetMesh(SWMesh* mesh);
    virtual x::H<SWMesh> GetMesh();
    virtual void SetMeshManager(FilteredMeshManager* cache);
    FilteredMeshManager* GetMeshManager() const { return meshManager_.GetPtr(); }
    virtual HWMesh* GetHWMesh();
    virtual x::Box_<float> GetLocalBox();
    virtual void CreateEmptyMesh();

    void GetMatrix(int32_t index, x::Matrix4x4& out) override;
    // The instance's parameters, then the effect's commit.
    void Commit() override;
    void SplitInto(FilteredMeshManager* oldCache, FilteredMeshManager* firstHalf,
                   FilteredMeshManager* secondHalf) override;

    // The largest part count over the hardware meshes.
    int32_t GetPartCount() const;
    const std::vector<x::H<HWMesh>>& GetHWMeshes() const { return hwMeshes_; }
    const std::vector<x::H<EffectParam>>& GetInstanceParameters() const { return instanceParameters_; }

    // The textures the instance shows in one cell of its texture space, as the texture
    // effects binder chose them: the cell in texture coordinates, and the chosen group's
    // textures with their season and day-part indices (-1 outside that set).
    struct TextureCell {
        x::Vector2_<float> min, max;
        std::vector<x::H<BaseTexture>> textures;
        std::vector<int32_t> seasonIndices;
    };
    std::vector<TextureCell> textureCells;

private:
    void RebuildHWMeshes();

    MeshObj* parent_ = nullptr;
    MeshInstanceParent* groupParent_ = nullptr;
    x::H<Material> material_;
    std::vector<x::H<EffectParam>> instanceParameters_;
    x::H<FilteredMeshManager> meshManager_;
    std::vector<x::H<HWMesh>> hwMeshes_;
};

// The part count of one hardware mesh: its parts when split, else 1 (0 for none).
int32_t PartCountOf(const HWMesh* mesh);

// Makes the instances that dynamic textures draw: the material, an empty mesh cache and
// the given parent.
void InstallMeshInstanceMaker();

} // namespace zo
