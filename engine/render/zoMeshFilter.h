#pragma once
#include "base/xSmartPtr.h"

#include <string>
#include <vector>

namespace zo {

// A load-time change of a software mesh that a technique's shaders need (tangent space,
// shadow volumes, outlines, generated planes), named by the technique's annotations.
class MeshFilter : public x::RefCount {
public:
    virtual bool IsEmpty() const { return false; }
    virtual void SetParameters(const std::vector<std::u16string>&) {}
};

// The filters of one technique, in the order named.
class MeshFilterGroup : public MeshFilter {
public:
    bool IsEmpty() const override { return filters_.empty(); }
    // Null and empty filters are passed over.
    virtual void Add(const x::H<MeshFilter>& filter);
    const std::vector<x::H<MeshFilter>>& GetFilters() const { return filters_; }

private:
    std::vector<x::H<MeshFilter>> filters_;
};

using MeshFilterFactory = MeshFilter* (*)();
// Enters or replaces the factory under the name (compared exactly).
void RegisterMeshFilter(const std::u16string& name, MeshFilterFactory factory);
// A new filter, or null for a name not registered.
MeshFilter* CreateMeshFilter(const std::u16string& name);

} // namespace zo
