/*
 * Keeps a tree in the flat rows of a list: a node's subtree is the run of rows right after it with
 * a greater depth, and parentNode tells direct children from deeper ones. Expanding fills the
 * children on first use, shows them and lays the list out again; collapsing hides the rows but
 * keeps them. The subtree walks depend on the row order, so a subtree has to stay in one piece
 * when rows are added. A parent row draws the lines and icons of its children, and the Left and
 * Right keys act on the current row.
 */
#include "ui/uiGfxTreeList.h"

#include "base/xCase.h"
#include "base/xPackManager.h"
#include "base/xPath.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiKeep.h"
#include "ui/uiScreenLines.h"

#include <algorithm>

namespace ui {

namespace {

// A picture of the interface, without the user's quality settings; none when it is not
// in the packs or does not load.
x::H<zo::Texture> LoadIcon(const std::u16string& fileName)
{
    x::H<zo::Texture> texture;
    x::PackFileRef found;
    if (!x::g_PackManager || !x::g_PackManager->Find(x::file::NormalizePath(fileName.c_str()), found))
        return texture;
    zo::NoTextureQualityScope interfaceImage;
    try {
        zo::LoadTexture(texture, fileName, false, true);
    } catch (const std::exception&) {
        // A picture that fails to load counts as missing, and DrawTreeLines skips a null icon.
        texture = nullptr;
    }
    return texture;
}

GfxSimpleTreeList* TreeListOf(const Window* node) { return x::DynamicCast<GfxSimpleTreeList>(node->GetParent()); }

} // namespace

std::u16string UpperText(const std::u16string& text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = x::UpperChar(c);
    return out;
}

// --- the node ------------------------------------------------------------------------------------

GfxTreeNode::GfxTreeNode(const std::u16string& value, bool isLeaf, const Colour& colour)
    : GfxListNode(value, colour), leaf(isLeaf)
{
}

// Depth and childCount start again at 0, because the rows below the source are its siblings in the
// list and not part of the node.
GfxTreeNode::GfxTreeNode(const GfxTreeNode& other)
    : GfxListNode(other), expanded(other.expanded), leaf(other.leaf), filled(other.filled)
{
}

GfxTreeNode::~GfxTreeNode()
{
    // This undoes the increment made in AddChild; a node without a parent has no count to lower.
    if (GfxTreeNode* up = parentNode.Get())
        up->childCount = std::max(0, up->childCount - 1);
}

std::vector<GfxTreeNode*> GfxTreeNode::DirectChildren() const
{
    std::vector<GfxTreeNode*> out;
    const Window* list = GetParent();
    if (!list || childCount <= 0)
        return out;
    const int32_t start = list->IndexOfChild(this);
    // For a node of depth 1 followed by depths 2, 3, 2, 1, this takes both rows of depth 2 and
    // passes over the 3, whose parent is another node. It ends once childCount rows are found or a
    // row of depth 1 or less comes up.
    for (int32_t i = start + 1; i < list->GetChildCount() && int32_t(out.size()) < childCount; ++i) {
        auto* node = x::DynamicCast<GfxTreeNode>(list->GetChild(i));
        if (!node)
            continue;
        if (node->depth <= depth)
            break;
        if (node->parentNode.Get() == this)
            out.push_back(node);
    }
    return out;
}

Window* GfxTreeNode::LastDirectChild() const
{
    const std::vector<GfxTreeNode*> children = DirectChildren();
    // A node without children answers itself, so the result is never null.
    return children.empty() ? const_cast<GfxTreeNode*>(this) : children.back();
}

Window* GfxTreeNode::LastDescendant() const
{
    Window* last = const_cast<GfxTreeNode*>(this);
    const Window* list = GetParent();
    if (!list)
        return last;
    // Hidden rows count as well. The walk ends at the first row that is no tree node or is not
    // deeper than this one; without any descendant the node itself is the answer, so it can serve
    // as an insertion point.
    for (int32_t i = list->IndexOfChild(this) + 1; i < list->GetChildCount(); ++i) {
        Window* w = list->GetChild(i);
        if (!w)
            continue;
        auto* node = x::DynamicCast<GfxTreeNode>(w);
        if (!node || node->depth <= depth)
            break;
        last = node;
    }
    return last;
}

void GfxTreeNode::AddChild(GfxTreeNode* node, bool relayout)
{
    GfxSimpleList* list = GetList();
    if (!node || !list || node == this)
        return;
    Keep keep(node);
    const int32_t order = list->GetSortOrder();
    const std::u16string key = UpperText(node->text.str);
    Window* after = this;
    GfxTreeNode* passed = nullptr;
    const std::vector<GfxTreeNode*> children = DirectChildren();
    auto* next = x::DynamicCast<GfxTreeNode>(GetNextSibling());
    const bool firstIsLeaf = !children.empty() && next == children.front() && next->leaf;
    // Branches are kept ahead of leaves, so a leaf in first place means there is no branch yet,
    // and a new branch goes straight below this row.
    if (!(firstIsLeaf && !node->leaf)) {
        // Finds the last child the new node must follow. In ascending order with branches B and D,
        // a new branch C passes B and stops at D, while a new leaf passes both branches before it
        // is compared with other leaves. Equal names go after those already there, and order 0
        // puts the node last among its kind.
        for (GfxTreeNode* child : children) {
            if (child->leaf == node->leaf) {
                const std::u16string other = UpperText(child->text.str);
                if ((order > 0 && key < other) || (order < 0 && other < key))
                    break;
                passed = child;
            } else if (!child->leaf) {
                passed = child;   // leaves come after the other children
            }
        }
    }
    // The new row goes behind the whole subtree of the child passed; right behind the child itself
    // it would cut that child off from its own rows.
    if (passed)
        after = passed->LastDescendant();
    if (!expanded || !IsVisible())
        node->SetVisible(false);
    // Parent and depth are set before the insertion, which may lay the rows out, since Layout
    // indents by depth.
    node->parentNode = this;
    node->depth = depth + 1;
    list->InsertNode(node, after, relayout);
    ++childCount;
}

void GfxTreeNode::Expand()
{
    if (expanded)
        return;
    // FillChildren and OnExpanded are open to derived classes and could release this node, so it
    // is held until the end.
    Keep keep(this);
    // A node that turned out to have no children is not filled again until RemoveChildRows clears
    // the flag. While filling, expanded is still false, so AddChild hides the new rows until the
    // loop below shows them.
    if (!filled) {
        FillChildren();
        filled = true;
    }
    expanded = true;   // before the children show, so that they show their own subtrees
    for (GfxTreeNode* child : DirectChildren())
        child->SetVisible(true);
    if (GfxSimpleList* list = GetList())
        list->Relayout(this);
    OnExpanded();
}

void GfxTreeNode::Collapse()
{
    if (!expanded)
        return;
    Keep keep(this);
    // The hook runs while the rows are still shown and expanded is still true.
    OnCollapse();
    const std::vector<GfxTreeNode*> children = DirectChildren();
    // Only this node's flag changes. Deeper nodes keep theirs, so opening this one again brings
    // back the same open branches.
    expanded = false;
    for (GfxTreeNode* child : children)
        child->SetVisible(false);
    if (GfxSimpleList* list = GetList())
        list->Relayout(this);
}

void GfxTreeNode::Toggle()
{
    if (leaf)
        return;
    if (expanded)
        Collapse();
    else
        Expand();
}

void GfxTreeNode::RemoveChildRows()
{
    GfxSimpleList* list = GetList();
    if (list && childCount > 0) {
        // With this node in row 4 and its last descendant in row 7, rows 5 to 7 go: first is 5 and
        // the count is 3. Without descendants last is below first and nothing is removed.
        const int32_t first = list->IndexOfChild(this) + 1;
        const int32_t last = list->IndexOfChild(LastDescendant());
        if (first > 0 && last >= first)
            list->RemoveRows(first, last - first + 1);
    }
    filled = false;
}

void GfxTreeNode::Rebuild()
{
    if (leaf)
        return;
    Keep keep(this);
    RemoveChildRows();
    // Expand returns at once for an expanded node, so the flag is cleared first. The rows are then
    // filled anew, and a node that was collapsed ends up open.
    expanded = false;
    Expand();
}

GfxTreeNode* GfxTreeNode::FindChild(const std::u16string& value, bool caseSensitive) const
{
    const std::u16string key = caseSensitive ? value : UpperText(value);
    for (GfxTreeNode* child : DirectChildren())
        if ((caseSensitive ? child->text.str : UpperText(child->text.str)) == key)
            return child;
    return nullptr;
}

void GfxTreeNode::SetVisible(bool value)
{
    Window::SetVisible(value);
    // A collapsed node does not pass the change on, so showing it leaves the rows below it hidden.
    if (expanded && !leaf)
        for (GfxTreeNode* child : DirectChildren())
            child->SetVisible(value);
}

void GfxTreeNode::Layout(float y)
{
    GfxListNode::Layout(y);
    // A node of depth 2 moves 2 * 15 = 30 to the right of its place in the plain list.
    SetPos({screenPos.x + float(depth) * kIndent, screenPos.y}, false);
    UpdateScreenPositions();
}

void GfxTreeNode::RenderChildren(int32_t pass)
{
    const Window* list = GetParent();
    if (!list)
        return;
    Rect r = GetScreenRect();
    r.Intersect(const_cast<Window*>(list)->GetScreenRect());
    // A row that merely touches the edge of the list has no common area with it and draws no
    // children.
    if (r.right - r.left > 0 && r.bottom - r.top > 0)
        Window::RenderChildren(pass);
}

void GfxTreeNode::Render(int32_t pass)
{
    if (InsideList()) {
        Window::Render(pass);
        return;
    }
    GfxSimpleList* list = GetList();
    // Only rows above the top need this: the children of a row below the bottom lie lower still.
    if (list && IsVisible() && expanded && childCount > 0 && screenPos.y < list->GetScreenRect().top)
        DrawTreeLines(pass);
}

void GfxTreeNode::RenderSelf(int32_t pass)
{
    GfxListNode::RenderSelf(pass);
    DrawTreeLines(pass);
}

void GfxTreeNode::DrawTreeLines(int32_t pass)
{
    GfxSimpleTreeList* list = TreeListOf(this);
    ScreenLines* lines = GetScreenLines();
    if (pass != 0 || !expanded || childCount <= 0 || !list || !lines)
        return;
    const std::vector<GfxTreeNode*> children = DirectChildren();
    if (children.empty())
        return;
    // An item height of 14 gives h = 7, the middle of a row, and q = 3.5, half the side of an
    // icon.
    const float item = list->GetItemHeight(), h = item / 2, q = item / 4;
    const float x = screenPos.x + 7.5f;
    const Rect own = list->GetScreenRect();
    // The vertical line runs from below this row to the middle of the last child, cut to the list.
    // With items of 14, this row at 100 and the last child at 128, it goes from 114 to 135.
    const float top = std::max(screenPos.y + item, own.top);
    const float bottom = std::min(children.back()->screenPos.y + h, own.bottom);
    lines->Begin();
    if (bottom > top)
        lines->AddScreenLine({x, top, 0}, {x, bottom, 0}, list->lineColor);
    // Icons wait until the lines are ended, so that they are drawn over the lines they sit on.
    std::vector<std::pair<GfxTreeNode*, float>> icons;
    for (GfxTreeNode* child : children) {
        const float cy = child->screenPos.y;
        if (cy + item <= own.top || cy >= own.bottom)
            continue;
        lines->AddScreenLine({x, cy + h, 0}, {x + 7.5f, cy + h, 0}, list->lineColor);
        if (!child->leaf)
            icons.emplace_back(child, cy + h);
    }
    lines->End();
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (!renderer)
        return;
    // The renderer is shared, so its colour is put back after the icons.
    const x::Color4_<float> saved = renderer->color;
    renderer->color = {1, 1, 1, 1};
    for (const auto& [child, cy] : icons) {
        zo::Texture* icon = child->expanded ? list->minusIcon.GetPtr() : list->plusIcon.GetPtr();
        if (icon)
            renderer->DrawQuad(x - q, cy - q, x + q, cy + q, 0, 0, 1, 1, icon);
    }
    renderer->color = saved;
}

// --- the tree list ---------------------------------------------------------------------------------

GfxSimpleTreeList::GfxSimpleTreeList(int32_t order, float height) : GfxSimpleList(order, height) {}

GfxSimpleTreeList::~GfxSimpleTreeList()
{
    plusIcon = nullptr;
    minusIcon = nullptr;
}

void GfxSimpleTreeList::UpdateSelf(EventList& list)
{
    if (!iconsLoaded) {
        // Set before loading, so that a missing picture is looked for once and not on each update.
        iconsLoaded = true;
        plusIcon = LoadIcon(u"engine\\plus.*");
        minusIcon = LoadIcon(u"engine\\minus.*");
    }
    GfxSimpleList::UpdateSelf(list);
}

void GfxSimpleTreeList::HandleKeys(EventList& list)
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    auto* node = x::DynamicCast<GfxTreeNode>(currentRow.Get());
    if (keyboard && node) {
        Keep keep(node);
        if (keyboard->GetKey(pf::kKeyLeft).WasPressedOrRepeated(true)) {
            // Left closes an open branch first; pressed again on the closed branch, it moves the
            // selection away.
            if (node->leaf || !node->expanded)
                SelectParentOrPreviousTop();
            else
                node->Collapse();
        } else if (keyboard->GetKey(pf::kKeyRight).WasPressedOrRepeated(true)) {
            if (node->leaf)
                SelectNextAtSameLevel();
            else if (node->expanded)
                SetCurrentRow(node->GetNextSibling(), false);
            else
                node->Expand();
        }
    }
    GfxSimpleList::HandleKeys(list);
}

} // namespace ui
