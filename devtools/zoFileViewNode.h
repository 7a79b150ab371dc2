#pragma once
#include "base/xObjectManager.h"
#include "ui/uiGfxTreeList.h"

#include <string>
#include <vector>

namespace zo {

// A row of the property panel's file view: a folder (one part of a file name) or a file
// row that holds the objects read from that file. Opening a file row opens the property
// view of its objects.
class FileViewNode : public ui::GfxTreeNode {
public:
    // The manager told of edits; null for the process's one.
    FileViewNode(const std::u16string& path, const std::u16string& text, bool leaf, const Colour& colour,
                 x::ObjectManager* manager = nullptr);
    ~FileViewNode() override;

    Window* Clone() const override { return MakeClone(*this); }
    void Activate() override;

    void AddObject(x::ManipulatedObject* object);
    // Tells the object manager that the row's file is modified, so that it is written
    // back when the manager lets its objects go.
    void SetModified(bool value);

    const std::u16string& GetPath() const { return path_; }
    bool IsModified() const { return modified_; }
    // Not owning: the object manager owns them.
    std::vector<x::ManipulatedObject*> objects;

private:
    x::ObjectManager* Manager() const;

    std::u16string path_;
    bool modified_ = false;
    x::ObjectManager* manager_;
};

} // namespace zo
