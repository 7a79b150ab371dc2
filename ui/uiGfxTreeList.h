#pragma once
#include "engine/devices/zoTexture.h"
#include "ui/uiGfxSimpleList.h"

#include <cstdint>
#include <string>

namespace ui {

// A row of a tree list. A node's children are the rows of the same list that follow it
// with a greater depth; they are filled lazily by FillChildren on the first expansion.
class GfxTreeNode : public GfxListNode {
public:
    static constexpr float kIndent = 15;

    explicit GfxTreeNode(const std::u16string& text = u"", bool leaf = true, const Colour& colour = {1, 1, 1, 1});
    // A copy belongs to no parent node: it never lowers the source parent's count.
    GfxTreeNode(const GfxTreeNode& other);
    ~GfxTreeNode() override;

    Window* Clone() const override { return MakeClone(*this); }
    void SetVisible(bool value) override;
    // A node above the list still draws the lines down to its children in view.
    void Render(int32_t pass) override;
    void RenderChildren(int32_t pass) override;
    void RenderSelf(int32_t pass) override;
    void Layout(float y) override;
    void Activate() override { Toggle(); }

    virtual void FillChildren() {}
    virtual void OnExpanded() {}
    virtual void OnCollapse() {}

    void AddChild(GfxTreeNode* node, bool relayout);
    void Expand();
    void Collapse();
    void Toggle();
    void Rebuild();
    void RemoveChildRows();
    GfxTreeNode* FindChild(const std::u16string& text, bool caseSensitive) const;
    Window* LastDirectChild() const;
    Window* LastDescendant() const;
    // The direct children in list order.
    std::vector<GfxTreeNode*> DirectChildren() const;

    x::WH<GfxTreeNode> parentNode;
    int32_t depth = 0;
    int32_t childCount = 0;
    bool expanded = false;
    bool leaf = true;
    bool filled = false;

private:
    void DrawTreeLines(int32_t pass);
    using Window::AddChild;
    using Window::FindChild;
};

// A simple list of tree nodes: indented rows, tree lines and plus and minus icons, with
// Left and Right walking the tree.
class GfxSimpleTreeList : public GfxSimpleList {
public:
    explicit GfxSimpleTreeList(int32_t sortOrder = 0, float itemHeight = 14);
    ~GfxSimpleTreeList() override;

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void HandleKeys(EventList& list) override;

    x::H<zo::Texture> plusIcon;
    x::H<zo::Texture> minusIcon;
    x::Color4_<float> lineColor{0, 1, 1, 1};
    bool iconsLoaded = false;
};

// Text comparison of the tree: whole strings upper-cased by the base library's table,
// ordinal on 16-bit units.
std::u16string UpperText(const std::u16string& text);

} // namespace ui
