#pragma once
#include "base/xSmartPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace x {

class Class;
class ManipulatedObject;
class Stream;

// Value type codes of properties; the codes of the other types belong to the value
// type table of the property templates.
enum ValueType : int32_t {
    ValueType_Bool = 2,
    ValueType_Int = 3,
    ValueType_Float = 4,
    ValueType_String = 5,
    ValueType_Vector = 6,
    ValueType_Color = 7,
};

// A named, typed value of an object, read and written as text and as bytes. One
// property object serves every object of its class and of the classes derived from it.
class ClassProperty : public RefCount {
public:
    ClassProperty(std::u16string name, std::u16string description = {})
        : name_(std::move(name)), description_(std::move(description)) {}

    const std::u16string& GetName() const { return name_; }
    const std::u16string& GetDescription() const { return description_; }

    virtual std::u16string GetTypeName() const = 0;
    virtual int32_t GetElementType(int32_t element) const = 0;
    virtual int32_t GetValueType() const = 0;
    virtual void SetElementText(ManipulatedObject* object, const std::u16string& text, int32_t element) = 0;
    virtual std::u16string GetElementText(ManipulatedObject* object, int32_t element) const = 0;
    virtual int32_t GetElementCount() const = 0;
    virtual std::u16string GetText(ManipulatedObject* object) const = 0;
    virtual void SetText(ManipulatedObject* object, const std::u16string& text) = 0;
    virtual void WriteBinary(ManipulatedObject* object, Stream& stream) const = 0;
    virtual void ReadBinary(ManipulatedObject* object, Stream& stream) = 0;

private:
    std::u16string name_;
    std::u16string description_;
};

// Where a walk over the children of a child property stands; the caller owns it.
struct ChildPosition {
    int32_t index = 0;
    uintptr_t position = 0;   // container position, for containers that need one
};

// A named slot or collection of child objects; its children become the child elements
// of the owner's XML element.
class ChildProperty : public RefCount {
public:
    ChildProperty(std::u16string name, std::u16string description = {})
        : name_(std::move(name)), description_(std::move(description)) {}

    const std::u16string& GetName() const { return name_; }
    const std::u16string& GetDescription() const { return description_; }

    virtual Class* GetChildClass() const = 0;
    virtual std::u16string GetChildTypeName() const = 0;
    // The child to fill for children that live inside the owner; null where children
    // are created by class name and handed to SetChild.
    virtual ManipulatedObject* AddDefault(ManipulatedObject* object) = 0;
    // Null when the child is not kind of the child class (logged unless quiet).
    virtual ManipulatedObject* SetChild(ManipulatedObject* object, ManipulatedObject* child, bool quiet) = 0;
    virtual ManipulatedObject* Remove(ManipulatedObject* object, ManipulatedObject* child);
    virtual void Begin(ManipulatedObject* object, ChildPosition& position) const = 0;
    virtual ManipulatedObject* Get(ManipulatedObject* object, const ChildPosition& position) const = 0;
    virtual std::u16string GetChildLabel(ManipulatedObject* object, const ChildPosition& position) const;
    virtual void Next(ManipulatedObject* object, ChildPosition& position) const = 0;
    virtual bool IsEnd(ManipulatedObject* object, const ChildPosition& position) const = 0;
    virtual void Seek(ManipulatedObject* object, ManipulatedObject* child, ChildPosition& position) const = 0;
    virtual bool Erase(ManipulatedObject* object, ChildPosition& position) = 0;
    virtual void Clear(ManipulatedObject* object) = 0;
    virtual int32_t GetCount(ManipulatedObject* object) const = 0;
    virtual bool HoldsReferences() const { return false; }

    // The warning of a refused child: "^3'Expected' : expected, but 'Found' found\n".
    static void LogWrongChild(const Class* expected, const Class* found);

private:
    std::u16string name_;
    std::u16string description_;
};

// A child property with exactly one child; its position is the index alone.
class ScalarChildProperty : public ChildProperty {
public:
    using ChildProperty::ChildProperty;

    void Begin(ManipulatedObject*, ChildPosition& position) const override { position.index = 0; }
    void Next(ManipulatedObject*, ChildPosition& position) const override { ++position.index; }
    bool IsEnd(ManipulatedObject*, const ChildPosition& position) const override { return position.index >= 1; }
    int32_t GetCount(ManipulatedObject*) const override { return 1; }
};

// One argument (or the return value) of a reflected method, held as a value that can be
// set from text and read as text.
class MethodArgument : public RefCount {
public:
    explicit MethodArgument(std::u16string name = {}) : name_(std::move(name)) {}

    virtual const std::u16string& GetName() const { return name_; }
    virtual std::u16string GetTypeName() const = 0;
    virtual void Clear() {}
    virtual bool HoldsObject() const { return false; }
    virtual std::u16string GetText() const = 0;
    virtual void SetText(const std::u16string& text) = 0;

private:
    std::u16string name_;
};

// A named operation of a reflected class, called by name from the tools and scripts
// with the values its arguments hold.
class ClassMethod : public RefCount {
public:
    explicit ClassMethod(std::u16string name = {}, std::u16string description = {})
        : name_(std::move(name)), description_(std::move(description)) {}

    virtual const std::u16string& GetName() const { return name_; }
    virtual const std::u16string& GetDescription() const { return description_; }
    virtual void Invoke(ManipulatedObject* object) = 0;
    virtual int32_t GetArgumentCount() const { return static_cast<int32_t>(arguments_.size()); }
    virtual int32_t Query(int32_t) const { return 0; }
    virtual H<MethodArgument> GetArgument(int32_t index) const;   // std::out_of_range past the end
    virtual H<MethodArgument> GetReturnArgument() const { return return_; }

    void SetName(std::u16string name) { name_ = std::move(name); }
    void SetDescription(std::u16string description) { description_ = std::move(description); }
    void AddArgument(const H<MethodArgument>& argument) { arguments_.push_back(argument); }
    void SetReturnArgument(const H<MethodArgument>& argument) { return_ = argument; }
    void ClearArguments();

private:
    std::u16string name_;
    std::u16string description_;
    std::vector<H<MethodArgument>> arguments_;
    H<MethodArgument> return_;
};

} // namespace x
