#pragma once
#include "base/xAssert.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace x {

class RefCount;

// What one object tells another: a kind that the receiver tests, and the object the
// notice is about (a contact's other party, say), which may be none.
class Notification {
public:
    explicit Notification(RefCount* object = nullptr) : object(object) {}
    virtual ~Notification() = default;
    virtual uint32_t GetKind() const = 0;

    RefCount* object;
};

// The root of every object: two hooks for objects driven by the frame loop and game
// objects, and the notice that a watched object is dying. Each object also gets a
// creation serial, which stands in for its address wherever the system orders by it,
// so that runs are reproducible.
class BasicObject {
public:
    BasicObject() : serial_(NextSerial()) {}
    BasicObject(const BasicObject&) : serial_(NextSerial()) {}
    BasicObject& operator=(const BasicObject&) { return *this; }
    virtual ~BasicObject() = default;

    virtual bool Poll() { return false; }
    // True when the notification was taken.
    virtual bool Notify(const Notification&) { return false; }
    virtual void OnObjectDestroyed(BasicObject* /*dying*/) {}

    uint64_t GetSerial() const { return serial_; }

private:
    static uint64_t NextSerial();
    uint64_t serial_;
};

// A heap object owned by strong handles. The count starts at 0: a new object belongs
// to nobody until the first handle takes it.
class RefCount : public BasicObject {
public:
    // While the destructors run, the count holds this mark; handles taken and dropped
    // meanwhile move it up and back but never to zero, so nothing is destroyed twice.
    static constexpr int32_t kDyingMark = 0x0FFFFFFF;

    RefCount() = default;
    RefCount(const RefCount&) : BasicObject() {}   // a copy has its own count and watchers
    RefCount& operator=(const RefCount&) { return *this; }
    ~RefCount() override;

    void AddRef() { ++count_; }
    void Release()
    {
        if (count_-- == 1) {
            NotifyDestroy();
            delete this;
        }
    }

    int32_t GetRefCount() const { return count_; }

    // One entry of an object's watchers. A weak handle carries its own, so that it joins
    // and leaves in constant time however many others watch the same object.
    struct WeakLink {
        BasicObject* watcher = nullptr;
        WeakLink* next = nullptr;
        WeakLink** prev = nullptr;   // the pointer that points here; null while unlinked
        bool pooled = false;         // made by AddWeakRef, freed when it leaves

        bool IsLinked() const { return prev != nullptr; }
    };

    // A watcher told once for each time it was added; removing takes all of its entries.
    void AddWeakRef(BasicObject* watcher);
    void RemoveWeakRef(BasicObject* watcher);
    void LinkWeak(WeakLink& link);
    static void UnlinkWeak(WeakLink& link);
    void NotifyDestroy();

private:
    int32_t count_ = 0;
    WeakLink* weak_ = nullptr;
};

// Strong handle. Access through a null handle is an assertion failure; GetPtr() is the
// plain read without the check.
template <class T>
class H {
public:
    H() = default;
    H(std::nullptr_t) {}
    H(T* p) : p_(p) { if (p_) Ref(p_)->AddRef(); }
    H(const H& o) : H(o.p_) {}
    H(H&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    H(const H<U>& o) : H(o.GetPtr()) {}
    ~H() { if (p_) Ref(p_)->Release(); }

    H& operator=(const H& o) { Assign(o.p_); return *this; }
    H& operator=(H&& o) noexcept
    {
        if (this != &o) {
            T* old = std::exchange(p_, std::exchange(o.p_, nullptr));
            if (old) Ref(old)->Release();
        }
        return *this;
    }
    H& operator=(T* p) { Assign(p); return *this; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    H& operator=(const H<U>& o) { Assign(o.GetPtr()); return *this; }

    void Reset() { Assign(nullptr); }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T* Get() const
    {
        if (!p_)
            AssertionFailed(u"xSmartPtr", 62);
        return p_;
    }
    T* GetPtr() const { return p_; }

    explicit operator bool() const { return p_ != nullptr; }
    bool operator!() const { return p_ == nullptr; }
    template <class U>
    bool operator==(const H<U>& o) const { return p_ == o.GetPtr(); }
    bool operator==(const T* p) const { return p_ == p; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

private:
    static RefCount* Ref(T* p) { return const_cast<RefCount*>(static_cast<const RefCount*>(p)); }

    void Assign(T* p)
    {
        if (p == p_)
            return;
        if (p) Ref(p)->AddRef();
        T* old = p_;
        p_ = p;
        if (old) Ref(old)->Release();
    }

    T* p_ = nullptr;
};

// Weak handle: reads null from the moment its object starts dying. The lost flag
// tells a handle whose object died from one that was never set or was cleared.
template <class T>
class WH : public BasicObject {
public:
    WH() = default;
    WH(std::nullptr_t) {}
    WH(T* p) : p_(p) { Watch(); }
    WH(const H<T>& h) : WH(h.GetPtr()) {}
    WH(const WH& o) : BasicObject(), p_(o.p_) { Watch(); }
    ~WH() override { Unwatch(); }

    WH& operator=(const WH& o) { Assign(o.p_); return *this; }
    WH& operator=(T* p) { Assign(p); return *this; }
    WH& operator=(const H<T>& h) { Assign(h.GetPtr()); return *this; }

    void OnObjectDestroyed(BasicObject*) override
    {
        p_ = nullptr;
        lost_ = true;
    }

    T* Get() const { return p_; }
    T* operator->() const
    {
        if (!p_)
            AssertionFailed(u"xSmartPtr", 140);
        return p_;
    }
    H<T> Lock() const { return H<T>(p_); }
    bool IsLost() const { return lost_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator!() const { return p_ == nullptr; }
    bool operator==(const T* p) const { return p_ == p; }

private:
    static RefCount* Ref(T* p) { return const_cast<RefCount*>(static_cast<const RefCount*>(p)); }
    void Watch() { if (p_) Ref(p_)->LinkWeak(link_); }
    void Unwatch() { if (link_.IsLinked()) RefCount::UnlinkWeak(link_); }

    void Assign(T* p)
    {
        if (p == p_)
            return;
        Unwatch();
        p_ = p;
        Watch();
    }

    T* p_ = nullptr;
    bool lost_ = false;
    RefCount::WeakLink link_{this};
};

} // namespace x
