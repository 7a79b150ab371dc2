/*
 * Implements the file view's rows: activating a file row asks the enclosing property panel to show
 * that file's objects, and an edit made through the row is reported to the object manager under
 * the row's path.
 */
#include "devtools/zoFileViewNode.h"

#include "devtools/zoPropertyPanel.h"
#include "ui/uiKeep.h"

namespace zo {

FileViewNode::FileViewNode(const std::u16string& path, const std::u16string& text, bool leaf, const Colour& colour,
                           x::ObjectManager* manager)
    : GfxTreeNode(text, leaf, colour), path_(path), manager_(manager)
{
}

FileViewNode::~FileViewNode() { modified_ = false; }

x::ObjectManager* FileViewNode::Manager() const { return manager_ ? manager_ : x::ObjectManager::Instance(); }

void FileViewNode::Activate()
{
    ui::Keep keep(this);
    GfxTreeNode::Activate();
    if (!leaf)
        return;
    // The row has no pointer to its panel, so it climbs its parents and stops at the nearest one;
    // with none, nothing opens.
    for (Window* w = GetParent(); w; w = w->GetParent())
        if (auto* panel = dynamic_cast<PropertyPanel*>(w)) {
            panel->ShowFileProperties(this, path_);
            return;
        }
}

void FileViewNode::AddObject(x::ManipulatedObject* object)
{
    if (object)
        objects.push_back(object);
}

void FileViewNode::SetModified(bool value)
{
    modified_ = modified_ || value;
    if (x::ObjectManager* manager = Manager())
        manager->SetModified(path_);
}

} // namespace zo
