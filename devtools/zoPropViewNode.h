#pragma once
#include "base/xReflection.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxTreeList.h"

#include <string>
#include <utility>
#include <vector>

namespace zo {

class FileViewNode;

// A row of the property panel's property view. The root and the object rows hold the
// objects shown, each with the file row it came from (none when a mouse selector
// picked it), so that an edit marks that file modified.
class PropViewNode : public ui::GfxTreeNode {
public:
    using ObjectEntry = std::pair<x::H<x::ManipulatedObject>, FileViewNode*>;

    PropViewNode(const std::u16string& text, bool leaf, const std::u16string& typeText);

    Window* Clone() const override { return MakeClone(*this); }

    void AddObject(x::ManipulatedObject* object, FileViewNode* file);
    void AddFileObjects(FileViewNode* file);
    void SetDescription(const std::u16string& value) { description = value; }

    std::vector<ObjectEntry> objects;
    x::H<ui::GfxLabel> typeLabel;
    std::u16string description;
};

} // namespace zo
