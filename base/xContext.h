#pragma once
#include "base/xChildProperty.h"
#include "base/xReflection.h"
#include "base/xSmartPtr.h"

#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace x {

namespace xml {
class Tag;
}

// A process-wide service reached through a context pointer.
class Context {
public:
    virtual void OnCreated() {}     // once, after the pointer created the service
    virtual void OnReleasing() {}   // just before the pointer lets it go
    virtual ~Context() = default;
};

// A service that is a reflected object: its properties are kept in the settings file
// across runs, restored when its pointer creates it and stored when it is released.
class ManipulatedContext : public ImplementType<ManipulatedContext>, public Context {
public:
    static void DescribeClass(StdClass& cls);
};

// The form reflected services derive from.
template <class T>
using ManipulatedSingleton = ImplementType<T, ManipulatedContext>;

class BaseContextPtr {
public:
    virtual void Release() = 0;

protected:
    ~BaseContextPtr() = default;
};

// The settings of the reflected services: the live ones, and the stored element of each
// service by class name, read from the settings file and written back to it.
class ContextSettingsStorage : public ImplementType<ContextSettingsStorage> {
public:
    // By class name; a null service sorts as the empty name.
    struct ContextLess {
        bool operator()(const H<ManipulatedContext>& a, const H<ManipulatedContext>& b) const;
    };
    using Contexts = std::set<H<ManipulatedContext>, ContextLess>;

    static void DescribeClass(StdClass& cls);

    // The file form: "ContextSettingsStorage" holding "Contexts", which holds one
    // element per stored service, named by it, around the service's own element.
    void SaveToTag(xml::Tag& tag) override;
    // Any child other than "Contexts" raises the "unknown tag" error of the XML checks.
    void LoadFromTag(const xml::Tag& tag) override;

    Contexts contexts;
    std::map<std::u16string, H<xml::Tag>> stored;
};

// Holds the live context pointers and the settings store, and reads and writes the
// settings file ("engine\settings.xml").
class ContextManager {
public:
    static ContextManager& Instance();   // created on first use, destroyed at exit

    ContextManager();
    ~ContextManager();
    ContextManager(const ContextManager&) = delete;
    ContextManager& operator=(const ContextManager&) = delete;

    void AddContextPtr(BaseContextPtr* pointer);
    void RemoveContextPtr(BaseContextPtr* pointer);
    void AddContext(ManipulatedContext* service);
    void StoreContext(const std::u16string& name, ManipulatedContext* service);
    ManipulatedContext* RestoreContext(const std::u16string& name);   // a stored state is restored once

    // Reads the settings file, or the default one; an empty name keeps the current name.
    // Answers false (logged "^1Failed To Load ") with an empty store when neither loads.
    bool Load(const std::u16string& fileName);
    void Save();   // failures are logged "^1Failed To Save " and go no further
    void SetStorage(ContextSettingsStorage* storage);
    void ReleaseAll();

    ContextSettingsStorage* GetStorage() const { return storage_.GetPtr(); }
    const std::u16string& GetFileName() const { return fileName_; }

private:
    bool TryLoad(const std::u16string& fileName);

    std::vector<BaseContextPtr*> pointers_;
    H<ContextSettingsStorage> storage_;
    std::u16string fileName_;
    std::u16string defaultFileName_;
    // A settings file that exists but did not load is kept as ".bak" before the
    // first save writes it anew, so the settings of services not used are not lost.
    std::u16string unreadFile_;
    std::u16string keptFile_;   // there but not readable: never written over
};

// A static pointer to one service: creates it on first use (restoring a reflected
// service's stored state) and lets it go at exit or on Release, storing the state again.
// A pointer released once stays released.
template <class T>
class ContextPtr : public BaseContextPtr {
public:
    using Creator = T* (*)();

    constexpr explicit ContextPtr(Creator creator = &DefaultCreator, bool createOnFirstUse = true)
        : creator_(creator), createOnFirstUse_(createOnFirstUse) {}
    ~ContextPtr() { Release(); }
    ContextPtr(const ContextPtr&) = delete;
    ContextPtr& operator=(const ContextPtr&) = delete;

    T* Get() { return (this->*access_)(); }
    T* operator->() { return Get(); }

    void Release() override;

private:
    static constexpr bool kReflected = std::is_base_of_v<ManipulatedContext, T>;

    static T* DefaultCreator()
    {
        if constexpr (std::is_abstract_v<T>)
            return nullptr;
        else
            return new T;
    }

    T* PlainAccess() { return object_; }
    T* CreatingAccess();

    Creator creator_;
    T* object_ = nullptr;
    T* (ContextPtr::*access_)() = &ContextPtr::CreatingAccess;
    bool createOnFirstUse_ = true;
};

template <class T>
T* ContextPtr<T>::CreatingAccess()
{
    if (!createOnFirstUse_)
        return object_;
    ContextManager& manager = ContextManager::Instance();
    if constexpr (kReflected) {
        ManipulatedContext* restored = manager.RestoreContext(T::GetStaticClass()->GetName());
        object_ = DynamicCast<T>(restored);
    }
    if (object_ == nullptr && creator_)
        object_ = creator_();
    if constexpr (kReflected) {
        if (object_)
            object_->AddRef();   // the pointer's own reference
    }
    manager.AddContextPtr(this);
    if (object_)
        object_->OnCreated();
    if constexpr (kReflected) {
        if (object_)
            manager.AddContext(object_);
    }
    access_ = &ContextPtr::PlainAccess;
    return object_;
}

template <class T>
void ContextPtr<T>::Release()
{
    access_ = &ContextPtr::PlainAccess;
    if (object_ == nullptr)
        return;
    ContextManager& manager = ContextManager::Instance();
    T* object = object_;
    if constexpr (kReflected)
        manager.StoreContext(T::GetStaticClass()->GetName(), object);
    object->OnReleasing();
    object_ = nullptr;
    if constexpr (kReflected)
        object->Release();   // reflected services are reference counted
    else
        delete object;
    manager.RemoveContextPtr(this);
}

} // namespace x
