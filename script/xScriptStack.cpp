/*
 * Takes values off the back of the script's stack; popping stops at the floor, truncating does
 * not.
 */
#include "script/xScriptStack.h"

#include "base/xAssert.h"

namespace x::script {

H<Var> Stack::Pop()
{
    if (values_.size() <= floor_)
        AssertionFailed(u"xScriptStack", __LINE__);
    H<Var> value = std::move(values_.back());
    values_.pop_back();
    return value;
}

bool Stack::TryPop(H<Var>& value)
{
    if (values_.size() <= floor_)
        return false;
    value = std::move(values_.back());
    values_.pop_back();
    return true;
}

// A size at or above the current one changes nothing.
void Stack::Truncate(size_t size)
{
    while (values_.size() > size)
        values_.pop_back();
}

} // namespace x::script
