#pragma once
#include "base/xPropertyText.h"
#include "base/xReflection.h"

#include <string>
#include <type_traits>
#include <utility>

namespace x {

// The element operations of one value type: a scalar is its one element, a compound
// value has one element per component, read and written as that component's number.
template <class T>
struct ValueElements {
    static std::u16string Text(const T& value, int32_t index)
    {
        if constexpr (Compound<T>) {
            if (index < 0 || index >= ValueTraits<T>::kElements)
                return {};
            return ToText(ValueTraits<T>::At(value, index));
        } else {
            (void)index;
            return ToText(value);
        }
    }
    static void Set(T& value, const std::u16string& text, int32_t index)
    {
        if constexpr (Compound<T>) {
            if (index < 0 || index >= ValueTraits<T>::kElements)
                return;
            FromText(CompoundLayout<T>::At(value, index), text);
        } else {
            (void)index;
            FromText(value, text);
        }
    }
};

// A property over a data member of the object, reached through a pointer to member
// (which also reaches members of classes with several bases).
template <class T>
class PublicClassProperty : public ClassProperty {
public:
    using Member = T ManipulatedObject::*;

    PublicClassProperty(std::u16string name, Member member, std::u16string description = {})
        : ClassProperty(std::move(name), std::move(description)), member_(member) {}

    std::u16string GetTypeName() const override { return TypeName<T>(); }
    int32_t GetElementType(int32_t) const override { return ValueTraits<T>::kElementType; }
    int32_t GetValueType() const override { return ValueTraits<T>::kValueType; }
    int32_t GetElementCount() const override { return ValueTraits<T>::kElements; }
    std::u16string GetText(ManipulatedObject* object) const override { return ToText(object->*member_); }
    // Parses straight into the member: a compound text that breaks off keeps the
    // components read before the error.
    void SetText(ManipulatedObject* object, const std::u16string& text) override { FromText(object->*member_, text); }
    std::u16string GetElementText(ManipulatedObject* object, int32_t index) const override
    {
        return ValueElements<T>::Text(object->*member_, index);
    }
    void SetElementText(ManipulatedObject* object, const std::u16string& text, int32_t index) override
    {
        ValueElements<T>::Set(object->*member_, text, index);
    }
    void WriteBinary(ManipulatedObject* object, Stream& stream) const override
    {
        ValueTraits<T>::Write(stream, object->*member_);
    }
    void ReadBinary(ManipulatedObject* object, Stream& stream) override { ValueTraits<T>::Read(stream, object->*member_); }

private:
    Member member_;
};

// A property through a getter and a setter of the object. Every change is one setter
// call with a whole new value, so the object can clamp it or react to it; a text that
// cannot be read calls no setter at all.
template <class T, class G, class S>
class ProtectedClassProperty : public ClassProperty {
public:
    ProtectedClassProperty(std::u16string name, G getter, S setter, std::u16string description = {})
        : ClassProperty(std::move(name), std::move(description)), getter_(getter), setter_(setter) {}

    std::u16string GetTypeName() const override { return TypeName<T>(); }
    int32_t GetElementType(int32_t) const override { return ValueTraits<T>::kElementType; }
    int32_t GetValueType() const override { return ValueTraits<T>::kValueType; }
    int32_t GetElementCount() const override { return ValueTraits<T>::kElements; }
    std::u16string GetText(ManipulatedObject* object) const override { return ToText(Get(object)); }
    void SetText(ManipulatedObject* object, const std::u16string& text) override
    {
        T value{};
        FromText(value, text);
        (object->*setter_)(value);
    }
    std::u16string GetElementText(ManipulatedObject* object, int32_t index) const override
    {
        return ValueElements<T>::Text(Get(object), index);
    }
    void SetElementText(ManipulatedObject* object, const std::u16string& text, int32_t index) override
    {
        T value = Get(object);
        ValueElements<T>::Set(value, text, index);
        (object->*setter_)(value);
    }
    void WriteBinary(ManipulatedObject* object, Stream& stream) const override { ValueTraits<T>::Write(stream, Get(object)); }
    void ReadBinary(ManipulatedObject* object, Stream& stream) override
    {
        T value{};
        ValueTraits<T>::Read(stream, value);
        (object->*setter_)(value);
    }

private:
    T Get(ManipulatedObject* object) const { return (object->*getter_)(); }

