#include "devtools/zoPropViewNode.h"

#include "devtools/zoFileViewNode.h"

namespace zo {

namespace {

const ui::GfxTreeNode::Colour kPropRowColour{0, 1, 0, 1};
const ui::GfxTreeNode::Colour kObjectRowColour{1, 1, 1, 1};

} // namespace

PropViewNode::PropViewNode(const std::u16string& text, bool leaf, const std::u16string& typeText)
    : GfxTreeNode(text, leaf, leaf ? kPropRowColour : kObjectRowColour)
{
    if (leaf)
        return;
    typeLabel = new ui::GfxLabel;
    typeLabel->SetTextScale(0.6f);
    typeLabel->SetTextColor({0, 1, 1, 1});
    typeLabel->SetText(typeText);
    Window::AddChild(typeLabel.GetPtr());
}

void PropViewNode::AddObject(x::ManipulatedObject* object, FileViewNode* file)
{
    if (object)
        objects.emplace_back(x::H<x::ManipulatedObject>(object), file);
}

void PropViewNode::AddFileObjects(FileViewNode* file)
{
    if (!file)
        return;
    for (x::ManipulatedObject* object : file->objects)
        AddObject(object, file);
}

} // namespace zo
