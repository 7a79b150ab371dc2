/*
 * Ties several simple lists into one table by keeping their current rows in step. A connected
 * column that reports a new row reaches OnColumnRowChanged, which passes the index to the columns
 * through SetCurrentRow. Placing, updating and drawing go through the columns in order and skip
 * empty handles. The signal connections made in the constructor are undone in the destructor.
 */
#include "ui/uiGfxCustomTextList.h"

#include "ui/uiKeep.h"

#include <algorithm>
#include <string>

namespace ui {

namespace {

// More columns than the screen has pixels would show nothing.
constexpr int32_t kMaxColumns = 640;

std::u16string ColumnName(int32_t i)
{
    const std::string digits = std::to_string(i);
    return u"Column" + std::u16string(digits.begin(), digits.end());
}

} // namespace

void GfxCustomTextList::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxCustomTextList", &x::NewObject<GfxCustomTextList>);
    cls.AddPublicProperty(u"colorSelection", &GfxCustomTextList::colorSelection, u"");
    cls.AddChildHandleList(u"columns", &GfxCustomTextList::columns, u"");
}

GfxCustomTextList::GfxCustomTextList(int32_t columnCount, int32_t order, float height)
    : itemHeight(height), sortOrder(order)
{
    const int32_t n = std::clamp(columnCount, 0, kMaxColumns);
    const V2 s = size.GetValue(), at = pos.GetValue();
    for (int32_t i = 0; i < n; ++i) {
        x::H<GfxSimpleList> column(new GfxSimpleList(order, height));
        // With a width of 300 and three columns each is 100 wide, at offsets 0, 100 and 200.
        column->SetSize({s.x / float(n), s.y});
        column->SetPos({at.x + s.x / float(n) * float(i), at.y}, false);
        column->listName = ColumnName(i);
        column->rowChanged.Connect(this, &GfxCustomTextList::OnColumnRowChanged);
        connected_.push_back(column.GetPtr());
        columns.push_back(column);
    }
}

// The copy shares no column with the source and listens to none.
GfxCustomTextList::GfxCustomTextList(const GfxCustomTextList& other)
    : x::ImplementType<GfxCustomTextList, Window>(other), itemHeight(other.itemHeight),
      colorSelection(other.colorSelection), sortOrder(other.sortOrder)
{
    // Empty handles are dropped, so later columns may move to a lower index. selectedIndex is not
    // taken over and starts at -1.
    for (const x::H<GfxSimpleList>& column : other.columns)
        if (column)
            columns.push_back(x::H<GfxSimpleList>(static_cast<GfxSimpleList*>(column->Clone())));
}

GfxCustomTextList::~GfxCustomTextList()
{
    // Before the clear, which may delete the columns these raw pointers name.
    for (GfxSimpleList* column : connected_)
        column->rowChanged.Disconnect(this, &GfxCustomTextList::OnColumnRowChanged);
    columns.clear();
}

bool GfxCustomTextList::SetCurrentRow(int32_t index, bool backward)
{
    // Set before the loop: a column that reports its change meanwhile comes back with an equal
    // index and goes no further.
    selectedIndex = index;
    bool all = true;
    for (const x::H<GfxSimpleList>& column : columns) {
        if (!column) {
            all = false;
            continue;
        }
        if (!column->SetCurrentRow(column->GetChild(index), backward))
            all = false;
    }
    return all;
}

void GfxCustomTextList::OnColumnRowChanged(int32_t index)
{
    if (index != selectedIndex)
        SetCurrentRow(index, false);
}

void GfxCustomTextList::LayoutColumns()
{
    // The columns start from screenPos, so it must be current first; widths of 100 and 150 put the
    // second at 100 and a third at 250 from the left.
    UpdateScreenPos();
    float x = screenPos.x;
    for (const x::H<GfxSimpleList>& column : columns) {
        if (!column)
            continue;
        column->SetPos({x, screenPos.y}, false);
        column->UpdateScreenPositions();
        x += column->size.GetValue().x;
    }
}

void GfxCustomTextList::SetSize(const V2& value)
{
    Window::SetSize(value);
    LayoutColumns();
}

bool GfxCustomTextList::SetFocus()
{
    if (!columns.empty() && columns.front())
        return columns.front()->SetFocus();
    return Window::SetFocus();
}

bool GfxCustomTextList::OnCancel() { return Window::OnCancel(); }

void GfxCustomTextList::UpdateChildren(EventList& list)
{
    Keep self(this);
    // A handler run by a column may change the list of columns; the copied handles keep the loop
    // and its columns valid.
    const std::vector<x::H<GfxSimpleList>> held = columns;
    for (const x::H<GfxSimpleList>& column : held)
        if (column)
            column->UpdateChildren(list);
}

void GfxCustomTextList::RenderChildren(int32_t pass)
{
    for (const x::H<GfxSimpleList>& column : columns)
        if (column)
            column->RenderChildren(pass);
}

void GfxCustomTextList::RenderSelf(int32_t pass)
{
    for (const x::H<GfxSimpleList>& column : columns)
        if (column)
            column->RenderSelf(pass);
}

} // namespace ui
