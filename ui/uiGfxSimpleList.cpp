/*
 * Stacks rows one below another, keeps one of them current, and moves that choice by mouse,
 * keyboard or call. Presses and keys lead to SetCurrentRow, which scrolls the surrounding frame,
 * notifies the old and the new row, passes the focus on and fires rowChanged. Relayout places the
 * visible rows and then lets FitFrame derive the frame's bars from the row sizes. The weak
 * currentRow is the state both classes share: a row asks the list for it to tell a selecting press
 * from an activating one. After rows are removed or hidden, Relayout has to run before the
 * positions fit again.
 */
#include "ui/uiGfxSimpleList.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiClip.h"
#include "ui/uiGfxFrameWindow.h"
#include "ui/uiGfxTreeList.h"
#include "ui/uiKeep.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Multiplied by the row height in UpdateChildren: with rows 14 high, a wheel value of 1 scrolls 42
// units.
constexpr float kRowsPerNotch = 3;

} // namespace

// --- the row -------------------------------------------------------------------------------------

void GfxListNode::DescribeClass(x::StdClass& cls) { cls.Register(u"GfxListNode", &x::NewObject<GfxListNode>); }

GfxListNode::GfxListNode(const std::u16string& value, const Colour& colour)
{
    SetText(value);
    SetTextScale(0.6f);
    SetTextColor(colour);
}

// Null when the parent is not a simple list, so callers test the result before using it.
GfxSimpleList* GfxListNode::GetList() const { return x::DynamicCast<GfxSimpleList>(GetParent()); }

bool GfxListNode::IsCurrent() const
{
    const GfxSimpleList* list = GetList();
    return list && list->GetCurrentRow() == this;
}

bool GfxListNode::InsideList()
{
    GfxSimpleList* list = GetList();
    // Without a list there is nothing to cut the row, so it counts as inside and Render still
    // draws it.
    if (!list)
        return true;
    Rect r = GetScreenRect();
    r.Intersect(list->GetScreenRect());
    return r.bottom - r.top > 0 && r.right - r.left > 0;
}

void GfxListNode::Render(int32_t pass)
{
    if (InsideList())
        Window::Render(pass);
}

// The list supplies the left edge, the width and the height; the caller supplies just y. Relayout
// may later start from this row's screenPos, so the screen positions are refreshed at once.
void GfxListNode::Layout(float y)
{
    GfxSimpleList* list = GetList();
    if (!list)
        return;
    SetPos({list->screenPos.x, y}, false);
    SetSize({list->size.GetValue().x, list->GetItemHeight()});
    UpdateScreenPositions();
}

// A left press on a row that is not current selects it; the next one finds it current and
// activates it. A right press selects but does not activate.
void GfxListNode::UpdateChildren(EventList& list)
{
    // Activate and the selection hooks are overridable and may drop the row, so it is kept until
    // the base call is done.
    Keep self(this);
    HitTest();
    zo::Mouse* mouse = zo::GetMouse();
    if (mouse && mouseOver && enabled && IsVisible()) {
        if (mouse->GetKey(pf::kMouseLeft).WasPressed(false)) {
            if (IsCurrent())
                Activate();
            else if (GfxSimpleList* owner = GetList())
                owner->SetCurrentRow(this, false);
        } else if (mouse->GetKey(pf::kMouseRight).WasPressed(false) && !IsCurrent()) {
            if (GfxSimpleList* owner = GetList())
                owner->SetCurrentRow(this, false);
        }
    }
    Window::UpdateChildren(list);
}

bool GfxListNode::OnCancel()
{
    if (GfxSimpleList* owner = GetList())
        return owner->OnCancel();
    return false;
}

bool GfxListNode::OnPress(EventList&, bool byMouse)
{
    // UpdateChildren deals with mouse presses. Acting on them here as well could select and
    // activate a row with a single click.
    if (byMouse)
        return true;
    if (IsCurrent())
        Activate();
    else if (GfxSimpleList* owner = GetList())
        owner->SetCurrentRow(this, false);
    return true;
}

