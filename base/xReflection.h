#pragma once
#include "base/xMembers.h"
#include "base/xSmartPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace x {

using ClassId = int32_t;

class Class;
class ManipulatedObject;
class ObjectManipulator;

namespace xml {
class Tag;
}

using Factory = ManipulatedObject* (*)();

// Shows a reflection error (a double registration, a taken name or factory, a member
// added too early or twice). Such errors happen during static initialisation, before
// the log or any window exists: the text goes to standard error at once, and to the
// modal box captioned "Reflection error" with the stop icon as soon as the window layer
// puts its box in; the box then shows first every error that came before it.
using ReflectionErrorFunc = void (*)(const std::u16string& text);
extern ReflectionErrorFunc ReflectionError;
void LogReflectionError(const std::u16string& text);
// Null takes the box out again; later errors wait for the next one.
void SetReflectionErrorBox(ReflectionErrorFunc box);

// The base of every reflected object.
class ManipulatedObject : public RefCount {
public:
    // The object bound to its class's members, for the tools and the binary records
    // (base/xManipulator.h).
    virtual ObjectManipulator GetManipulator();
    virtual Class* GetClass() const = 0;
    virtual ManipulatedObject* Clone() const { return nullptr; }
    // The object and its whole tree of children as an XML element, with shared
    // children written once and referred to by number afterwards (base/xObjectXml.cpp).
    virtual void SaveToTag(xml::Tag& tag);
    // Logs "\nSaving " and the name, and writes the element as a new file.
    virtual void SaveXml(const std::u16string& fileName);
    // Reads attributes and children from the element; its name is not checked.
    virtual void LoadFromTag(const xml::Tag& tag);
    // The object and its children as a binary record (base/xBinaryRecord.h).
    virtual void WriteBinary(Stream& stream);
    // The record as a new file ("wb"); the open error passes to the caller.
    virtual void SaveBinary(const std::u16string& fileName);
    virtual void Hook(void*) {}
    virtual void OnLoaded() {}

    // 0, or the complement of the object manager's file index of the object's file;
    // during a save or load, the object's reference number.
    int32_t GetRefMark() const { return refMark_; }
    void SetRefMark(int32_t mark) { refMark_ = mark; }

private:
    int32_t refMark_ = 0;
};

// Something that is shown every class description of a walk.
class ClassVisitor {
public:
    virtual ~ClassVisitor() = default;
    virtual void VisitClass(Class* cls) = 0;
};

// A class description: name, id, ancestors for checked casts, bases and derived
// classes, member tables and the checksum of the declaration.
class Class : public RefCount {
public:
    virtual int32_t GetBaseCount() const { return static_cast<int32_t>(bases_.size()); }
    virtual Class* GetBase(int32_t index) const;
    virtual int32_t GetPropertyCount() const = 0;
    virtual ClassProperty* FindProperty(const std::u16string& name) const;
    virtual ClassProperty* GetProperty(int32_t index) const = 0;
    virtual int32_t GetChildPropertyCount() const = 0;
    virtual ChildProperty* FindChildProperty(const std::u16string& name) const;
    virtual ChildProperty* GetChildProperty(int32_t index) const = 0;
    virtual int32_t GetMethodCount() const = 0;
    virtual ClassMethod* FindMethod(const std::u16string& name) const = 0;
    virtual ClassMethod* GetMethod(int32_t index) const = 0;
    virtual void Visit(ClassVisitor& visitor);
    virtual void AddBase(Class* base);

    void Register(const std::u16string& name, Factory factory);
    void RegisterAbstract(const std::u16string& name);
    bool CheckRegistered() const;

    const std::u16string& GetName() const { return name_; }
    ClassId GetId() const { return id_; }
    int32_t GetDepth() const { return depth_; }
    bool IsKindOf(ClassId id) const;
    bool IsKindOf(const Class* other) const { return other && IsKindOf(other->GetId()); }
    const std::vector<ClassId>& GetAncestorIds() const { return ancestors_; }
    const std::vector<Class*>& GetDerived() const { return derived_; }

