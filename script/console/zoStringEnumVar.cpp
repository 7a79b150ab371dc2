/*
 * Keeps a text value as an index into a list of entries, each marked supported or not. Set looks
 * the text up and moves the index; Normalize, run by the getters and at the end of the setters,
 * brings the index into the list and off an unsupported entry. Both fall back through
 * SelectPrevious, which calls Set again with the text of a supported entry.
 */
#include "script/console/zoStringEnumVar.h"

namespace zo {

StringEnumVar::StringEnumVar() : StringVar(std::u16string(), 0) {}

StringEnumVar::~StringEnumVar() = default;

void StringEnumVar::AddValue(const std::u16string& text) { entries_.push_back({text, true}); }

int32_t StringEnumVar::Find(const std::u16string& text) const
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].text == text)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool StringEnumVar::AnySupported() const
{
    for (const Entry& entry : entries_) {
        if (entry.supported)
            return true;
    }
    return false;
}

void StringEnumVar::Set(const std::u16string& value)
{
    if (readOnly_)
        return;
    const int32_t found = Find(value);
    if (found < 0) {
        x::script::PrintFunc(u"'" + value + u"': invalid value");
    } else if (!entries_[static_cast<size_t>(found)].supported && !AnySupported()) {
        // Falling back would look for a supported value for ever.
        x::script::PrintFunc(u"'" + value + u"': unsupported value, there are no supported values\n");
        return;
    } else {
        // Moved to the requested entry even when it is unsupported, so that the search starts from
        // there: with "off|nearest|linear" and linear unsupported, index 2 steps back to 1,
        // nearest.
        index_ = found;
        changed_ = true;
        if (!entries_[static_cast<size_t>(found)].supported) {
            SelectPrevious();
            x::script::PrintFunc(u"'" + value + u"': unsupported value, using '" + Get() + u"'");
        }
    }
    Normalize();
}

void StringEnumVar::Normalize()
{
    const int32_t count = static_cast<int32_t>(entries_.size());
    // An empty list ends at -1: this test makes the index 0 and the next one count - 1. An index
    // of 9 among three entries becomes 2.
    if (index_ < 0)
        index_ = 0;
    if (index_ >= count)
        index_ = count - 1;
    if (index_ >= 0 && !entries_[static_cast<size_t>(index_)].supported && AnySupported())
        SelectPrevious();
}

std::u16string StringEnumVar::Get() const
{
    // Reading settles an index that a device check left on an unsupported value.
    const_cast<StringEnumVar*>(this)->Normalize();
    return index_ < 0 ? std::u16string() : entries_[static_cast<size_t>(index_)].text;
}

void StringEnumVar::SetIndex(int32_t index)
{
    index_ = index;
    changed_ = true;
    Normalize();
}

int32_t StringEnumVar::GetIndex() const
{
    const_cast<StringEnumVar*>(this)->Normalize();
    return index_;
}

void StringEnumVar::SelectStep(int32_t step)
{
    const int32_t count = static_cast<int32_t>(entries_.size());
    for (int32_t k = 1; k < count; ++k) {
        // Adding count before the second % keeps the result from going negative: from index 0 with
        // step -1 and three entries, -1 % 3 is -1 and becomes 2, the last entry.
        const int32_t i = ((index_ + step * k) % count + count) % count;
        if (entries_[static_cast<size_t>(i)].supported) {
            Set(entries_[static_cast<size_t>(i)].text);
            return;
        }
    }
    // The loop leaves out the current entry, so a list of one gets here untried.
    Set(count == 1 && entries_[0].supported ? entries_[0].text : std::u16string());
}

void StringEnumVar::SelectNext() { SelectStep(1); }

void StringEnumVar::SelectPrevious() { SelectStep(-1); }

void StringEnumVar::SetSupported(int32_t index, bool supported)
{
    if (index >= 0 && index < static_cast<int32_t>(entries_.size()))
        entries_[static_cast<size_t>(index)].supported = supported;
}

bool StringEnumVar::IsSupported(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(entries_.size()) && entries_[static_cast<size_t>(index)].supported;
}

} // namespace zo
