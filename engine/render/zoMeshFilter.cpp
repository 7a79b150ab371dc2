/*
 * Maps names to filter factories and runs a group's filters one after another, each on the mesh
 * the previous one left. Add keeps null handles out, which is why the group's other methods call
 * through its filters unchecked.
 */
#include "engine/render/zoMeshFilter.h"

#include <map>
#include <typeinfo>

namespace zo {

namespace {

// Built on first use, so registrations made during static initialization find it ready whichever
// source runs first.
std::map<std::u16string, MeshFilterFactory>& Registry()
{
    static std::map<std::u16string, MeshFilterFactory> registry;
    return registry;
}

} // namespace

bool MeshFilter::IsSameKind(const MeshFilter& other) const
{
    return typeid(*this) == typeid(other);
}

bool MeshFilterGroup::IsSameKind(const MeshFilter& other) const
{
    const auto* group = dynamic_cast<const MeshFilterGroup*>(&other);
    if (!group || group->filters_.size() != filters_.size())
        return false;
    for (size_t i = 0; i < filters_.size(); ++i)
        if (!filters_[i]->IsSameKind(*group->filters_[i]))
            return false;
    return true;
}

void MeshFilterGroup::Apply(SWMesh& mesh)
{
    for (const x::H<MeshFilter>& filter : filters_)
        filter->Apply(mesh);
}

// Emptiness is judged now: a group filled only after being added stays out.
void MeshFilterGroup::Add(const x::H<MeshFilter>& filter)
{
    if (filter && !filter->IsEmpty())
        filters_.push_back(filter);
}

void RegisterMeshFilter(const std::u16string& name, MeshFilterFactory factory) { Registry()[name] = factory; }

MeshFilter* CreateMeshFilter(const std::u16string& name)
{
    // Uses find, since operator[] would enter unknown names.
    auto found = Registry().find(name);
    return found != Registry().end() && found->second ? found->second() : nullptr;
}

} // namespace zo