    G getter_;
    S setter_;
};

// A property whose value is a container of scalars (floats or strings). Its text is
// every element followed by one blank, strings between apostrophes; it has no
// elements of its own and no binary form.
template <class C>
class ClassPropertyListBase : public ClassProperty {
public:
    using Element = typename C::value_type;

    using ClassProperty::ClassProperty;

    virtual C GetContainer(ManipulatedObject* object) const = 0;
    virtual void BeginSet(ManipulatedObject* object) = 0;
    virtual void ClearElements() = 0;
    virtual void AppendElement(const Element& value) = 0;
    virtual void EndSet() = 0;

    std::u16string GetTypeName() const override { return u"Container_" + TypeName<Element>(); }
    int32_t GetElementType(int32_t) const override { return 0; }
    int32_t GetValueType() const override { return 0; }
    int32_t GetElementCount() const override { return 0; }
    std::u16string GetElementText(ManipulatedObject*, int32_t) const override { return {}; }
    void SetElementText(ManipulatedObject*, const std::u16string&, int32_t) override {}
    void WriteBinary(ManipulatedObject*, Stream&) const override {}
    void ReadBinary(ManipulatedObject*, Stream&) override {}

    std::u16string GetText(ManipulatedObject* object) const override
    {
        std::u16string text;
        for (const Element& element : GetContainer(object)) {
            if constexpr (std::is_same_v<Element, std::u16string>)
                text += u"'" + element + u"' ";
            else
                text += ToText(element) + u" ";
        }
        return text;
    }

    void SetText(ManipulatedObject* object, const std::u16string& text) override
    {
        BeginSet(object);
        ClearElements();
        Parser parser(text);
        parser.SkipSpaces();
        while (!parser.AtEnd()) {
            Element element{};
            if constexpr (std::is_same_v<Element, std::u16string>)
                parser.ReadQuoted(element, u'\'');   // no escapes: up to the next apostrophe
            else
                ValueTraits<Element>::Read(parser, element);
            AppendElement(element);
            parser.SkipSpaces();
        }
        EndSet();
    }
};

// A container member filled in place: a text that breaks off leaves it holding the
// elements read before the error.
template <class C>
class ClassPropertyList : public ClassPropertyListBase<C> {
public:
    using Element = typename C::value_type;
    using Member = C ManipulatedObject::*;

    ClassPropertyList(std::u16string name, Member member, std::u16string description = {})
        : ClassPropertyListBase<C>(std::move(name), std::move(description)), member_(member) {}

    C GetContainer(ManipulatedObject* object) const override { return object->*member_; }
    void BeginSet(ManipulatedObject* object) override { filling_ = &(object->*member_); }
    void ClearElements() override { filling_->clear(); }
    void AppendElement(const Element& value) override { filling_->push_back(value); }
    void EndSet() override { filling_ = nullptr; }

private:
    Member member_;
    C* filling_ = nullptr;
};

// A container through a getter and a setter: the elements are gathered apart and the
// setter sees the whole new container once, or not at all when the text is bad.
template <class C, class G, class S>
class ProtectedClassPropertyList : public ClassPropertyListBase<C> {
public:
    using Element = typename C::value_type;

    ProtectedClassPropertyList(std::u16string name, G getter, S setter, std::u16string description = {})
        : ClassPropertyListBase<C>(std::move(name), std::move(description)), getter_(getter), setter_(setter) {}

    C GetContainer(ManipulatedObject* object) const override { return (object->*getter_)(); }
    void BeginSet(ManipulatedObject* object) override { object_ = object; }
    void ClearElements() override { scratch_.clear(); }
    void AppendElement(const Element& value) override { scratch_.push_back(value); }
    void EndSet() override
    {
        (object_->*setter_)(scratch_);
        C().swap(scratch_);
        object_ = nullptr;
    }

private:
    G getter_;
    S setter_;
    C scratch_;
    ManipulatedObject* object_ = nullptr;
};

} // namespace x
