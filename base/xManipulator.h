#pragma once
#include "base/xReflection.h"

#include <string>
#include <vector>

namespace x {

// One property of one object: the property's description bound to the object. A
// default-made accessor holds neither; using it then is an assertion failure.
class Property {
public:
    Property() = default;
    Property(const H<ManipulatedObject>& object, const H<ClassProperty>& description)
        : object_(object), description_(description) {}
    virtual ~Property() = default;

    const std::u16string& GetName() const { return description_->GetName(); }
    const std::u16string& GetDescription() const { return description_->GetDescription(); }
    int32_t GetValueType() const { return description_->GetValueType(); }
    bool IsValid() const { return object_ && description_; }

    virtual void SetElementText(const std::u16string& text, int32_t element);
    virtual std::u16string GetElementText(int32_t element) const;
    virtual std::u16string GetText() const;
    virtual void SetText(const std::u16string& text);
    virtual void WriteBinary(Stream& stream) const;
    virtual void ReadBinary(Stream& stream);

private:
    H<ManipulatedObject> object_;
    H<ClassProperty> description_;
};

// One method of one object, called from the tools: its arguments are set as text, then
// Invoke calls it on the object and empties them.
class Method : public RefCount {
public:
    Method(const H<ManipulatedObject>& object, const H<ClassMethod>& description)
        : object_(object), description_(description) {}

    virtual const std::u16string& GetName() const { return description_->GetName(); }
    virtual const std::u16string& GetDescription() const { return description_->GetDescription(); }
    virtual void Invoke() { description_->Invoke(object_.Get()); }
    virtual int32_t GetArgumentCount() const { return description_->GetArgumentCount(); }
    virtual int32_t Query(int32_t) const { return 0; }
    virtual H<MethodArgument> GetArgument(int32_t index) const { return description_->GetArgument(index); }
    virtual H<MethodArgument> GetReturnArgument() const { return description_->GetReturnArgument(); }

private:
    H<ManipulatedObject> object_;
    H<ClassMethod> description_;
};

// Where a walk over all children of an object stands: the child property, and that
// property's own position.
struct ChildWalk {
    int32_t property = 0;
    ChildPosition position;
};

// An object with its class: its members by index and by name, and one walk over the
// children of all its child properties, property by property in class order,
// skipping the properties that have none. Only child properties that hold references
// take or give up children here.
class ObjectManipulator {
public:
    ObjectManipulator(const H<ManipulatedObject>& object, Class* cls) : object_(object), class_(cls) {}
    virtual ~ObjectManipulator() = default;

    ManipulatedObject* GetObject() const { return object_.GetPtr(); }
    Class* GetClassDescription() const { return class_; }
    const std::u16string& GetClassName() const { return class_->GetName(); }
    Property GetProperty(int32_t index) const;
    Property FindProperty(const std::u16string& name) const;   // a null description when none
    H<Method> GetMethod(int32_t index) const;

    virtual void BeginChildren(ChildWalk& walk) const;
    virtual ManipulatedObject* GetChild(const ChildWalk& walk) const;
    // The class of the child there, or the property's child class when it is null.
    virtual Class* GetChildClass(const ChildWalk& walk) const;
    virtual std::u16string GetChildPropertyName(const ChildWalk& walk) const;
    virtual std::u16string GetChildPropertyDescription(const ChildWalk& walk) const;
    virtual std::u16string GetChildLabel(const ChildWalk& walk) const;
    virtual void NextChild(ChildWalk& walk) const;
    virtual bool IsChildEnd(const ChildWalk& walk) const;
    // The named child property takes the child (quietly): true when it did.
    virtual bool AddChild(ManipulatedObject* child, const std::u16string& childProperty);
    // The first child property that takes the child gets it.
    virtual bool AddChild(ManipulatedObject* child);
    // The names of the child properties that could take the object.
    virtual void FindChildPropertiesFor(ManipulatedObject* object, std::vector<std::u16string>& names) const;
    virtual bool RemoveChild(ManipulatedObject* child);
    virtual bool HasChild(ManipulatedObject* child) const;
    virtual ManipulatedObject* FindChildByLabel(const std::u16string& label) const;
    // Puts the walk on the first child with the label; true when there is none.
    virtual bool SeekChildByLabel(const std::u16string& label, ChildWalk& walk) const;
    virtual void SkipEmpty(ChildWalk& walk) const;

private:
    ChildProperty* Current(const ChildWalk& walk) const { return class_->GetChildProperty(walk.property); }
    // Walks only the child properties that hold references; the visitor answers true to stop.
    template <class Visit>
    bool AnyReferenceProperty(Visit visit) const;

    H<ManipulatedObject> object_;
    Class* class_;   // descriptions live until exit
};

} // namespace x
