/*
 * Shares a cell's area between two children and writes their texts. Both are looked up by index on
 * each call, and a missing one is skipped, so a layout may leave either out.
 */
#include "game/app/windows/wnd_tourn_node.h"

#include "base/xStr.h"
#include "ui/uiGfxLabel.h"

namespace g {

void WndTournNode::DescribeClass(x::StdClass& cls) { cls.Register(u"WndTournNode", &x::NewObject<WndTournNode>); }

void WndTournNode::SetSize(const V2& value)
{
    GfxImage::SetSize(value);
    if (GetChildCount() == 0)
        return;
    const V2 s = size.GetValue();
    if (Window* name = GetChild(0)) {
        name->SetPos({0, 0}, true);
        name->SetSize({s.x - 50, s.y});
    }
    if (Window* score = GetChild(1)) {
        score->SetPos({50, 0}, true);
        score->SetSize({45, s.y});
    }
}

void WndTournNode::SetEntry(const std::u16string& text, int32_t number)
{
    if (auto* name = x::DynamicCast<ui::GfxLabel>(GetChild(0)))
        name->SetText(text);
    // Zero is a real score and shows as "0"; only numbers below it blank the label.
    if (auto* score = x::DynamicCast<ui::GfxLabel>(GetChild(1)))
        score->SetText(number < 0 ? std::u16string() : x::IntToStr(number));
}

} // namespace g
