/*
 * The four kinds of script value share one path: ReadFrom decodes a raw value and hands it to the
 * virtual Set, which drops it when the variable is read-only or already holds it, and otherwise
 * stores it and raises changed_. Print formats what the virtual Get returns and passes the text to
 * PrintFunc.
 */
#include "script/xScriptVar.h"

#include "base/xFormat.h"
#include "base/xStream.h"

namespace x::script {

namespace {
// Print calls PrintFunc without a null test, so the pointer needs a target from the start.
void PrintNothing(const std::u16string&) {}
} // namespace

PrintFunction PrintFunc = &PrintNothing;

bool Var::TestAndClearChanged()
{
    // A new variable starts with changed_ true, so the first call reports a change even if Set
    // never ran.
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

void IntVar::Print() { PrintFunc(FormatString(u"%d", Get())); }

void IntVar::ReadFrom(Stream& stream)
{
    int32_t value = 0;
    stream >> value;
    Set(value);
}

void IntVar::Set(int32_t value)
{
    if (readOnly_ || value == value_)
        return;
    value_ = value;
    changed_ = true;
}

void BoolVar::Print() { PrintFunc(FormatString(u"%d", Get() ? 1 : 0)); }

void BoolVar::ReadFrom(Stream& stream)
{
    bool value = false;
    stream >> value;
    Set(value);
}

void BoolVar::Set(bool value)
{
    if (readOnly_ || value == value_)
        return;
    value_ = value;
    changed_ = true;
}

void RealVar::Print() { PrintFunc(FormatString(u"%lf", Get())); }

void RealVar::ReadFrom(Stream& stream)
{
    double value = 0;
    stream >> value;
    Set(value);
}

void RealVar::Set(double value)
{
    if (readOnly_ || value == value_)
        return;
    value_ = value;
    changed_ = true;
}

void StringVar::Print()
{
    std::u16string text(1, u'"');
    text.append(Get()).append(1, u'"');
    PrintFunc(text);
}

void StringVar::ReadFrom(Stream& stream)
{
    std::u16string value;
    stream.ReadString(value);
    Set(value);
}

void StringVar::Set(const std::u16string& value)
{
    if (readOnly_ || value == value_)
        return;
    value_ = value;
    changed_ = true;
}

} // namespace x::script
