#pragma once
#include "script/console/zoStringVar.h"

#include <string>
#include <vector>

namespace zo {

// A text limited to a list of allowed values, each of which the device may not support.
// The value is the text of the entry at the current index; an unknown text keeps the
// index, an unsupported one falls back to the nearest supported entry before it.
class StringEnumVar : public StringVar {
public:
    struct Entry {
        std::u16string text;
        bool supported = true;
    };

    StringEnumVar();
    ~StringEnumVar() override;

    void Set(const std::u16string& value) override;
    std::u16string Get() const override;

    void AddValue(const std::u16string& text);
    void SetIndex(int32_t index);
    int32_t GetIndex() const;
    void SelectNext();
    void SelectPrevious();

    // Device checks mark the values they cannot do.
    void SetSupported(int32_t index, bool supported);
    bool IsSupported(int32_t index) const;
    int32_t Find(const std::u16string& text) const;   // -1 when not a value
    const std::vector<Entry>& GetEntries() const { return entries_; }

protected:
    void Normalize();
    bool AnySupported() const;
    void SelectStep(int32_t step);

    std::vector<Entry> entries_;
    int32_t index_ = -1;
};

} // namespace zo
