/*
 * Turns the members a class names in its DescribeClass into property, child and method objects of
 * its StdClass. A pointer to a data member or member function is first cast to the same kind of
 * member of ManipulatedObject, then wrapped in the property class that fits the Add function, and
 * handed to AddProperty or AddChildProperty. The functions for handles also add a method built on
 * the same child object. Nothing is allocated until CheckRegistered has answered true.
 */
#pragma once
#include "base/xChildProperty.h"
#include "base/xMethod.h"
#include "base/xProperty.h"
#include "base/xReflection.h"

#include <type_traits>

// What a class description needs: the member helpers of StdClass and the factory form.
//
//     class Ball : public x::ImplementType<Ball, g::GameObject> {
//     public:
//         static void DescribeClass(x::StdClass& cls)
//         {
//             cls.Register(u"SnookerBall", &x::NewObject<Ball>);
//             cls.AddPublicProperty(u"Radius", &Ball::radius_, u"Radius of the ball");
//             cls.AddChildHandle(u"Sound", &Ball::sound_);
//         }
//     };

namespace x {

// The factory of a class that can be created by name.
template <class T>
ManipulatedObject* NewObject()
{
    // T needs a default constructor, and the caller has to take ownership of the raw pointer.
    return new T;
}

namespace detail {

// A member of the class seen as a member of ManipulatedObject, so that one member object
// of a property serves every class derived from the one that declared it.
template <class T, class Owner>
T ManipulatedObject::*AsBaseMember(T Owner::*member)
{
    static_assert(std::is_base_of_v<ManipulatedObject, Owner>, "members belong to reflected classes");
    // The cast compiles only while ManipulatedObject is an unambiguous, non-virtual base of Owner.
    // The result may be applied only to objects that really contain an Owner; on others the
    // behaviour is undefined.
    return static_cast<T ManipulatedObject::*>(member);
}

// Splits a member function type into its class, its result and the same signature on
// ManipulatedObject. There is a plain and a const form; a function declared noexcept or with a
// ref-qualifier matches neither and does not compile.
template <class F>
struct MemberFunction;
template <class R, class O, class... A>
struct MemberFunction<R (O::*)(A...)> {
    using Owner = O;
    using Result = R;
    using OfBase = R (ManipulatedObject::*)(A...);
};
template <class R, class O, class... A>
struct MemberFunction<R (O::*)(A...) const> {
    using Owner = O;
    using Result = R;
    using OfBase = R (ManipulatedObject::*)(A...) const;
};

// F is deduced from the argument, so the name of an overloaded function has to be cast to one
// signature by the caller.
template <class F>
typename MemberFunction<F>::OfBase AsBaseFunction(F function)
{
    static_assert(std::is_base_of_v<ManipulatedObject, typename MemberFunction<F>::Owner>,
                  "members belong to reflected classes");
    return static_cast<typename MemberFunction<F>::OfBase>(function);
}

// The value type behind a getter: a result of const std::u16string& gives std::u16string, so the
// property is typed by value and not by reference.
template <class F>
using ResultOf = std::remove_cvref_t<typename MemberFunction<F>::Result>;

} // namespace detail

// Delegates with the function already cast to the stored form, so a signature that does not
// convert to Function is refused at compile time.
template <class R, class A>
template <class F>
StdClassMethod<R, A>::StdClassMethod(std::u16string name, std::u16string description, std::u16string argumentName,
                                     F function)
    : StdClassMethod(std::move(name), std::move(description), std::move(argumentName),
                     static_cast<Function>(detail::AsBaseFunction(function)))
{
}

template <class T, class Owner>
void StdClass::AddPublicProperty(const std::u16string& name, T Owner::*member, const std::u16string& description)
{
    if (CheckRegistered())
        AddProperty(new PublicClassProperty<T>(name, detail::AsBaseMember(member), description));
}

// T comes from the getter alone; the setter takes no part in choosing it.
template <class G, class S>
void StdClass::AddProtectedProperty(const std::u16string& name, G getter, S setter, const std::u16string& description)
{
    using T = detail::ResultOf<G>;
    // Because the casts come before decltype, classes whose accessors have the same signatures
    // share one instantiation of the property class.
    auto get = detail::AsBaseFunction(getter);
    auto set = detail::AsBaseFunction(setter);
    if (CheckRegistered())
        AddProperty(new ProtectedClassProperty<T, decltype(get), decltype(set)>(name, get, set, description));
}

template <class C, class Owner>
void StdClass::AddPublicPropertyList(const std::u16string& name, C Owner::*member, const std::u16string& description)
{
    if (CheckRegistered())
        AddProperty(new ClassPropertyList<C>(name, detail::AsBaseMember(member), description));
}

// Here the getter's result, stripped of const and reference, is the container type C and not the
// type of one element.
template <class G, class S>
void StdClass::AddProtectedPropertyList(const std::u16string& name, G getter, S setter,
                                        const std::u16string& description)
{
    using C = detail::ResultOf<G>;
    auto get = detail::AsBaseFunction(getter);
    auto set = detail::AsBaseFunction(setter);
    if (CheckRegistered())
        AddProperty(new ProtectedClassPropertyList<C, decltype(get), decltype(set)>(name, get, set, description));
}

template <class T, class Owner>
void StdClass::AddChildObject(const std::u16string& name, T Owner::*member, const std::u16string& description)
{
    if (CheckRegistered())
        AddChildProperty(new ChildPropertyObj<T>(name, detail::AsBaseMember(member), description));
}

template <class T, class Owner>
void StdClass::AddChildHandle(const std::u16string& name, H<T> Owner::*member, const std::u16string& description)
{
    if (!CheckRegistered())
        return;
    // The local handle holds a reference across both calls, so the pointer given to the method is
    // still valid after AddChildProperty returns.
    H<ChildProperty> child(new ChildPropertySmartPtr<H<T>>(name, detail::AsBaseMember(member), description));
    AddChildProperty(child);
    AddMethod(new AddChildClassMethod<T>(child.GetPtr()));
}

// The getter has to return a plain pointer: Sound* gives T = Sound and a property over H<Sound>,
// while a getter returning H<Sound> would wrap the handle a second time.
template <class G, class S>
void StdClass::AddProtectedChildHandle(const std::u16string& name, G getter, S setter,
                                       const std::u16string& description)
{
    using T = std::remove_pointer_t<detail::ResultOf<G>>;
    auto get = detail::AsBaseFunction(getter);
    auto set = detail::AsBaseFunction(setter);
    if (!CheckRegistered())
        return;
    H<ChildProperty> child(
        new ChildPropertyProtectedSmartPtr<H<T>, decltype(get), decltype(set)>(name, get, set, description));
    AddChildProperty(child);
    AddMethod(new AddChildClassMethod<T>(child.GetPtr()));
}

template <class C, class Owner>
void StdClass::AddChildHandleList(const std::u16string& name, C Owner::*member, const std::u16string& description)
{
    using List = ChildPropertyPtrList<C>;
    if (!CheckRegistered())
        return;
    // The null adder marks a list without an adding function of its own; the overload below passes
    // one.
    H<ChildProperty> child(new List(name, detail::AsBaseMember(member), nullptr, description));
    AddChildProperty(child);
    AddMethod(new AddChildClassMethod<typename List::T>(child.GetPtr()));
}

// The constraint keeps a text given as third argument from being taken for an adder.
template <class C, class Owner, class A>
    requires std::is_member_function_pointer_v<A>
void StdClass::AddChildHandleList(const std::u16string& name, C Owner::*member, A adder,
                                  const std::u16string& description)
{
    using List = ChildPropertyPtrList<C>;
    if (!CheckRegistered())
        return;
    // The adder is cast twice: first to a member of ManipulatedObject, then to the one Adder type
    // of the list, which rejects other signatures.
    H<ChildProperty> child(new List(name, detail::AsBaseMember(member),
                                    static_cast<typename List::Adder>(detail::AsBaseFunction(adder)), description));
    AddChildProperty(child);
    AddMethod(new AddChildClassMethod<typename List::T>(child.GetPtr()));
}

// Unlike the handle lists, a list of records gets no method for adding a child.
template <class C, class Owner>
void StdClass::AddChildRecordList(const std::u16string& name, C Owner::*member, const std::u16string& description)
{
    if (CheckRegistered())
        AddChildProperty(new ChildPropertyList<C>(name, detail::AsBaseMember(member), description));
}

} // namespace x
