#pragma once
#include "base/xSmartPtr.h"

namespace zo {

// Holds one reference-counted interface of a device stand-in: built from a pointer it
// adds a reference, destroyed it releases it. The base of every device wrapper.
template <class I>
class COMInterface : public x::RefCount {
public:
    COMInterface() = default;
    explicit COMInterface(I* i) : interface_(i)
    {
        if (interface_)
            interface_->AddRef();
    }
    ~COMInterface() override { ReleaseInterface(); }
    COMInterface(const COMInterface&) = delete;
    COMInterface& operator=(const COMInterface&) = delete;

    virtual I* GetInterface() const { return interface_; }

protected:
    // Takes an interface that already carries the reference it comes with.
    void Attach(I* i)
    {
        ReleaseInterface();
        interface_ = i;
    }
    // Releases the interface; answers the count the release left (0 without one).
    uint32_t ReleaseInterface()
    {
        uint32_t left = 0;
        if (interface_)
            left = interface_->Release();
        interface_ = nullptr;
        return left;
    }

private:
    I* interface_ = nullptr;
};

} // namespace zo
