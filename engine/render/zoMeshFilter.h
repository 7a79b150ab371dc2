#pragma once
#include "base/xSmartPtr.h"

#include <string>
#include <vector>

namespace zo {

class SWMesh;

// A load-time change of a software mesh that a technique's shaders need (tangent space,
// shadow volumes, outlines, generated planes), named by the technique's annotations.
class MeshFilter : public x::RefCount {
public:
    virtual bool IsEmpty() const { return false; }
    // Whether the other filter is of this filter's class or one derived from it; a filter
    // that does not say is the same kind only as filters of its own class.
    virtual bool IsSameKind(const MeshFilter& other) const;
    virtual void SetParameters(const std::vector<std::u16string>&) {}
    virtual void Apply(SWMesh&) {}
};

// The filters of one technique, in the order named.
class MeshFilterGroup : public MeshFilter {
public:
    bool IsEmpty() const override { return filters_.empty(); }
    // Only another group with as many filters, pairwise of the same kind.
    bool IsSameKind(const MeshFilter& other) const override;
    void Apply(SWMesh& mesh) override;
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

// Enters a filter class under its name while the program starts.
template <class F>
struct MeshFilterRegistration {
    explicit MeshFilterRegistration(const char16_t* name)
    {
        RegisterMeshFilter(name, [] { return static_cast<MeshFilter*>(new F); });
    }
};

} // namespace zo