bool GfxListNode::OnContextPress(EventList&, bool byMouse)
{
    if (!byMouse && !IsCurrent())
        if (GfxSimpleList* owner = GetList())
            owner->SetCurrentRow(this, false);
    return true;
}

// --- the list ------------------------------------------------------------------------------------

void GfxSimpleList::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxSimpleList", &x::NewObject<GfxSimpleList>);
    cls.AddPublicProperty(u"colorSelection", &GfxSimpleList::colorSelection, u"");
    cls.AddPublicProperty(u"listName", &GfxSimpleList::listName, u"");
}

GfxSimpleList::GfxSimpleList(int32_t order, float height) : itemHeight(height), sortOrder(order)
{
    color.SetOffset({0.1f, 0.2f, 0.3f, 0.2f});
}

// The copy starts with no current row and no connections.
GfxSimpleList::GfxSimpleList(const GfxSimpleList& other)
    : x::ImplementType<GfxSimpleList, GfxImage>(other), itemHeight(other.itemHeight),
      colorSelection(other.colorSelection), sortOrder(other.sortOrder), listName(other.listName)
{
}

GfxSimpleList::~GfxSimpleList() = default;

int32_t GfxSimpleList::RowCount() const { return GetLiveChildCount(); }

void GfxSimpleList::ScrollFrameBy(float step)
{
    auto* frame = x::DynamicCast<GfxFrameWindow>(GetParent());
    if (!frame)
        return;
    const float v = frame->verticalBar ? frame->verticalBar->value.y : 0;
    frame->SetVScroll(v + step);
}

// Makes a row current and scrolls it into view. A false result does not mean failure alone: it
// also comes back when the row was current already, or when it changed without any scrolling.
bool GfxSimpleList::SetCurrentRow(Window* row, bool backward)
{
    // Hidden rows are passed over in the direction of travel. Running off the end leaves null,
    // which the cast below turns into a plain refusal, so pressing Up on the first row changes
    // nothing.
    while (row && !row->IsVisible())
        row = backward ? row->GetPrevSibling() : row->GetNextSibling();
    auto* node = x::DynamicCast<GfxListNode>(row);
    if (!node || node->GetParent() != this)
        return false;
    if (node == currentRow.Get())
        return false;
    bool scrolled = false;
    if (auto* frame = x::DynamicCast<GfxFrameWindow>(GetParent())) {
        float v = frame->verticalBar ? frame->verticalBar->value.y : 0;
        const float listTop = pos.GetValue().y, listHeight = size.GetValue().y;
        const float rowTop = node->pos.GetValue().y, rowHeight = node->size.GetValue().y;
        // The frame moves just far enough to show the whole row. For a list at 100 that is 140
        // high, a row at 86 changes the scroll value by -14, and a row at 240 with height 14
        // changes it by 240 + 14 - 100 - 140 = 14.
        if (listTop > rowTop) {
            v += rowTop - listTop;
            scrolled = true;
        } else if (listTop + listHeight < rowTop + rowHeight) {
            v += rowTop + rowHeight - listTop - listHeight;
            scrolled = true;
        }
        frame->SetVScroll(v);
    }
    // The hooks and the rowChanged listeners run foreign code, so the new row is kept until they
    // are done.
    Keep keep(node);
    if (GfxListNode* old = currentRow.Get())
        old->OnDeselect();
    // Set between the two hooks: OnDeselect still sees the old row as current, while OnSelect and
    // the listeners see the new one.
    currentRow = node;
    node->SetFocus();
    node->OnSelect();
    rowChanged.Fire(IndexOfChild(node));
    return scrolled;
}

