/*
 * Keeps plain pointers to the live resources in two maps, one by name and one by serial number,
 * and passes over both for release, restore, reload and enumeration. Resources enter and leave the
 * maps themselves, from SetName and from their constructors and destructors.
 */
#include "engine/frame/zoResourceControl.h"

#include <vector>

namespace zo {

namespace {

x::ContextPtr<ResourceControl> control;

} // namespace

ResourceControl* ResourceControl::Instance() { return control.Get(); }

// A connection to OnLookup is asked first, so its answer wins over the registered holder. An
// unknown name gives null and adds no entry.
Resource* ResourceControl::Find(const std::u16string& name)
{
    Resource* result = nullptr;
    const std::u16string copy = name;
    OnLookup.Fire(Lookup{&result, &copy});
    if (result)
        return result;
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : it->second;
}

template <class Visit>
void ResourceControl::Walk(Visit visit)
{
    // A resource may register or drop others while it is visited; the walk goes over the
    // list as it stood when it began.
    std::vector<BaseResource*> all;
    all.reserve(named_.size() + unnamed_.size());
    for (const auto& entry : named_)
        if (entry.second)
            all.push_back(entry.second);
    for (const auto& entry : unnamed_)
        if (entry.second)
            all.push_back(entry.second);
    for (BaseResource* resource : all)
        visit(resource);
}

void ResourceControl::ReleaseDeviceResources()
{
    Walk([](BaseResource* r) {
        if (r->IsDeviceResource())
            r->ReleaseDeviceObjects();
    });
}

// A named resource loads again under the name it already has; SetName returns at once for an
// unchanged name, so it is not registered anew.
void ResourceControl::RestoreDeviceResources()
{
    Walk([](BaseResource* r) {
        if (r->IsDeviceResource())
            r->RestoreDeviceObjects();
    });
}

void ResourceControl::ReloadAll()
{
    Walk([](BaseResource* r) { r->RestoreDeviceObjects(); });
}

void ResourceControl::Enumerate(x::Enumerator<BaseResource>& enumerator)
{
    Walk([&](BaseResource* r) { enumerator.Visit(r); });
}

void ResourceControl::Register(const std::u16string& name, Resource* resource) { named_[name] = resource; }
void ResourceControl::Unregister(const std::u16string& name) { named_.erase(name); }
// The serial is set before the constructor calls Add and grows by one each time, which makes map
// order creation order.
void ResourceControl::Add(CustomResource* resource) { unnamed_[resource->GetResourceSerial()] = resource; }
void ResourceControl::Remove(CustomResource* resource) { unnamed_.erase(resource->GetResourceSerial()); }

} // namespace zo
