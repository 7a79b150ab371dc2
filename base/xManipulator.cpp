/*
 * Gives generic access to an object through its class description: values are read and written by
 * property, and children are listed, found, added and removed without knowing the concrete type. A
 * child walk starts with BeginChildren, then loops over IsChildEnd, GetChild and NextChild,
 * crossing the child properties as if they were one list. Adding, removing and membership tests
 * consider only properties that hold references, whereas the walk makes no such distinction.
 */
#include "base/xManipulator.h"

namespace x {

ObjectManipulator ManipulatedObject::GetManipulator() { return ObjectManipulator(this, GetClass()); }

void Property::SetElementText(const std::u16string& text, int32_t element)
{
    description_->SetElementText(object_.Get(), text, element);
}

std::u16string Property::GetElementText(int32_t element) const
{
    return description_->GetElementText(object_.Get(), element);
}

std::u16string Property::GetText() const { return description_->GetText(object_.Get()); }
void Property::SetText(const std::u16string& text) { description_->SetText(object_.Get(), text); }
void Property::WriteBinary(Stream& stream) const { description_->WriteBinary(object_.Get(), stream); }
void Property::ReadBinary(Stream& stream) { description_->ReadBinary(object_.Get(), stream); }

Property ObjectManipulator::GetProperty(int32_t index) const
{
    return Property(object_, class_->GetProperty(index));
}

Property ObjectManipulator::FindProperty(const std::u16string& name) const
{
    return Property(object_, class_->FindProperty(name));
}

H<Method> ObjectManipulator::GetMethod(int32_t index) const
{
    return H<Method>(new Method(object_, class_->GetMethod(index)));
}

// Calls visit on each property that holds references, in index order, and stops at the first true;
// a visitor that returns false throughout sees them all.
template <class Visit>
bool ObjectManipulator::AnyReferenceProperty(Visit visit) const
{
    for (int32_t i = 0; i < class_->GetChildPropertyCount(); ++i) {
        ChildProperty* child = class_->GetChildProperty(i);
        if (child && child->HoldsReferences() && visit(child))
            return true;
    }
    return false;
}

void ObjectManipulator::BeginChildren(ChildWalk& walk) const
{
    walk.property = 0;
    walk.position = ChildPosition();
    // With no child properties the walk stays at index 0, which equals the count, so IsChildEnd is
    // true at once.
    if (class_->GetChildPropertyCount() > 0) {
        Current(walk)->Begin(object_.GetPtr(), walk.position);
        SkipEmpty(walk);
    }
}

ManipulatedObject* ObjectManipulator::GetChild(const ChildWalk& walk) const
{
    return Current(walk)->Get(object_.GetPtr(), walk.position);
}

Class* ObjectManipulator::GetChildClass(const ChildWalk& walk) const
{
    ManipulatedObject* child = GetChild(walk);
    // A null child has no class to ask for, so the one given by the property stands in.
    return child ? child->GetClass() : Current(walk)->GetChildClass();
}

std::u16string ObjectManipulator::GetChildPropertyName(const ChildWalk& walk) const
{
    return Current(walk)->GetName();
}

std::u16string ObjectManipulator::GetChildPropertyDescription(const ChildWalk& walk) const
{
    return Current(walk)->GetDescription();
}

std::u16string ObjectManipulator::GetChildLabel(const ChildWalk& walk) const
{
    return Current(walk)->GetChildLabel(object_.GetPtr(), walk.position);
}

void ObjectManipulator::NextChild(ChildWalk& walk) const
{
    // Needs a walk that is not at its end, because the current property is used before any check.
    Current(walk)->Next(object_.GetPtr(), walk.position);
    SkipEmpty(walk);
}

bool ObjectManipulator::IsChildEnd(const ChildWalk& walk) const
{
    return walk.property >= class_->GetChildPropertyCount();
}

void ObjectManipulator::SkipEmpty(ChildWalk& walk) const
{
    const int32_t count = class_->GetChildPropertyCount();
    // Restores the rule that a walk stands on an entry or at the end. With properties of 0, 2 and
    // 0 children it starts at index 1, and after the second child it passes index 2 and stops at
    // 3, the count. The count is tested first so that no property past the last is used.
    while (walk.property < count && Current(walk)->IsEnd(object_.GetPtr(), walk.position)) {
        if (++walk.property < count) {
            walk.position = ChildPosition();
            Current(walk)->Begin(object_.GetPtr(), walk.position);
        }
    }
}

bool ObjectManipulator::AddChild(ManipulatedObject* child, const std::u16string& childProperty)
{
    ChildProperty* property = class_->FindChildProperty(childProperty);
    return property && property->HoldsReferences() && property->SetChild(object_.GetPtr(), child, true) != nullptr;
}

bool ObjectManipulator::AddChild(ManipulatedObject* child)
{
    // The first property to accept the child ends the search, so later ones are not tried.
    return AnyReferenceProperty(
        [&](ChildProperty* property) { return property->SetChild(object_.GetPtr(), child, true) != nullptr; });
}

void ObjectManipulator::FindChildPropertiesFor(ManipulatedObject* object, std::vector<std::u16string>& names) const
{
    names.clear();
    if (!object)
        return;
    AnyReferenceProperty([&](ChildProperty* property) {
        if (object->GetClass()->IsKindOf(property->GetChildClass()))
            names.push_back(property->GetName());
        return false;
    });
}

bool ObjectManipulator::RemoveChild(ManipulatedObject* child)
{
    // Stops at the first property whose Remove returns an object, so a child held by two
    // properties leaves just one of them per call.
    return AnyReferenceProperty(
        [&](ChildProperty* property) { return property->Remove(object_.GetPtr(), child) != nullptr; });
}

bool ObjectManipulator::HasChild(ManipulatedObject* child) const
{
    ManipulatedObject* owner = object_.GetPtr();
    return AnyReferenceProperty([&](ChildProperty* property) {
        ChildPosition position;
        for (property->Begin(owner, position); !property->IsEnd(owner, position); property->Next(owner, position))
            if (property->Get(owner, position) == child)
                return true;
        return false;
    });
}

ManipulatedObject* ObjectManipulator::FindChildByLabel(const std::u16string& label) const
{
    ChildWalk walk;
    return SeekChildByLabel(label, walk) ? nullptr : GetChild(walk);
}

// True means not found, with the walk at its end; false leaves the walk on the first child with
// that label.
bool ObjectManipulator::SeekChildByLabel(const std::u16string& label, ChildWalk& walk) const
{
    for (BeginChildren(walk); !IsChildEnd(walk); NextChild(walk))
        if (GetChildLabel(walk) == label)
            return false;
    return true;
}

} // namespace x
