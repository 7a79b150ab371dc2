#include "engine/render/zoMeshFilter.h"

#include <map>

namespace zo {

namespace {

std::map<std::u16string, MeshFilterFactory>& Registry()
{
    static std::map<std::u16string, MeshFilterFactory> registry;
    return registry;
}

} // namespace

void MeshFilterGroup::Add(const x::H<MeshFilter>& filter)
{
    if (filter && !filter->IsEmpty())
        filters_.push_back(filter);
}

void RegisterMeshFilter(const std::u16string& name, MeshFilterFactory factory) { Registry()[name] = factory; }

MeshFilter* CreateMeshFilter(const std::u16string& name)
{
    auto found = Registry().find(name);
    return found != Registry().end() && found->second ? found->second() : nullptr;
}

} // namespace zo
