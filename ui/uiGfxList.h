#pragma once
#include "ui/uiGfxImage.h"
#include "ui/uiGfxRect.h"
#include "ui/uiGfxSlider.h"
#include "ui/uiGfxText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// An interface picture over the rectangle, its texture found through the packs and loaded
// without the user's quality settings; without the file the picture has no texture.
x::H<zo::Image> LoadInterfaceImage(const std::u16string& fileName, const x::Vector4_<float>& rect);

// The skinned list box: rows of equal height in the client window, laid out in columns,
// an optional header row, two scroll bars and one selected row. The bars, the client and
// the header window are parts the list drives itself, not entries of its child list.
// A list tells its owner of a clicked (15), activated (16) and newly selected (17) row;
// the id of those events is the row's index, GetItem gives the row.
class GfxList : public x::ImplementType<GfxList, GfxImage> {
public:
    using V4 = x::Vector4_<float>;

    // One row: a rectangle drawn while the list highlights it, a text, and children
    // placed one a column.
    class Node : public x::ImplementType<Node, GfxRect> {
    public:
        static void DescribeClass(x::StdClass& cls);

        Node();
        Node(const Node& other);

        Window* Clone() const override { return MakeClone(*this); }
        bool CanTakeFocus() override { return true; }
        void Render(int32_t pass) override;
        void RenderSelf(int32_t pass) override;
        void OnMouseMove(EventList& list) override;
        bool OnPress(EventList& list, bool byMouse) override;
        void OnDoubleClick(EventList& list) override;

        void SetText(const std::u16string& value) { text.str = value; }
        void SetSelectable(bool value) { selectable = value; }

        GfxText text;
        bool highlighted = false;
        bool selectable = true;
        int32_t index = 0;
        // The cell layout its cells were last placed under by PlaceRows; 0 for none. A copy
        // starts with none.
        uint64_t placedCells = 0;
    };

    struct ScrollState {
        int32_t selectedItem = -1;
        float scrollX = 0;
        float scrollY = 0;
    };

    static void DescribeClass(x::StdClass& cls);

    GfxList();
    // Shares the bars, the client with its rows and the header window with the source.
    GfxList(const GfxList& other);
    ~GfxList() override;

    void OnLoaded() override;
    Window* Clone() const override { return MakeClone(*this); }
    bool SetFocus() override;
    Window* GetFocusedItem() override;
    void SetSize(const V2& value) override;
    void UpdateScreenPositions() override;
    void UpdateChildren(EventList& list) override;
    void UpdateSelf(EventList& list) override;
    void RenderChildren(int32_t pass) override;
    void HandleKeys(EventList& list) override;
    void HandleMouse(EventList& list) override;
    bool OnPress(EventList& list, bool byMouse) override;

    // The row's index, or -1 for no row.
    int32_t AddNode(Node* row, bool update);
    void AddItem(Node* row) { AddNode(row, true); }
    void Clear();
    // Clear, then AddNode(row, false) for each row in order, but a row that is in the list
    // already stays in its storage and its place, and the scroll stays where it is: the
    // caller then calls PlaceRows, which moves only what must move.
    void ReplaceNodes(const std::vector<x::H<Node>>& rows);
    Node* GetItem(int32_t index) const;
    int32_t GetItemCount() const;
    static std::u16string GetRowText(const Node* row) { return row ? row->text.str : std::u16string(); }
    bool SetSelectedItem(int32_t index);
    bool SelectItemAtY(float y);
    ScrollState GetScrollState() const;
    void SetScrollState(const ScrollState& state);

    void SetColumnCount(int32_t count);
    void SetColumnX(int32_t index, float x);
    float GetColumnX(int32_t index) const;
    void SetItemHeight(float value);
    void EnableHeaders(bool enable);
    void SetHeaderCell(int32_t index, Window* window);
    void SetHeaderText(int32_t index, const std::u16string& text);
    Window* FindItem(int32_t itemId);

    void UpdateList();
    // UpdateList for a caller that updates the list right after: the rows get their places
    // and sizes, the walk of the update gives their cells their screen positions.
    void LayOutRows(bool screenPositions);
    // UpdateRect, then the rows laid out under the scroll: a row or cell already in its
    // place is left alone, a row that moves gets its cells' screen positions at once.
    // A rebuild that keeps most rows then costs little more than the rows it changed.
    void PlaceRows();
    void UpdateRect();
    void AttachParts();
    void ShiftHeaders(V2 value);

    // Placement of a list used as a popup on the 640 by 480 screen.
    void FitToItems(const Rect& rect, bool keepPlace, bool useCurrentSize);
    void PlaceBeside(const Rect& rect, V2 size);
    void MoveToPlacement(const Rect& rect, const V2& size, int32_t placement);

    // --- reflected accessors --------------------------------------------------------------
    int32_t GetSelectedItem() const { return selectedItem; }
    void SetSelectedItemProperty(int32_t value);
    float GetItemHeight() const { return itemHeight; }
    float GetItemSpacing() const { return itemSpacing; }
    void SetItemSpacing(float value);
    std::vector<float> GetColumns() const { return columnX; }
    void SetColumns(const std::vector<float>& value);
    float GetSliderWidth() const { return sliderWidth; }
    void SetSliderWidth(float value);
    float GetSliderOffset() const { return sliderOffset; }
    void SetSliderOffset(float value);
    V4 GetBorder() const { return border; }
    void SetBorder(const V4& value);

    x::H<GfxSlider> vSlider;
    x::H<GfxSlider> hSlider;
    x::H<GfxImage> client;
    x::H<Window> headers;
    Colour selectedColor{0.4f, 0.5f, 0.6f, 0.5f};
    int32_t selectedItem = -1;
    float itemHeight = 20;
    float sliderWidth = 20;
    float sliderOffset = 10;
    bool menuMode = false;
    V4 border{0, 0, 0, 0};
    float itemSpacing = 0;
    std::vector<float> columnX;
    float headersHeight = 20;
    bool headersEnabled = false;

protected:
    // The client's entry that sent the event, or null.
    Node* RowOf(const BaseObject* sender) const;
    // A row's 15 or 16 becomes the list's own, appended at the end.
    void RewriteRowEvent(EventList& list, int32_t code);
    // No window of the client can take input in its coming update: the pointer is off the
    // client, neither the focus nor the capture is inside it and nobody watches updates.
    bool ClientUpdateIsQuiet() const;
    // Where the client and its scrolling stood when its update ended.
    struct ClientPlace {
        V2 listScreenPos, clientScreenPos, clientSize, scroll;
        uint32_t layout = 0;
        bool operator==(const ClientPlace&) const = default;
    };
    ClientPlace GetClientPlace();
    // The row's cells in the columns, each as high as a row.
    void PlaceCells(Node& row, float clientWidth);

    bool selectionChanged_ = false;
    int32_t pendingSelection_ = -1;
    // Counts the changes of the rows and their layout.
    uint32_t layoutSerial_ = 0;
    // The client's last update was quiet and reached every row, which left each row and
    // cell where the pass after the list's own input would put it, none of them hovered.
    bool clientSettled_ = false;
    ClientPlace settledPlace_;
    GfxSlider* connectedBar_ = nullptr;
    // What PlaceRows last placed cells by, and that layout's number, unique to the process.
    std::vector<float> placedColumns_;
    float placedItemHeight_ = -1, placedClientWidth_ = -1;
    uint64_t cellLayout_ = 0;
};

} // namespace ui
