// The window selector's popup menu and its commands: align, size alike and distribute the
// selected windows against the primary one, and the property panel on them.
#include "devtools/zoPropertyPanel.h"
#include "devtools/zoWindowMouseSelector.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiWindow.h"

#include <algorithm>
#include <numeric>

namespace zo {

namespace {

// One menu row: its caption, the command id that reaches ExecuteCommand when it is clicked, and
// its separator flag.
struct ArrangeItem {
    const char16_t* text;
    int32_t id;
    bool separator;
};

const ArrangeItem kAlignItems[] = {
    {u"Left", WindowMouseSelector::kAlignLeft, false},
    {u"Right", WindowMouseSelector::kAlignRight, false},
    {u"Top", WindowMouseSelector::kAlignTop, false},
    {u"Bottom", WindowMouseSelector::kAlignBottom, false},
    {u"Vertical center", WindowMouseSelector::kAlignVerticalCenter, true},
    {u"Horizontal center", WindowMouseSelector::kAlignHorizontalCenter, false},
};
const ArrangeItem kDistributeItems[] = {
    {u"Across", WindowMouseSelector::kDistributeAcross, false},
    {u"Down", WindowMouseSelector::kDistributeDown, false},
};
const ArrangeItem kResizeItems[] = {
    {u"Make same width", WindowMouseSelector::kSameWidth, false},
    {u"Make same height", WindowMouseSelector::kSameHeight, false},
    {u"Make same size", WindowMouseSelector::kSameSize, false},
};
const ArrangeItem kEditItems[] = {
    {u"Copy", WindowMouseSelector::kCopy, false},
    {u"Cup", WindowMouseSelector::kCut, false},
    {u"Paste", WindowMouseSelector::kPaste, false},
    {u"Paste reference", WindowMouseSelector::kPasteReference, false},
};

// The returned pointer relies on the menu keeping the node, since the local handle lets go on
// return.
ui::GfxContextMenu::Node* AddArrangeItem(ui::GfxContextMenu& menu, const ArrangeItem& item, bool selectable)
{
    x::H<ui::GfxContextMenu::Node> node(new ui::GfxContextMenu::Node);
    node->SetText(item.text);
    node->id = item.id;
    node->SetSeparator(item.separator);
    node->SetSelectable(selectable);
    menu.AddNode(node.GetPtr(), false);
    return node.GetPtr();
}

} // namespace

// Builds the menu afresh on each call, because the rows that can be chosen depend on how many
// windows are selected at that moment. The main menu and its submenus report to the root window,
// which hands their events on to HandleEvent below.
x::H<ui::GfxContextMenu> WindowMouseSelector::CreateMenu()
{
    const bool several = selection.size() > 1;
    auto submenu = [this](const ArrangeItem* first, const ArrangeItem* last) {
        x::H<ui::GfxContextMenu> menu(new ui::GfxContextMenu);
        menu->SetEventReceiver(root.GetPtr());
        for (const ArrangeItem* item = first; item != last; ++item)
            AddArrangeItem(*menu, *item, true);
        return menu;
    };
    x::H<ui::GfxContextMenu> main(new ui::GfxContextMenu);
    main->SetEventReceiver(root.GetPtr());
    // Rows that only open a submenu carry the id 0, which ExecuteCommand ignores. Align,
    // Distribute and Resize work against a primary window and so need a second one to be
    // selectable.
    const struct {
        ArrangeItem item;
        bool selectable;
        x::H<ui::GfxContextMenu> child;
    } rows[] = {
        {{u"Align", 0, false}, several, submenu(std::begin(kAlignItems), std::end(kAlignItems))},
        {{u"Distribute", 0, false}, several, submenu(std::begin(kDistributeItems), std::end(kDistributeItems))},
        {{u"Resize", 0, false}, several, submenu(std::begin(kResizeItems), std::end(kResizeItems))},
        {{u"Edit", 0, true}, false, submenu(std::begin(kEditItems), std::end(kEditItems))},
        {{u"Methods", 0, false}, false, submenu(nullptr, nullptr)},
        {{u"Properties", kProperties, true}, true, nullptr},
    };
    for (const auto& row : rows) {
        ui::GfxContextMenu::Node* node = AddArrangeItem(*main, row.item, row.selectable);
        if (row.child)
            node->SetChildMenu(row.child.GetPtr());
    }
    return main;
}

// Runs the command of a clicked row. It claims every event, clicked or not, so SelectorRoot does
// not go on to the plain window handling for them.
bool WindowMouseSelector::HandleEvent(const ui::Event& event)
{
    if (event.code == ui::kEventRowClicked)
        ExecuteCommand(event.id);
    return true;
}

// Takes the handles as they are: Update has dropped the dead ones at its start, before the menu or
// the Enter key leads here.
void WindowMouseSelector::ShowProperties()
{
    std::vector<x::ManipulatedObject*> objects;
    objects.reserve(selection.size());
    for (const x::WH<ui::Window>& window : selection)
        objects.push_back(window.Get());
    GetPropertyPanel()->ShowObjectProperties(objects, u"UI");
}

// Spaces spans of (position, size) evenly and returns (index into spans, new position) for the
// inner ones; the first and the last by position stay put. For (0, 10), (15, 10) and (50, 10) the
// free room is 5 + 25 = 30 and the gap 15, so the middle one moves to 0 + 10 + 15 = 25.
std::vector<std::pair<size_t, float>> WindowMouseSelector::Distributed(const std::vector<std::pair<float, float>>& spans)
{
    const size_t n = spans.size();
    // With fewer than three spans there is nothing between the ends to move, and the division
    // below by n - 1 never sees zero.
    if (n < 3)
        return {};
    // Sorting indices instead of the spans lets the result refer to the caller's order.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // Equal positions keep their selection order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spans[a].first < spans[b].first; });
    float room = 0;
    for (size_t k = 0; k + 1 < n; ++k)
        room += spans[order[k + 1]].first - (spans[order[k]].first + spans[order[k]].second);
    const float gap = room / float(n - 1);
    // Overlaps count as negative room. When they outweigh the free space, nothing is moved.
    if (gap < 0)
        return {};
    std::vector<std::pair<size_t, float>> moves;
    float c = spans[order[0]].first;
    for (size_t k = 1; k + 1 < n; ++k) {
        // Before this step c is the new start of the previous span, so that span's size and the
        // gap lead to the next start.
        c += spans[order[k - 1]].second + gap;
        moves.emplace_back(order[k], c);
    }
    return moves;
}

// Computes only, and moves nothing: both placements are in screen coordinates, and the result is
// the window's own placement with just the values the command concerns replaced. An unknown id
// returns it unchanged.
WindowMouseSelector::Placement WindowMouseSelector::Arranged(int32_t id, const Placement& primary,
                                                             const Placement& window)
{
    const float xr = primary.pos.x, yr = primary.pos.y, wr = primary.size.x, hr = primary.size.y;
    Placement out = window;
    const float w = window.size.x, h = window.size.y;
    switch (id) {
    case kAlignLeft: out.pos.x = xr; break;
    // Makes the right edges meet: a primary at 100 with a width of 80 and a window 30 wide give
    // 100 + 80 - 30 = 150.
    case kAlignRight: out.pos.x = xr + wr - w; break;
    case kAlignTop: out.pos.y = yr; break;
    case kAlignBottom: out.pos.y = yr + hr - h; break;
    // Lines up the vertical centre lines, so it is x that changes: a primary at 100 with a width
    // of 80 and a window 20 wide give 100 + 40 - 10 = 130.
    case kAlignVerticalCenter: out.pos.x = xr + 0.5f * wr - 0.5f * w; break;
    case kAlignHorizontalCenter: out.pos.y = yr + 0.5f * hr - 0.5f * h; break;
    case kSameWidth: out.size.x = wr; break;
    case kSameHeight: out.size.y = hr; break;
    case kSameSize: out.size = primary.size; break;
    default: break;
    }
    return out;
}

void WindowMouseSelector::DistributeSelection(bool across)
{
    // Both lists skip dead windows together, so an index returned by Distributed fits either one,
    // though not necessarily the selection.
    std::vector<x::WH<ui::Window>> windows;
    std::vector<std::pair<float, float>> spans;
    for (const x::WH<ui::Window>& handle : selection) {
        ui::Window* w = handle.Get();
        if (!w)
            continue;
        const V2 p = w->GetScreenPos(), s = w->size.GetValue();
        windows.push_back(handle);
        spans.emplace_back(across ? p.x : p.y, across ? s.x : s.y);
    }
    for (const auto& [index, at] : Distributed(spans)) {
        ui::Window* w = windows[index].Get();
        const V2 p = w->GetScreenPos();
        // Only the coordinate along the chosen axis changes; the other is passed back as it is
        // now.
        MoveWindowTo(windows[index], across ? V2{at, p.y} : V2{p.x, at});
    }
}

// The front of the selection is the primary: the others are fitted to it, and it is not changed
// itself. If it has gone, nothing happens.
void WindowMouseSelector::ArrangeSelection(int32_t id)
{
    ui::Window* primary = selection.empty() ? nullptr : selection.front().Get();
    if (!primary)
        return;
    // Read once before the loop, so that every window is fitted to the same placement, even if
    // moving one of them were to shift the primary.
    const Placement reference{primary->GetScreenPos(), primary->size.GetValue()};
    for (size_t i = 1; i < selection.size(); ++i) {
        ui::Window* w = selection[i].Get();
        if (!w)
            continue;
        const Placement now{w->GetScreenPos(), w->size.GetValue()};
        const Placement next = Arranged(id, reference, now);
        MoveWindowTo(selection[i], next.pos);
        // Sized through the value itself, its top-left corner kept, as an edge drag does.
        if (ui::Window* still = selection[i].Get(); still && (next.size.x != now.size.x || next.size.y != now.size.y)) {
            still->size.SetOffset(next.size);
            MarkModified(still);
        }
    }
}

void WindowMouseSelector::ExecuteCommand(int32_t id)
{
    switch (id) {
    case kProperties: ShowProperties(); break;
    case kDistributeAcross:
    case kDistributeDown: DistributeSelection(id == kDistributeAcross); break;
    case kAlignLeft:
    case kAlignRight:
    case kAlignTop:
    case kAlignBottom:
    case kAlignVerticalCenter:
    case kAlignHorizontalCenter:
    case kSameWidth:
    case kSameHeight:
    case kSameSize: ArrangeSelection(id); break;
    default: break;   // 0 and the Edit commands, which have no action
    }
}

} // namespace zo
