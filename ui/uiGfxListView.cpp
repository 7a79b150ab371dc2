/*
 * Wraps one content window as a list of rows. Each operation first asks whether the content is a
 * simple list; if not, changes are dropped, a row lookup gives null and the count is 0.
 */
#include "ui/uiGfxListView.h"

#include "ui/uiKeep.h"

namespace ui {

GfxListView::GfxListView(GfxSimpleList* list, int32_t)
{
    color.SetOffset({0.3f, 0.5f, 0.7f, 0.3f});
    SetContent(list ? list : new GfxSimpleList(0, 14));
}

void GfxListView::InsertNode(GfxListNode* node, int32_t index)
{
    GfxSimpleList* list = GetList();
    if (!node || !list)
        return;
    Keep keep(node);
    // Compacted before the range check, so that the index is tested against the same children the
    // insertion sees.
    list->CompactChildren();
    if (index < 0 || index > list->GetChildCount())
        index = list->GetChildCount();
    list->InsertChildAt(node, index);
    // A row put in front starts where the row it displaces stood, or at the list's own position
    // when no sibling follows.
    if (index == 0) {
        Window* next = node->GetNextSibling();
        node->SetPos(next ? next->screenPos : list->screenPos, false);
        node->UpdateScreenPositions();
    }
    list->Relayout(nullptr);
    if (list->GetLiveChildCount() == 1)
        list->SetCurrentRow(node, false);
}

void GfxListView::RemoveRows(int32_t start, int32_t count)
{
    if (GfxSimpleList* list = GetList()) {
        list->RemoveRows(start, count);
        list->FitFrame();
    }
}

Window* GfxListView::GetItem(int32_t index) const
{
    GfxSimpleList* list = GetList();
    return list ? list->GetChild(index) : nullptr;
}

int32_t GfxListView::GetItemCount() const
{
    GfxSimpleList* list = GetList();
    return list ? list->GetChildCount() : 0;
}

GfxTreeView::GfxTreeView(int32_t sortOrder) : GfxListView(new GfxSimpleTreeList(sortOrder, 14)) {}

} // namespace ui
