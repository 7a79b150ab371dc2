#pragma once
#include "ui/uiWindow.h"

namespace g {

// A row of a statistics list; its columns (children) keep their widths and take the
// row's height.
class GStatNode : public x::ImplementType<GStatNode, ui::Window> {
public:
    static void DescribeClass(x::StdClass& cls);

    ui::Window* Clone() const override { return MakeClone(*this); }
    void SetSize(const V2& value) override;
};

// A two-column statistics list: `offset` holds the two column positions inside every
// row, `itemHeight` the rows' height; the rows keep the places the layout gives them.
class GStatList : public x::ImplementType<GStatList, ui::Window> {
public:
    static void DescribeClass(x::StdClass& cls);

    ui::Window* Clone() const override { return MakeClone(*this); }

    V2 GetOffset() const { return offset; }
    // Places the first two children of every row at the two column positions; any
    // further column stays where it is.
    void SetOffset(V2 value);
    float GetItemHeight() const { return itemHeight; }
    // Every row becomes as wide as the list and this high.
    void SetItemHeight(float value);

private:
    V2 offset{0, 0};
    float itemHeight = 0;
};

} // namespace g
