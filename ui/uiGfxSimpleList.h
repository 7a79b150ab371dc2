#pragma once
#include "base/xEvent.h"
#include "ui/uiGfxImage.h"
#include "ui/uiGfxLabel.h"

#include <cstdint>
#include <string>

namespace ui {

class GfxSimpleList;

// A row of a simple list: a small label the list stacks and selects. Derived rows act
// on the hooks.
class GfxListNode : public x::ImplementType<GfxListNode, GfxLabel> {
public:
    static void DescribeClass(x::StdClass& cls);

    explicit GfxListNode(const std::u16string& text = u"", const Colour& colour = {1, 1, 1, 1});

    Window* Clone() const override { return MakeClone(*this); }
    bool CanTakeFocus() override { return true; }
    void UpdateChildren(EventList& list) override;
    // Rows wholly outside the list are not drawn at all.
    void Render(int32_t pass) override;
    bool OnCancel() override;
    bool OnPress(EventList& list, bool byMouse) override;
    bool OnContextPress(EventList& list, bool byMouse) override;

    virtual void Layout(float y);
    virtual void Activate() {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}

    GfxSimpleList* GetList() const;
    bool IsCurrent() const;
    // Whether the row's screen rectangle overlaps the list's.
    bool InsideList();
};

// A light list whose rows are its own children, one item height apart, with one current
// row on a coloured band. Inside a frame window it drives the frame's bars.
class GfxSimpleList : public x::ImplementType<GfxSimpleList, GfxImage> {
public:
    static void DescribeClass(x::StdClass& cls);

    explicit GfxSimpleList(int32_t sortOrder = 0, float itemHeight = 14);
    GfxSimpleList(const GfxSimpleList& other);
    ~GfxSimpleList() override;

    Window* Clone() const override { return MakeClone(*this); }
    bool SetFocus() override;
    void SetSize(const V2& value) override { size.SetOffset(value); }
    void UpdateChildren(EventList& list) override;
    void RenderChildren(int32_t pass) override;
    void RenderSelf(int32_t pass) override;
    bool OnCancel() override;
    void HandleKeys(EventList& list) override;

    // True when the list scrolled to show the row.
    bool SetCurrentRow(Window* row, bool backward);
    bool SelectRowAtY(float y, bool backward);
    void InsertNode(GfxListNode* node, const Window* after, bool relayout);
    void Relayout(const Window* from);
    void RemoveRows(int32_t start, int32_t count);
    void FitFrame();
    void SelectParentOrPreviousTop();
    void SelectNextAtSameLevel();

    GfxListNode* GetCurrentRow() const { return currentRow.Get(); }
    float GetItemHeight() const { return itemHeight; }
    int32_t GetSortOrder() const { return sortOrder; }
    // The live rows in order.
    int32_t RowCount() const;

    x::Event<int32_t> rowChanged;
    // Weak: a row that dies stops being current.
    x::WH<GfxListNode> currentRow;
    float itemHeight = 14;
    Colour colorSelection{0.4f, 0.5f, 0.6f, 0.5f};
    int32_t sortOrder = 0;
    std::u16string listName;

protected:
    // Scrolls the frame that holds the list by a step of its vertical value; the old value
    // when the list has no frame.
    void ScrollFrameBy(float step);
};

} // namespace ui
