/*
 * Adapts the ways an owner holds its children (embedded object, handle, getter and setter,
 * container of handles, vector of records) to one ChildProperty interface, so that generic code
 * need not know the member's type. These classes store only pointers to members, so the owner is
 * passed into the calls and a ChildPosition carries the place between them. A walk goes Begin,
 * then IsEnd, Get and Next in turn. Single children use index 0, handle containers a stored
 * iterator, and record vectors an index. A null result from SetChild means refusal; what a
 * non-null one points to differs by kind.
 */
#pragma once
#include "base/xReflection.h"
#include "base/xStr.h"

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace x {

// A container that lives in another part of the same object; the owner's constructor
// points it there. A child list over a proxy works on the container it points to.
template <class C>
class ContainerProxy {
public:
    using Container = C;

    ContainerProxy() = default;
    explicit ContainerProxy(C* container) : container_(container) {}
    void Set(C* container) { container_ = container; }
    C* Get() const { return container_; }

private:
    // Not owned. A plain copy of the proxy still points at the source object's container, so a
    // copied owner has to call Set again.
    C* container_ = nullptr;
};

namespace detail {

// Lets a list reach its container the same way whether the member is the container or a proxy to
// it; this general form is the direct case.
template <class C>
struct ContainerOf {
    using Type = C;
    static C& Of(C& member) { return member; }
};

template <class C>
struct ContainerOf<ContainerProxy<C>> {
    using Type = C;
    // The proxy must have been pointed at a container before any list call, because null would be
    // dereferenced here.
    static C& Of(ContainerProxy<C>& proxy) { return *proxy.Get(); }
};

// Selects insert over push_back, which a set does not have. Only std::set matches, with any
// comparator or allocator.
template <class C>
struct IsSet : std::false_type {};
template <class K, class L, class A>
struct IsSet<std::set<K, L, A>> : std::true_type {};

// Declared without a body, so that a list or handle property over anything but H<T> fails to
// compile.
template <class H>
struct HandleTarget;
template <class T>
struct HandleTarget<H<T>> {
    using Type = T;
};

// Refuses a child that is not kind of T, with the warning unless quiet.
template <class T>
T* CheckedChild(ManipulatedObject* child, bool quiet)
{
    // A null child gives null as a wrong one does, but without the warning, so the caller sees the
    // same refusal for both.
    T* typed = child ? DynamicCast<T>(child) : nullptr;
    if (!typed && child && !quiet)
        ChildProperty::LogWrongChild(T::GetStaticClass(), child->GetClass());
    return typed;
}

} // namespace detail

// An object embedded in the owner. Each time it is handed out it gains a reference that
// is never given back, so that handles taken to it and dropped never make it die: it
// dies only with its owner.
template <class T>
class ChildPropertyObj : public ScalarChildProperty {
public:
    using Member = T ManipulatedObject::*;

    // Members are typed against ManipulatedObject, so a derived class's member pointer has to be
    // cast to fit. Every object passed in later must really be of that derived class, or the
    // access is undefined. The same holds for the other kinds below.
    ChildPropertyObj(std::u16string name, Member member, std::u16string description = {})
        : ScalarChildProperty(std::move(name), std::move(description)), member_(member) {}

    Class* GetChildClass() const override { return T::GetStaticClass(); }
    std::u16string GetChildTypeName() const override { return T::GetStaticClass()->GetName(); }
    ManipulatedObject* AddDefault(ManipulatedObject* object) override { return HandOut(object); }
    // The embedded object cannot be replaced, so the offered child is ignored and the existing one
    // handed out.
    ManipulatedObject* SetChild(ManipulatedObject* object, ManipulatedObject*, bool) override { return HandOut(object); }
    ManipulatedObject* Get(ManipulatedObject* object, const ChildPosition&) const override { return HandOut(object); }
    void Seek(ManipulatedObject* object, ManipulatedObject* child, ChildPosition& position) const override
    {
        // Compares addresses directly instead of going through HandOut, which would add a lasting
        // reference for a mere search.
        position.index = child == &(object->*member_) ? 0 : 1;
    }
    // An embedded object cannot leave its owner, so there is nothing to remove here or in Clear.
    bool Erase(ManipulatedObject*, ChildPosition&) override { return false; }
    void Clear(ManipulatedObject*) override {}

private:
    ManipulatedObject* HandOut(ManipulatedObject* object) const
    {
        T& embedded = object->*member_;
        embedded.AddRef();
        return &embedded;
    }

    Member member_;
};

// What the two single-handle kinds share: the child class, the null default, and the
// visit of their one child through Get.
template <class T>
class HandleChildProperty : public ScalarChildProperty {
public:
    using ScalarChildProperty::ScalarChildProperty;

    Class* GetChildClass() const override { return T::GetStaticClass(); }
    std::u16string GetChildTypeName() const override { return u"H_" + T::GetStaticClass()->GetName(); }
    ManipulatedObject* AddDefault(ManipulatedObject*) override { return nullptr; }
    void Seek(ManipulatedObject* object, ManipulatedObject* child, ChildPosition& position) const override
    {
        // Both Get overrides below ignore the position, so it may still be unset here. The test of
        // child keeps a search for null from matching an empty handle: it ends at 1, not found.
        position.index = child && child == Get(object, position) ? 0 : 1;
    }
    bool Erase(ManipulatedObject* object, ChildPosition& position) override
    {
        // Index 0 is the only place a child can have. True is returned even if the member was
        // already empty.
        if (position.index != 0)
            return false;
        Drop(object);
        return true;
    }
    // Leaves the child in place; emptying the member goes through Erase at index 0.
    void Clear(ManipulatedObject*) override {}
    bool HoldsReferences() const override { return true; }

protected:
    // Called by Erase once the index is checked; each kind empties its member in its own way.
    virtual void Drop(ManipulatedObject* object) = 0;
};

// One strong handle of the owner.
template <class HT>
class ChildPropertySmartPtr : public HandleChildProperty<typename detail::HandleTarget<HT>::Type> {
public:
    using T = typename detail::HandleTarget<HT>::Type;
    using Member = HT ManipulatedObject::*;

    ChildPropertySmartPtr(std::u16string name, Member member, std::u16string description = {})
        : HandleChildProperty<T>(std::move(name), std::move(description)), member_(member) {}

    ManipulatedObject* SetChild(ManipulatedObject* object, ManipulatedObject* child, bool quiet) override
    {
        T* typed = detail::CheckedChild<T>(child, quiet);
        // A refused child leaves the present one held. Passing null therefore does not empty the
        // handle; Erase does.
        if (!typed)
            return nullptr;
        object->*member_ = typed;   // the same child again changes nothing
        // Success is reported with the owner here, while the getter and setter kind below returns
        // the child, so callers can rely only on the result being non-null.
        return object;
    }
    ManipulatedObject* Get(ManipulatedObject* object, const ChildPosition&) const override
    {
        return (object->*member_).GetPtr();
    }

private:
    void Drop(ManipulatedObject* object) override { (object->*member_).Reset(); }

    Member member_;
};

// One child through a getter and a setter of the owner, which keeps it as it likes.
template <class HT, class G, class S>
class ChildPropertyProtectedSmartPtr : public HandleChildProperty<typename detail::HandleTarget<HT>::Type> {
public:
    using T = typename detail::HandleTarget<HT>::Type;

    // G and S are pointers to member functions called on a ManipulatedObject, so accessors of a
    // derived class need the same cast as members do.
    ChildPropertyProtectedSmartPtr(std::u16string name, G getter, S setter, std::u16string description = {})
        : HandleChildProperty<T>(std::move(name), std::move(description)), getter_(getter), setter_(setter) {}

    ManipulatedObject* SetChild(ManipulatedObject* object, ManipulatedObject* child, bool quiet) override
    {
        T* typed = detail::CheckedChild<T>(child, quiet);
        if (!typed)
            return nullptr;
        (object->*setter_)(typed);
        // Reports success once the setter has run, whatever the owner made of the child; Get asks
        // the getter afresh.
        return typed;
    }
    ManipulatedObject* Get(ManipulatedObject* object, const ChildPosition&) const override
    {
        return (object->*getter_)();
    }

private:
    // Removal is a call with null, so the owner's setter must accept it.
    void Drop(ManipulatedObject* object) override { (object->*setter_)(nullptr); }

    G getter_;
    S setter_;
};

// A container of handles: a vector, a list, a set or a proxy of one. The position keeps
// the index from 0 and the element's place in the container.
template <class C>
class ChildPropertyPtrList : public ChildProperty {
public:
    using Container = typename detail::ContainerOf<C>::Type;
    using HT = typename Container::value_type;
    using T = typename detail::HandleTarget<HT>::Type;
    using Member = C ManipulatedObject::*;
    using Adder = void (ManipulatedObject::*)(T*);
    using Iterator = typename Container::iterator;

    // Without an adder, children go straight into the container; with one, the owner's method
    // takes over the insertion entirely.
    ChildPropertyPtrList(std::u16string name, Member member, Adder adder = nullptr, std::u16string description = {})
        : ChildProperty(std::move(name), std::move(description)), member_(member), adder_(adder) {}

    Class* GetChildClass() const override { return T::GetStaticClass(); }
    std::u16string GetChildTypeName() const override { return u"Container_H_" + T::GetStaticClass()->GetName(); }
    ManipulatedObject* AddDefault(ManipulatedObject*) override { return nullptr; }
    ManipulatedObject* SetChild(ManipulatedObject* object, ManipulatedObject* child, bool quiet) override
    {
        T* typed = detail::CheckedChild<T>(child, quiet);
        if (!typed)
            return nullptr;
        // The choice between set and sequence is made at compile time, since push_back on a set
        // would not compile.
        if (adder_) {
            (object->*adder_)(typed);   // the owner links the child itself
        } else if constexpr (detail::IsSet<Container>::value) {
            // A child equal to one already in the set adds nothing, yet the result is still the
            // owner. A sequence takes the same child twice.
            Of(object).insert(HT(typed));
        } else {
            Of(object).push_back(HT(typed));
        }
        return object;
    }
    void Begin(ManipulatedObject* object, ChildPosition& position) const override
    {
        position.index = 0;
        Store(position, Of(object).begin());
    }
    ManipulatedObject* Get(ManipulatedObject* object, const ChildPosition& position) const override
    {
        if (IsEnd(object, position))
            return nullptr;
        // The end iterator must not be dereferenced, hence the check above. Null can thus mean the
        // end or an empty handle; IsEnd tells them apart.
        return Load(position)->GetPtr();
    }
    std::u16string GetChildLabel(ManipulatedObject*, const ChildPosition& position) const override
    {
        return GetName() + u"[" + IntToStr(position.index) + u"]";
    }
    void Next(ManipulatedObject* object, ChildPosition& position) const override
    {
        // Advancing past the end is undefined for an iterator, so a finished position stays where
        // it is.
        if (IsEnd(object, position))
            return;
        // The index feeds the label, while the iterator decides the place; they have to move
        // together.
        ++position.index;
        Store(position, std::next(Load(position)));
    }
    bool IsEnd(ManipulatedObject* object, const ChildPosition& position) const override
    {
        // Compares with the end as it is now. If a vector has reallocated since the position was
        // stored, the iterator is invalid and the walk must start again with Begin.
        return Load(position) == Of(object).end();
    }
    // Stops at the first match, or at the end when there is none. Among A, B, C a search for C
    // leaves index 2. Unlike the single-handle kinds, a search for null finds the first empty
    // handle.
    void Seek(ManipulatedObject* object, ManipulatedObject* child, ChildPosition& position) const override
    {
        for (Begin(object, position); !IsEnd(object, position); Next(object, position))
            if (Load(position)->GetPtr() == child)
                return;
    }
    bool Erase(ManipulatedObject* object, ChildPosition& position) override
    {
        if (IsEnd(object, position))
            return false;
        Container& container = Of(object);
        const size_t before = container.size();
        // The container returns the element after the erased one, so the position already names
        // the next child. Erasing B from A, B, C at index 1 leaves index 1 on C; a loop that
        // erases must not call Next as well.
        Store(position, container.erase(Load(position)));
        // True only if the container is exactly one element shorter than before.
        return container.size() + 1 == before;
    }
    void Clear(ManipulatedObject* object) override { Of(object).clear(); }
    int32_t GetCount(ManipulatedObject* object) const override { return static_cast<int32_t>(Of(object).size()); }
    bool HoldsReferences() const override { return true; }

private:
    // Positions hold the iterator's raw bytes, so a larger iterator, or one with its own copy
    // logic, is stopped at compile time.
    static_assert(sizeof(Iterator) <= sizeof(uintptr_t) && std::is_trivially_copyable_v<Iterator>,
                  "a container position must fit the position record");

    Container& Of(ManipulatedObject* object) const { return detail::ContainerOf<C>::Of(object->*member_); }
    // Iterators are trivially copyable (asserted above), so their bytes may travel.
    static void Store(ChildPosition& position, Iterator it)
    {
        std::memcpy(&position.position, static_cast<const void*>(&it), sizeof it);
    }
    // The bytes carry no type or owner. The position must have been filled by this property for
    // the same object, since comparing iterators of different containers is undefined.
    static Iterator Load(const ChildPosition& position)
    {
        Iterator it;
        std::memcpy(static_cast<void*>(&it), &position.position, sizeof it);
        return it;
    }

    Member member_;
    Adder adder_;
};

// A vector of reflected records held by value. A record handed out gains a reference
// that is never given back, as an embedded object does.
template <class C>
class ChildPropertyList : public ChildProperty {
public:
    using T = typename C::value_type;
    using Member = C ManipulatedObject::*;

    ChildPropertyList(std::u16string name, Member member, std::u16string description = {})
        : ChildProperty(std::move(name), std::move(description)), member_(member) {}

    Class* GetChildClass() const override { return T::GetStaticClass(); }
    std::u16string GetChildTypeName() const override { return u"Container_" + T::GetStaticClass()->GetName(); }
    ManipulatedObject* AddDefault(ManipulatedObject* object) override
    {
        C& records = object->*member_;
        // Growing the vector can move all records to new memory, so a pointer handed out earlier
        // must not be used past this call.
        records.push_back(T());
        // Counted on the stored record, not on the temporary it was made from.
        records.back().AddRef();
        return &records.back();
    }
    // Records are only ever made by AddDefault.
    ManipulatedObject* SetChild(ManipulatedObject*, ManipulatedObject* child, bool) override { return child; }
    // The index alone marks the place, so a position outlives a reallocation of the vector, unlike
    // a stored iterator.
    void Begin(ManipulatedObject*, ChildPosition& position) const override { position.index = 0; }
    ManipulatedObject* Get(ManipulatedObject* object, const ChildPosition& position) const override
    {
        if (IsEnd(object, position))
            return nullptr;
        T& record = (object->*member_)[static_cast<size_t>(position.index)];
        record.AddRef();
        return &record;
    }
    std::u16string GetChildLabel(ManipulatedObject*, const ChildPosition& position) const override
    {
        return GetName() + u"[" + IntToStr(position.index) + u"]";
    }
    void Next(ManipulatedObject*, ChildPosition& position) const override { ++position.index; }
    bool IsEnd(ManipulatedObject* object, const ChildPosition& position) const override
    {
        // A negative index counts as past the end too, which makes Get and Erase refuse it.
        return position.index < 0 || static_cast<size_t>(position.index) >= (object->*member_).size();
    }
    void Seek(ManipulatedObject* object, ManipulatedObject*, ChildPosition& position) const override
    {
        position.index = static_cast<int32_t>((object->*member_).size());
    }
    bool Erase(ManipulatedObject* object, ChildPosition& position) override
    {
        if (IsEnd(object, position))
            return false;
        C& records = object->*member_;
        const size_t before = records.size();
        // Later records move down one place, so the unchanged index now names the next record:
        // erasing 1 of 0, 1, 2 puts the old 2 at 1. Pointers to the erased record or later ones no
        // longer hold.
        records.erase(records.begin() + position.index);
        return records.size() + 1 == before;
    }
    // Destroys the records whatever their reference counts, so pointers handed out before end
    // here.
    void Clear(ManipulatedObject* object) override { (object->*member_).clear(); }
    int32_t GetCount(ManipulatedObject* object) const override
    {
        return static_cast<int32_t>((object->*member_).size());
    }

private:
    Member member_;
};

} // namespace x
