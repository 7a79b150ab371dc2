#pragma once
#include "base/xSmartPtr.h"

namespace zo {

// Holds one reference of a graphics-layer interface for as long as it lives; the base of
// every wrapper of the device layer.
template <class I>
class COMInterface : public x::RefCount {
public:
    COMInterface() = default;
    explicit COMInterface(I* object) : object_(object)
    {
        if (object_)
            object_->AddRef();
    }
    ~COMInterface() override { ReleaseInterface(); }
    COMInterface(const COMInterface&) = delete;
    COMInterface& operator=(const COMInterface&) = delete;

    virtual I* GetInterface() const { return object_; }

protected:
    // Takes over a reference the caller already holds (a creating call's).
    void Adopt(I* object)
    {
        ReleaseInterface();
        object_ = object;
    }
    void ReleaseInterface()
    {
        if (object_) {
            I* object = object_;
            object_ = nullptr;
            object->Release();
        }
    }

    I* object_ = nullptr;
};

} // namespace zo
