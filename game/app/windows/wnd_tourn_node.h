#pragma once
#include "ui/uiGfxImage.h"

#include <cstdint>
#include <string>

namespace g {

// One cell of the tournament ladder: a name (child 0) and a score (child 1), both labels.
class WndTournNode : public x::ImplementType<WndTournNode, ui::GfxImage> {
public:
    static void DescribeClass(x::StdClass& cls);

    Window* Clone() const override { return MakeClone(*this); }
    void SetSize(const V2& value) override;

    // A negative number leaves the score empty.
    void SetEntry(const std::u16string& text, int32_t number);
};

} // namespace g
