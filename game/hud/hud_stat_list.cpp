/*
 * Keeps a list's rows and their columns in step with two layout settings. Each setter stores its
 * value and applies it to the rows present at that moment. A new item height resizes the rows, and
 * a GStatNode row passes it on to its columns.
 */
#include "game/hud/hud_stat_list.h"

namespace g {

void GStatNode::DescribeClass(x::StdClass& cls) { cls.Register(u"GStatNode", &x::NewObject<GStatNode>); }

void GStatNode::SetSize(const V2& value)
{
    ui::Window::SetSize(value);
    // Columns keep their own widths and take only the height from the row.
    for (const x::H<ui::Window>& column : childs)
        if (column)
            column->SetSize({column->size.GetValue().x, value.y});
}

void GStatList::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GStatList", &x::NewObject<GStatList>);
    cls.AddProtectedProperty(u"offset", &GStatList::GetOffset, &GStatList::SetOffset, u"");
    cls.AddProtectedProperty(u"itemHeight", &GStatList::GetItemHeight, &GStatList::SetItemHeight, u"");
}

void GStatList::SetOffset(V2 value)
{
    // The pair is two x positions, not a point: {10, 120} puts a row's first child at 10 and its
    // second at 120.
    offset = value;
    for (const x::H<ui::Window>& row : childs) {
        if (!row)
            continue;
        if (ui::Window* first = row->GetChild(0))
            first->SetPos({value.x, 0}, true);
        if (ui::Window* second = row->GetChild(1))
            second->SetPos({value.y, 0}, true);
    }
}

void GStatList::SetItemHeight(float value)
{
    itemHeight = value;
    const float width = size.GetValue().x;
    for (const x::H<ui::Window>& row : childs)
        if (row)
            row->SetSize({width, value});
}

} // namespace g