// Turns a screen height into a row, counting from the first child's screen position. HandleKeys
// uses it to move by a page.
bool GfxSimpleList::SelectRowAtY(float y, bool backward)
{
    Window* first = GetFirstChild();
    const int32_t n = GetChildCount();
    if (!first || n == 0)
        return false;
    const float top = first->screenPos.y;
    if (y < top)
        return SetCurrentRow(GetChild(0), backward);
    // Past the end the last row is taken, searching upwards in case it is hidden. Testing
    // itemHeight here also keeps a zero height from reaching the division below.
    if (y > top + float(n) * itemHeight || itemHeight <= 0)
        return SetCurrentRow(GetChild(n - 1), true);
    // With the first row at 100 and rows 14 high, y = 130 gives 30 / 14, so index 2. A y exactly
    // on the bottom edge would give n, hence the limit to n - 1.
    const int32_t index = std::min(int32_t((y - top) / itemHeight), n - 1);
    return SetCurrentRow(GetChild(index), backward);
}

// Passing false for relayout lets a caller insert many rows and call Relayout once at the end.
// Until then the positions set here are provisional.
void GfxSimpleList::InsertNode(GfxListNode* node, const Window* after, bool relayout)
{
    if (!node)
        return;
    Keep keep(node);
    InsertChildAfter(node, after);
    if (!after) {
        // With no row to follow, the node takes the place of the row now after it, or the list's
        // own corner when it stands alone.
        Window* next = node->GetNextSibling();
        node->SetPos(next ? next->screenPos : screenPos, false);
        node->UpdateScreenPositions();
    } else {
        // Until the next layout the row stands right below the one it follows.
        node->SetPos({screenPos.x, after->screenPos.y + itemHeight}, false);
        node->SetSize({size.GetValue().x, itemHeight});
        node->UpdateScreenPositions();
    }
    if (relayout)
        Relayout(nullptr);
    // The first row of an empty list becomes current by itself. This comes after placing, because
    // SetCurrentRow compares the row's position with the list's.
    if (GetLiveChildCount() == 1)
        SetCurrentRow(node, false);
}

// Restacks the rows below the given one, or the whole list for null or a window that is not a
// child. If the given row has index 2 and stands at 128 with rows 14 high, row 3 goes to 142.
void GfxSimpleList::Relayout(const Window* from)
{
    CompactChildren();
    float y = screenPos.y;
    size_t start = 0;
    if (from) {
        const int32_t index = IndexOfChild(from);
        if (index >= 0) {
            y = from->screenPos.y + itemHeight;
            start = size_t(index) + 1;
        }
    }
    for (size_t i = start; i < childs.size(); ++i) {
        auto* row = x::DynamicCast<GfxListNode>(childs[i].GetPtr());
        // Hidden rows take up no height, so the rows after them close the gap.
        if (!row || !row->IsVisible())
            continue;
        row->Layout(y);
        y += itemHeight;
    }
    FitFrame();
}

// Clears currentRow when it lies in the removed range, without calling OnDeselect or firing
// rowChanged. Relayout is not called here, so the remaining rows need it from the caller.
void GfxSimpleList::RemoveRows(int32_t start, int32_t count)
{
    if (GfxListNode* current = currentRow.Get()) {
        const int32_t index = IndexOfChild(current);
        // The sum is taken in 64 bits, so a huge count meant as "to the end" cannot overflow.
        if (index >= start && int64_t(index) < int64_t(start) + count)
            currentRow = nullptr;
    }
    RemoveChildren(start, count);
    CompactChildren();
}

