#pragma once
#include "ui/uiGfxDialog.h"

namespace g {

// The players registered for a tournament; the list fills itself.
class WndRegPlayersList : public x::ImplementType<WndRegPlayersList, ui::GfxDialog> {
public:
    static void DescribeClass(x::StdClass& cls);

    WndRegPlayersList() = default;
    WndRegPlayersList(const WndRegPlayersList& other) : x::ImplementType<WndRegPlayersList, ui::GfxDialog>(other) {}

    Window* Clone() const override { return MakeClone(*this); }
};

} // namespace g