    std::u16string GetDeclaration() const;
    void UpdateChecksum();
    uint32_t GetChecksum() const { return checksum_; }

private:
    void TakeId(const std::u16string& name);

    std::u16string name_;
    int32_t depth_ = 0;
    std::vector<ClassId> ancestors_;
    std::vector<Class*> derived_;
    std::vector<Class*> bases_;
    ClassId id_ = -1;
    uint32_t checksum_ = 0;
};

// The class description with its three member tables: lists in the order of addition
// and maps by exact name.
class StdClass : public Class {
public:
    int32_t GetPropertyCount() const override { return static_cast<int32_t>(properties_.list.size()); }
    ClassProperty* FindProperty(const std::u16string& name) const override { return properties_.Find(name); }
    ClassProperty* GetProperty(int32_t index) const override { return properties_.At(index); }
    int32_t GetChildPropertyCount() const override { return static_cast<int32_t>(children_.list.size()); }
    ChildProperty* FindChildProperty(const std::u16string& name) const override { return children_.Find(name); }
    ChildProperty* GetChildProperty(int32_t index) const override { return children_.At(index); }
    int32_t GetMethodCount() const override { return static_cast<int32_t>(methods_.list.size()); }
    ClassMethod* FindMethod(const std::u16string& name) const override { return methods_.Find(name); }
    ClassMethod* GetMethod(int32_t index) const override { return methods_.At(index); }
    void AddBase(Class* base) override;

    void AddProperty(const H<ClassProperty>& property);
    void AddChildProperty(const H<ChildProperty>& property);
    void AddMethod(const H<ClassMethod>& method);

    // The members of a description, in the order of the class's tables (and so of its
    // XML attributes and child elements). Each refuses to add anything before the class
    // is registered. Defined in base/xClassBuilder.h, which descriptions include.
    template <class T, class Owner>
    void AddPublicProperty(const std::u16string& name, T Owner::*member, const std::u16string& description = {});
    template <class G, class S>
    void AddProtectedProperty(const std::u16string& name, G getter, S setter, const std::u16string& description = {});
    template <class C, class Owner>
    void AddPublicPropertyList(const std::u16string& name, C Owner::*member, const std::u16string& description = {});
    template <class G, class S>
    void AddProtectedPropertyList(const std::u16string& name, G getter, S setter,
                                  const std::u16string& description = {});
    template <class T, class Owner>
    void AddChildObject(const std::u16string& name, T Owner::*member, const std::u16string& description = {});
    template <class T, class Owner>
    void AddChildHandle(const std::u16string& name, H<T> Owner::*member, const std::u16string& description = {});
    template <class G, class S>
    void AddProtectedChildHandle(const std::u16string& name, G getter, S setter,
                                 const std::u16string& description = {});
    template <class C, class Owner>
    void AddChildHandleList(const std::u16string& name, C Owner::*member, const std::u16string& description = {});
    template <class C, class Owner, class A>
        requires std::is_member_function_pointer_v<A>
    void AddChildHandleList(const std::u16string& name, C Owner::*member, A adder,
                            const std::u16string& description = {});
    template <class C, class Owner>
    void AddChildRecordList(const std::u16string& name, C Owner::*member, const std::u16string& description = {});

private:
    template <class M>
    struct Table {
        std::vector<H<M>> list;
        std::map<std::u16string, H<M>> byName;

        M* Find(const std::u16string& name) const
        {
            auto it = byName.find(name);
            return it == byName.end() ? nullptr : it->second.GetPtr();
        }
        M* At(int32_t index) const
        {
            return index < 0 || static_cast<size_t>(index) >= list.size() ? nullptr
                                                                          : list[static_cast<size_t>(index)].GetPtr();
        }
        bool Add(const H<M>& member)
        {
            if (byName.count(member->GetName()))
                return false;
            list.push_back(member);
            byName.emplace(member->GetName(), member);
            return true;
        }
    };

    Table<ClassProperty> properties_;
    Table<ChildProperty> children_;
    Table<ClassMethod> methods_;
};