// Decides which bars the frame needs, adds them to its style and sets their ranges to the part of
// the content that does not fit.
void GfxSimpleList::FitFrame()
{
    auto* frame = x::DynamicCast<GfxFrameWindow>(GetParent());
    if (!frame)
        return;
    const Rect area = frame->GetBarlessClientRect();
    float areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    float contentWidth = 0, contentHeight = 0;
    const float listWidth = size.GetValue().x;
    for (const x::H<Window>& entry : childs)
        if (entry && entry->IsVisible()) {
            const V2 s = entry->size.GetValue();
            // A row laid out to the list's width fills it: it never calls for a bar across.
            if (s.x != listWidth)
                contentWidth = std::max(contentWidth, s.x);
            contentHeight += s.y;
        }
    const float b = frame->GetBarWidth();
    bool needV = false, needH = false;
    auto testV = [&] {
        if (!needV && contentHeight > areaHeight) {
            needV = true;
            areaWidth -= b;
        }
    };
    auto testH = [&] {
        if (!needH && contentWidth > areaWidth) {
            needH = true;
            areaHeight -= b;
        }
    };
    // A bar takes room from the other direction, so the tests are repeated. With an area of 100 by
    // 100, a bar width of 10 and content of 120 by 95, the height fits at first; the bar across
    // then leaves 90, and the second round asks for the vertical bar too. The ranges become 120 -
    // 90 = 30 and 95 - 90 = 5.
    testV();
    testH();
    testV();
    testH();
    // Style bits are added but not taken away. A bar that is no longer needed stays in the style
    // and is disabled with an empty range by apply.
    uint32_t style = frame->GetStyle();
    if (needV)
        style |= GfxFrameWindow::kVerticalBar;
    if (needH)
        style |= GfxFrameWindow::kHorizontalBar;
    if (style != frame->GetStyle()) {
        frame->SetStyle(style);
        // The bar narrowed the list: the rows that filled it follow.
        const float narrowed = size.GetValue().x;
        // listWidth was read before SetStyle, so comparing with it still finds the rows that
        // Layout gave the full width.
        for (const x::H<Window>& entry : childs)
            if (entry && entry->size.GetValue().x == listWidth)
                entry->SetSize({narrowed, entry->size.GetValue().y});
    }
    auto apply = [](GfxSlider* bar, bool needed, const x::Vector4_<float>& range) {
        if (!bar)
            return;
        if (needed && (!bar->enabled || !bar->IsVisible())) {
            bar->SetEnabled(true);
            bar->SetVisible(true);
        } else if (!needed && bar->enabled && bar->IsVisible()) {
            bar->SetEnabled(false);
        }
        bar->SetDataRect(needed ? range : x::Vector4_<float>{0, 0, 0, 0});
    };
    // The bars are read from the frame after SetStyle, and apply accepts a missing one.
    apply(frame->horizontalBar.GetPtr(), needH, {0, 0, contentWidth - areaWidth, 0});
    apply(frame->verticalBar.GetPtr(), needV, {0, 0, 0, contentHeight - areaHeight});
}

// Tree rows are plain siblings in the list, so the level comes from parentNode. A nested row goes
// to its parent; a top-level row goes to the nearest visible top-level row above it. Rows of
// another type are left alone.
void GfxSimpleList::SelectParentOrPreviousTop()
{
    auto* current = x::DynamicCast<GfxTreeNode>(currentRow.Get());
    if (!current)
        return;
    if (GfxTreeNode* up = current->parentNode.Get()) {
        SetCurrentRow(up, true);
        return;
    }
    for (Window* w = current->GetPrevSibling(); w; w = w->GetPrevSibling()) {
        auto* node = x::DynamicCast<GfxTreeNode>(w);
        if (node && node->IsVisible() && !node->parentNode.Get()) {
            SetCurrentRow(node, false);
            return;
        }
    }
}

void GfxSimpleList::SelectNextAtSameLevel()
{
    auto* current = x::DynamicCast<GfxTreeNode>(currentRow.Get());
    if (!current)
        return;
    const GfxTreeNode* up = current->parentNode.Get();
    for (Window* w = current->GetNextSibling(); w; w = w->GetNextSibling()) {
        auto* node = x::DynamicCast<GfxTreeNode>(w);
        // An equal parentNode means the same level; for top-level rows both are null. Rows of open
        // branches in between have another parent and are skipped.
        if (node && node->IsVisible() && node->parentNode.Get() == up) {
            SetCurrentRow(node, false);
            return;
        }
    }
}

