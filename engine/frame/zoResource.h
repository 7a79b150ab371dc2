#pragma once
#include "base/xEvent.h"

#include <cstdint>
#include <string>

namespace zo {

// What the registry calls on every device resource: release what a device reset does
// not keep, restore it afterwards. Users connect to OnChanged to learn that the
// resource's device object was replaced.
class BaseResource {
public:
    BaseResource() = default;
    BaseResource(const BaseResource&) = delete;
    BaseResource& operator=(const BaseResource&) = delete;

    // False for a resource whose device object survives a reset (a managed texture):
    // loss and reset then pass it by.
    virtual bool IsDeviceResource() { return true; }
    virtual void ReleaseDeviceObjects() {}
    virtual void RestoreDeviceObjects() {}
    virtual void FireChanged() { OnChanged.Fire(); }

    x::Event<void> OnChanged;

protected:
    ~BaseResource() = default;
};

// A resource loaded from a file and shared by its name: registered under the name from
// the moment it is set until it changes or the resource dies.
class Resource : public BaseResource {
public:
    Resource() = default;
    virtual ~Resource();

    // Overrides read the file, then call this, which takes the name.
    virtual void Load(const char16_t* name);
    // Read again from the file, when there is one; OnChanged fires either way.
    void RestoreDeviceObjects() override;

    void SetName(const std::u16string& name);
    const std::u16string& GetName() const { return name_; }

private:
    std::u16string name_;
};

// An unnamed resource (render targets, dynamic buffers, renderers), walked from its
// construction to its destruction in the order of creation.
class CustomResource : public BaseResource {
public:
    CustomResource();
    virtual ~CustomResource();

    uint64_t GetResourceSerial() const { return serial_; }

private:
    uint64_t serial_;
};

} // namespace zo
