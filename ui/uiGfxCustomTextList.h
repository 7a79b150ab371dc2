#pragma once
#include "ui/uiGfxSimpleList.h"

#include <vector>

namespace ui {

// Simple lists side by side as columns whose current rows move together. The columns are
// not children: the text list updates and draws them itself.
class GfxCustomTextList : public x::ImplementType<GfxCustomTextList, Window> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxCustomTextList() : GfxCustomTextList(0, 0, 14) {}
    GfxCustomTextList(int32_t columnCount, int32_t sortOrder, float itemHeight);
    GfxCustomTextList(const GfxCustomTextList& other);
    ~GfxCustomTextList() override;

    Window* Clone() const override { return MakeClone(*this); }
    bool SetFocus() override;
    void SetSize(const V2& value) override;
    void UpdateChildren(EventList& list) override;
    void RenderChildren(int32_t pass) override;
    void RenderSelf(int32_t pass) override;
    bool OnCancel() override;

    // True only when every column took its row at the index.
    bool SetCurrentRow(int32_t index, bool backward);
    void OnColumnRowChanged(int32_t index);
    void LayoutColumns();

    int32_t selectedIndex = -1;
    float itemHeight = 14;
    Colour colorSelection{0.4f, 0.5f, 0.6f, 0.5f};
    int32_t sortOrder = 0;
    std::vector<x::H<GfxSimpleList>> columns;

private:
    std::vector<GfxSimpleList*> connected_;
};

} // namespace ui