// The process-wide maps from class name to description and factory, and from factory
// back to its class.
class ClassRegistry {
public:
    static ClassRegistry& Instance();

    ManipulatedObject* CreateObject(const std::u16string& name) const;
    Class* FindClass(const std::u16string& name) const;
    Class* FindClassOfFactory(Factory factory) const;
    void VisitAll(ClassVisitor& visitor) const;
    std::vector<Class*> GetClasses() const;   // in name order

    // False (and shown as a reflection error) when the name or the factory is taken.
    bool Enter(const std::u16string& name, Class* cls, Factory factory);

    // Ids count from 1 within one run, in the order of registration.
    ClassId NextId() { return nextId_++; }

private:
    struct Entry {
        Class* cls;
        Factory factory;
    };
    std::map<std::u16string, Entry> byName_;
    std::map<Factory, Class*> byFactory_;
    ClassId nextId_ = 1;
};

// The template a reflected class T derives from: T : ImplementType<T, Base>, or
// ImplementType<T> for a class whose only base is ManipulatedObject. T supplies
//     static void DescribeClass(StdClass& cls);
// which registers the class (Register or RegisterAbstract) and then adds its members.
// The default builder adds the reflected base first, so a base is always complete (and
// has the smaller id) before its members are copied into T. A class that must register
// before it adds its base declares its own
//     static void CreateStaticClass(StdClass& cls);
// which hides the default one and does both itself.
//
// The getter builds the description at its first call, which every class's forcer
// makes during static initialisation; afterwards it is a guard test and one load, free
// of locks and allocation, since every checked cast goes through it. The description is
// published before the builder runs, so a description that names its own class (a
// child of its own kind) gets the class being built instead of a second one.
template <class T, class B = void, class C = void>
class ImplementType : public std::conditional_t<std::is_void_v<B>, ManipulatedObject, B> {
    using Parent = std::conditional_t<std::is_void_v<B>, ManipulatedObject, B>;

public:
    using Parent::Parent;

    Class* GetClass() const override
    {
        (void)forcer_;   // instantiating the class's virtual table brings in its forcer
        return T::GetStaticClass();
    }

    static StdClass* GetStaticClass()
    {
        // Constructed at the first call, before anything is built, so its release at
        // exit comes before those of the bases and key classes built inside this build.
        static H<Class> holder;
        if (Class* cls = holder.GetPtr())
            return static_cast<StdClass*>(cls);
        return Build(holder);
    }

    static void CreateStaticClass(StdClass& cls)
    {
        if constexpr (!std::is_void_v<B>)
            cls.AddBase(B::GetStaticClass());
        T::DescribeClass(cls);
    }

private:
    static StdClass* Build(H<Class>& holder)
    {
        StdClass* cls = new StdClass;
        holder = cls;
        T::CreateStaticClass(*cls);
        // The declaration text names the classes of the child properties and method
        // arguments through their getters: those not yet registered register now,
        // right after this one.
        cls->UpdateChecksum();
        return cls;
    }

    // The registration forcer: a static initialiser whose whole work is the first call.
    static inline const bool forcer_ = (T::GetStaticClass(), true);
};

// Checked downcast by class id.
template <class T>
T* DynamicCast(ManipulatedObject* object)
{
    if (object == nullptr)
        return nullptr;
    return object->GetClass()->IsKindOf(T::GetStaticClass()->GetId()) ? static_cast<T*>(object) : nullptr;
}

template <class T>
const T* DynamicCast(const ManipulatedObject* object)
{
    return DynamicCast<T>(const_cast<ManipulatedObject*>(object));
}

template <class T>
T* DynamicCast(ManipulatedObject& object)
{
    return object.GetClass()->IsKindOf(T::GetStaticClass()->GetId()) ? static_cast<T*>(&object) : nullptr;
}

template <class T, class U>
T* DynamicCast(const H<U>& handle)
{
    return DynamicCast<T>(static_cast<ManipulatedObject*>(handle.GetPtr()));
}

} // namespace x