// The list hands the focus to its current row. If there is none, the first visible row becomes
// current directly, without OnSelect or rowChanged; with no visible row the result is false.
bool GfxSimpleList::SetFocus()
{
    if (!currentRow.Get()) {
        for (const x::H<Window>& entry : childs)
            if (auto* row = x::DynamicCast<GfxListNode>(entry.GetPtr()); row && row->IsVisible()) {
                currentRow = row;
                break;
            }
    }
    if (GfxListNode* row = currentRow.Get())
        return row->SetFocus();
    return false;
}

// Rows are updated with the clip limited to the list's rectangle. The earlier clip must come back
// on both ways out, hence the catch that restores it and throws on.
void GfxSimpleList::UpdateChildren(EventList& list)
{
    Keep self(this);
    ClipState saved;
    saved.Push(GetScreenRect());
    try {
        zo::Mouse* mouse = zo::GetMouse();
        if (mouse && std::fabs(mouse->wheel) >= x::kNearZero)
            ScrollFrameBy(mouse->wheel * itemHeight * kRowsPerNotch);
        // An update may add or remove rows, so the count is read again on each turn and the row is
        // held by its own handle. Compacting waits until the loop is over, so that it does not
        // shift the indices.
        for (int32_t i = 0; i < GetChildCount(); ++i)
            if (x::H<Window> row = childs[size_t(i)]; row && row->IsVisible())
                row->Update(list);
    } catch (...) {
        saved.Restore();
        throw;
    }
    saved.Restore();
    CompactChildren();
}

void GfxSimpleList::RenderChildren(int32_t pass)
{
    ViewportClip clip;
    clip.Push(GetScreenRect());
    Window::RenderChildren(pass);
}

// The band takes its height from the visible part of the current row and its width from the whole
// list. The renderer's colour is shared, so it is put back afterwards.
void GfxSimpleList::RenderSelf(int32_t pass)
{
    GfxImage::RenderSelf(pass);
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    GfxListNode* row = currentRow.Get();
    if (pass != 0 || !renderer || !row)
        return;
    Rect band = row->GetScreenRect();
    const Rect own = GetScreenRect();
    band.Intersect(own);
    band.left = own.left;
    band.right = own.right;
    if (band.bottom - band.top <= 0 || band.right - band.left <= 0)
        return;
    const Colour saved = renderer->color;
    renderer->color = colorSelection;
    renderer->DrawRect(band.ToVector(), nullptr);
    renderer->color = saved;
}

bool GfxSimpleList::OnCancel()
{
    if (Window* up = GetParent())
        return up->OnCancel();
    return false;
}

// The chain handles one movement key per call. Arrows and page keys start from the current row and
// do nothing without one; Home and End work either way.
void GfxSimpleList::HandleKeys(EventList& list)
{
    if (zo::Keyboard* keyboard = zo::GetKeyboard()) {
        auto repeated = [keyboard](int32_t code) { return keyboard->GetKey(code).WasPressedOrRepeated(true); };
        GfxListNode* row = currentRow.Get();
        const float h = size.GetValue().y;
        if (repeated(pf::kKeyUp) || repeated(pf::kKeyLeft)) {
            if (row)
                SetCurrentRow(row->GetPrevSibling(), true);
        } else if (repeated(pf::kKeyDown) || repeated(pf::kKeyRight)) {
            if (row)
                SetCurrentRow(row->GetNextSibling(), false);
        } else if (repeated(pf::kKeyPageUp)) {
            // A page is the list's own height, measured from the current row. The direction flag
            // makes a hidden target give way to a row further along the same way.
            if (row)
                SelectRowAtY(row->screenPos.y - h, true);
        } else if (repeated(pf::kKeyPageDown)) {
            if (row)
                SelectRowAtY(row->screenPos.y + h, false);
        } else if (keyboard->GetKey(pf::kKeyHome).WasPressed(true)) {
            SetCurrentRow(GetFirstChild(), false);
        } else if (keyboard->GetKey(pf::kKeyEnd).WasPressed(true)) {
            CompactChildren();
            SetCurrentRow(GetChild(GetChildCount() - 1), true);
        }
    }
    Window::HandleKeys(list);
}

} // namespace ui
