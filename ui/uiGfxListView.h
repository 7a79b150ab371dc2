#pragma once
#include "ui/uiGfxFrameWindow.h"
#include "ui/uiGfxSimpleList.h"
#include "ui/uiGfxTreeList.h"

namespace ui {

// A frame around a simple list. Disabled or hidden, it neither updates nor draws the list.
class GfxListView : public GfxFrameWindow {
public:
    explicit GfxListView(GfxSimpleList* list = nullptr, int32_t unused = 0);

    Window* Clone() const override { return MakeClone(*this); }
    bool ShowChildren() override { return enabled && IsVisible(); }

    GfxSimpleList* GetList() const { return x::DynamicCast<GfxSimpleList>(content.GetPtr()); }
    // At the end for -1.
    void InsertNode(GfxListNode* node, int32_t index);
    void RemoveRows(int32_t start, int32_t count);
    Window* GetItem(int32_t index) const;
    int32_t GetItemCount() const;
};

// A frame around a tree list.
class GfxTreeView : public GfxListView {
public:
    explicit GfxTreeView(int32_t sortOrder = 0);

    Window* Clone() const override { return MakeClone(*this); }
    GfxSimpleTreeList* GetTree() const { return x::DynamicCast<GfxSimpleTreeList>(content.GetPtr()); }
};

} // namespace ui
