/*
 * Default behaviour shared by child properties and reflected methods: removing a child is built
 * from the Seek, IsEnd and Erase that each concrete property supplies, and arguments are reached
 * through a checked index.
 */
#include "base/xMembers.h"

#include "base/xLogOutput.h"
#include "base/xReflection.h"

#include <stdexcept>

namespace x {

ManipulatedObject* ChildProperty::Remove(ManipulatedObject* object, ManipulatedObject* child)
{
    ChildPosition position;
    Seek(object, child, position);
    // A position at the end after Seek counts as not found, so Erase is skipped; that case and a
    // refused Erase both give null.
    if (!IsEnd(object, position) && Erase(object, position))
        return child;
    return nullptr;
}

std::u16string ChildProperty::GetChildLabel(ManipulatedObject*, const ChildPosition&) const
{
    return name_;
}

void ChildProperty::LogWrongChild(const Class* expected, const Class* found)
{
    LogOutput(u"^3'" + (expected ? expected->GetName() : std::u16string()) + u"' : expected, but '" +
              (found ? found->GetName() : std::u16string()) + u"' found\n");
}

H<MethodArgument> ClassMethod::GetArgument(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= arguments_.size())
        throw std::out_of_range("x::ClassMethod::GetArgument");
    return arguments_[static_cast<size_t>(index)];
}

void ClassMethod::ClearArguments()
{
    for (const H<MethodArgument>& argument : arguments_)
        argument->Clear();
}

} // namespace x
