#pragma once
#include "base/xChildProperty.h"
#include "base/xFormat.h"
#include "base/xParser.h"
#include "base/xPropertyText.h"
#include "base/xReflection.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace x {

// One argument or return value of a method, set and read as text.
template <class T>
class StdMethodArgument;

template <>
class StdMethodArgument<void> : public MethodArgument {
public:
    using MethodArgument::MethodArgument;
    std::u16string GetTypeName() const override { return u"void"; }
    std::u16string GetText() const override { return {}; }
    void SetText(const std::u16string&) override {}
};

template <>
class StdMethodArgument<int32_t> : public MethodArgument {
public:
    using MethodArgument::MethodArgument;
    std::u16string GetTypeName() const override { return u"int"; }
    std::u16string GetText() const override { return ToText(value); }
    void SetText(const std::u16string& text) override { value = Parser(text).ReadInt(); }

    int32_t value = 0;
};

template <>
class StdMethodArgument<std::u16string> : public MethodArgument {
public:
    using MethodArgument::MethodArgument;
    std::u16string GetTypeName() const override { return u"string"; }
    std::u16string GetText() const override { return value; }
    void SetText(const std::u16string& text) override { value = text; }

    std::u16string value;
};

template <>
class StdMethodArgument<const std::u16string&> : public StdMethodArgument<std::u16string> {
public:
    using StdMethodArgument<std::u16string>::StdMethodArgument;
};

// An object argument: set from a class name, which creates a new object of that class
// and keeps it when it is kind of T.
template <class T>
class StdMethodArgument<T*> : public MethodArgument {
public:
    using MethodArgument::MethodArgument;
    std::u16string GetTypeName() const override { return T::GetStaticClass()->GetName(); }
    void Clear() override { value.Reset(); }
    bool HoldsObject() const override { return true; }
    // The class of the object itself, then the low half of its address (for display only).
    std::u16string GetText() const override
    {
        if (!value)
            return u"NULL";
        const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value.GetPtr()));
        return value->GetClass()->GetName() + FormatString(u"@%08X", address);
    }
    void SetText(const std::u16string& text) override
    {
        H<ManipulatedObject> made(ClassRegistry::Instance().CreateObject(text));
        value = DynamicCast<T>(made);
    }

    H<T> value;
};

namespace detail {

template <class R, class A>
struct MethodFunction {
    using Type = R (ManipulatedObject::*)(A);
};
template <class R>
struct MethodFunction<R, void> {
    using Type = R (ManipulatedObject::*)();
};

} // namespace detail

// An ordinary method: a member function of the class with at most one argument.
template <class R, class A>
class StdClassMethod : public ClassMethod {
public:
    using Function = typename detail::MethodFunction<R, A>::Type;

    // From a member function of the reflected class itself (base/xClassBuilder.h).
    template <class F>
    StdClassMethod(std::u16string name, std::u16string description, std::u16string argumentName, F function);

    StdClassMethod(std::u16string name, std::u16string description, std::u16string argumentName, Function function)
        : ClassMethod(std::move(name), std::move(description)), function_(function)
    {
        if constexpr (!std::is_void_v<A>) {
            argument_ = new StdMethodArgument<A>(std::move(argumentName));
            AddArgument(argument_);
        }
        result_ = new StdMethodArgument<R>();
        SetReturnArgument(result_);
    }

    void Invoke(ManipulatedObject* object) override
    {
        if constexpr (std::is_void_v<A>) {
            Call(object);
        } else {
            // A string argument is passed as a copy, so the call may change the argument.
            std::remove_cvref_t<decltype(argument_->value)> value = argument_->value;
            if constexpr (std::is_pointer_v<A>)
                Call(object, value.GetPtr());
            else
                Call(object, value);
        }
        ClearArguments();
    }

private:
    template <class... Args>
    void Call(ManipulatedObject* object, Args&&... args)
    {
        if constexpr (std::is_void_v<R>)
            (object->*function_)(std::forward<Args>(args)...);
        else
            result_->value = (object->*function_)(std::forward<Args>(args)...);
    }

    using ArgumentType = std::conditional_t<std::is_void_v<A>, StdMethodArgument<void>, StdMethodArgument<A>>;

    Function function_;
    ArgumentType* argument_ = nullptr;   // held by the argument list
    StdMethodArgument<R>* result_ = nullptr;
};

// The method that a child property holding handles gets: "Add" and the property's name
// with its first letter in upper case, with one object argument "NewObject".
template <class T>
class AddChildClassMethod : public ClassMethod {
public:
    explicit AddChildClassMethod(ChildProperty* childProperty)
        : ClassMethod(MethodName(childProperty)), child_(childProperty)
    {
        argument_ = new StdMethodArgument<T*>(u"NewObject");
        AddArgument(argument_);
        SetReturnArgument(new StdMethodArgument<void>());
    }

    void Invoke(ManipulatedObject* object) override
    {
        if (child_ && argument_->value)
            child_->SetChild(object, argument_->value.GetPtr(), false);
        ClearArguments();   // only the owner keeps the new child
    }

private:
    static std::u16string MethodName(const ChildProperty* childProperty)
    {
        std::u16string name = childProperty ? childProperty->GetName() : std::u16string();
        // Child property names are identifiers: the ASCII letters are all that occur.
        if (!name.empty() && name[0] >= u'a' && name[0] <= u'z')
            name[0] = static_cast<char16_t>(name[0] - u'a' + u'A');
        return u"Add" + name;
    }

    H<ChildProperty> child_;
    StdMethodArgument<T*>* argument_ = nullptr;
};

} // namespace x
