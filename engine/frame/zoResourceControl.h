#pragma once
#include "base/xContext.h"
#include "base/xEvent.h"
#include "engine/frame/zoResource.h"

#include <cstdint>
#include <map>
#include <string>

namespace zo {

// The one registry of device resources: finds a named resource by its name and walks
// every resource around a device reset. It never owns or releases a resource. Named
// resources are walked first in name order, then the unnamed ones in creation order.
class ResourceControl : public x::Context {
public:
    // Created on first use; null once the contexts were released at exit.
    static ResourceControl* Instance();

    // Called with a result slot (null on entry) and the name; a connection may fill the
    // slot to supply the resource for that name.
    struct Lookup {
        Resource** result;
        const std::u16string* name;
    };
    x::Event<const Lookup&> OnLookup;

    Resource* Find(const std::u16string& name);

    void ReleaseDeviceResources();
    void RestoreDeviceResources();
    // Restores every resource, device resource or not: each named one is read again.
    void ReloadAll();
    void Enumerate(x::Enumerator<BaseResource>& enumerator);
    const std::map<uint64_t, CustomResource*>& GetCustomResources() const { return unnamed_; }

    // The resources' own bookkeeping.
    void Register(const std::u16string& name, Resource* resource);   // replaces the holder
    void Unregister(const std::u16string& name);
    void Add(CustomResource* resource);
    void Remove(CustomResource* resource);

private:
    template <class Visit>
    void Walk(Visit visit);

    std::map<std::u16string, Resource*> named_;
    std::map<uint64_t, CustomResource*> unnamed_;
};

} // namespace zo
