#pragma once
#include <atomic>
#include <cstdint>

namespace pf {

// The stand-ins' objects are counted as COM objects are: a creating call hands out one
// reference, AddRef and Release answer the new count, and the last Release destroys.
class IUnknown {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// The count of an object that has one interface. Atomic: sound and music objects are
// also released on their own threads.
template <class I>
class Counted : public I {
public:
    uint32_t AddRef() override { return ++count_; }
    uint32_t Release() override
    {
        const uint32_t left = --count_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32_t> count_{1};
};

} // namespace pf
