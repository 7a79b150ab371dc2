/*
 * Cuts a text to its maximum length and keeps the list of secrets in step with the value: what is
 * added when set is removed when replaced or destroyed.
 */
#include "script/console/zoStringVar.h"

#include "base/xSecrets.h"

namespace zo {

StringVar::StringVar(const std::u16string& defaultValue, int32_t maxLength)
    : Var(defaultValue), maxLength_(maxLength)
{
}

StringVar::~StringVar()
{
    if (secret_ && !value_.empty())
        x::RemoveSecret(value_);
}

void StringVar::Set(const std::u16string& value)
{
    std::u16string text = value;
    if (maxLength_ > 0 && text.size() > static_cast<size_t>(maxLength_))
        text.resize(static_cast<size_t>(maxLength_));
    if (!secret_) {
        x::script::StringVar::Set(text);
        return;
    }
    const std::u16string old = value_;
    x::script::StringVar::Set(text);
    // Compared after the base call, so a value the base leaves as it was causes no change in the
    // list.
    if (value_ == old)
        return;
    if (!old.empty())
        x::RemoveSecret(old);
    if (!value_.empty())
        x::AddSecret(value_);
}

void StringVar::Print()
{
    if (secret_)
        x::script::PrintFunc(u"\"********\"");
    else
        x::script::StringVar::Print();
}

void StringVar::SetSecret()
{
    // A second call would add the same value twice.
    if (secret_)
        return;
    secret_ = true;
    if (!value_.empty())
        x::AddSecret(value_);
}

} // namespace zo
