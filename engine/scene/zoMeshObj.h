#pragma once
#include "base/xBox.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "engine/scene/zoMeshInstance.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

class SffReader;
class SffWriter;

// A holder of mesh instances: it gives them their matrices and queues them for drawing.
class MeshObj {
public:
    using InstanceList = std::vector<x::H<MeshInstance>>;

    MeshObj() = default;
    // A copy starts with no instances: the copying class calls CopyInstances.
    MeshObj(const MeshObj&) {}
    MeshObj& operator=(const MeshObj&) = delete;
    virtual ~MeshObj();

    // The matrix of an index: 0 for a plain mesh, a bone number for a skin; -1 asks for
    // the holder's own.
    virtual const x::Matrix4x4& GetMatrix(int32_t index) = 0;
    // Attaches the instance; the cached local box stays as it is.
    virtual void AddInstance(MeshInstance* instance);
    virtual void OnInstanceSplit(MeshInstance* split, MeshInstance* copy);
    virtual void RenderInstances();
    virtual void QueueInstances();
    // Chunks 405 and the implicit instance's 400 and 602.
    virtual bool ReadChunk(SffReader& reader);
    virtual void SetAttribute(SffReader& reader, const std::u16string& key, const std::u16string& value);
    virtual x::Box_<float> GetLocalBox();
    // The local box moved into the matrix's space.
    virtual x::Box_<float> TransformBox(const x::Matrix4x4& matrix);
    virtual void RemoveInstance(MeshInstance* instance);

    void SaveInstances(SffWriter& writer);
    void CopyInstances(const MeshObj& other);
    void SplitInstances(int32_t maxParts);
    int32_t CountParts() const;
    const InstanceList& GetInstances() const { return instances_; }

    int32_t pixelCount = 0;

protected:
    InstanceList instances_;
    x::Box_<float> localBox_;
    bool localBoxValid_ = false;
};

// Whether an instance split is under way (SplitInstances).
bool IsSplittingInstances();
// Out of the split queue: a copy that no holder keeps.
void ForgetSplitInstance(MeshInstance* instance);

} // namespace zo
