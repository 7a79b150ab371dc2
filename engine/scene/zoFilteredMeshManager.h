#pragma once
#include "base/xBox.h"
#include "base/xSmartPtr.h"
#include "base/xStream.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshFilter.h"

#include <cstdint>
#include <list>
#include <string>

namespace zo {

class FilteredMeshManager;
class SffWriter;

// What the mesh cache knows of the instances drawing through it.
class MeshInstanceBase {
public:
    virtual ~MeshInstanceBase() = default;
    // The cache was halved: the user moves to the halves.
    virtual void SplitInto(FilteredMeshManager* oldCache, FilteredMeshManager* firstHalf,
                           FilteredMeshManager* secondHalf) = 0;
};

// One hardware mesh of the cache, for one filter group and flag.
class FilteredMeshInfo : public x::RefCount {
public:
    x::H<HWMesh> hwMesh;
    x::H<SWMesh> filteredMesh;   // only for a non-empty filter group, or while splitting
    x::H<MeshFilter> filter;
    uint8_t flag = 0;
};

// One source mesh and the hardware meshes built from it per (filter group, flag), shared
// by the instances that draw it. A mesh read from a scene file is read again from the
// file whenever it is needed, unless "scene:SaveInternalData" keeps it in memory.
class FilteredMeshManager : public x::RefCount {
public:
    explicit FilteredMeshManager(const x::H<SWMesh>& mesh = {});
    // The payload of a mesh at the position of the stream (just after its chunk id).
    FilteredMeshManager(x::Stream* stream, int32_t position);
    ~FilteredMeshManager() override;
    FilteredMeshManager(const FilteredMeshManager&) = delete;
    FilteredMeshManager& operator=(const FilteredMeshManager&) = delete;

    x::H<SWMesh> GetSWMesh(bool wantCopy, bool create);
    // Null when nothing can be built; a failed build is not kept.
    x::H<HWMesh> GetFilteredHWMesh(MeshFilter* filter, uint8_t flag);
    // Chunk 400, or a reference to it. A cache that cannot produce its mesh throws rather
    // than write a chunk that no reader could take.
    void Save(SffWriter& writer);
    // Both halves are new, empty caches; every user moves to them.
    void SplitMeshes(FilteredMeshManager* firstHalf, FilteredMeshManager* secondHalf);

    const x::Box_<float>& GetBox() const { return box_; }
    bool IsBoxValid() const { return boxValid_; }
    const std::list<x::H<FilteredMeshInfo>>& GetInfos() const { return infos_; }
    const std::list<MeshInstanceBase*>& GetUsers() const { return users_; }
    void AddUser(MeshInstanceBase* user) { users_.push_back(user); }
    void RemoveUser(MeshInstanceBase* user) { users_.remove(user); }
    SWMesh* GetSourceMesh() const { return sourceMesh_.GetPtr(); }
    const std::u16string& GetFileName() const { return fileName_; }
    int32_t GetFilePos() const { return filePos_; }

private:
    void TakeBox(const SWMesh& mesh);

    std::list<x::H<FilteredMeshInfo>> infos_;
    x::H<SWMesh> sourceMesh_;
    x::WH<x::Stream> stream_;
    std::u16string fileName_;
    int32_t filePos_ = 0;
    x::Box_<float> box_;
    bool boxValid_ = false;
    std::list<MeshInstanceBase*> users_;
};

// Whether "scene:SaveInternalData" exists and is on.
bool SaveInternalData();
// Moves a scene file's stream to the position from its start; streams that cannot move
// there throw the stream's read error.
void SeekStream(x::Stream& stream, int32_t position);

} // namespace zo
