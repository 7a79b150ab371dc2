#pragma once
#include "base/xContext.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "ui/uiEvent.h"

#include <cstdint>
#include <vector>

namespace ui {
class Window;
}

namespace zo {

class Node;

// Picks scene nodes with the mouse: a rubber band dragged over the rendered scene hits
// every mesh node with a visible pixel inside it, and the hits replace, extend (Shift) or
// shrink (Alt) the selection. Selected nodes get white corner brackets in the debug
// panel; the right button's menu opens the property panel on them. A process-wide
// service switched by "misc:selectObjectMode"; nothing of it is kept across runs.
class ObjectMouseSelector : public x::Context, public ui::BaseObject {
public:
    using Rect = x::Vector4_<float>;   // x0, y0, x1, y1 in the virtual screen
    enum class Merge { Replace, Add, Remove };
    static constexpr int32_t kMenuProperties = 1;

    ObjectMouseSelector();
    ~ObjectMouseSelector() override;
    ObjectMouseSelector(const ObjectMouseSelector&) = delete;
    ObjectMouseSelector& operator=(const ObjectMouseSelector&) = delete;

    void Update();
    void Render();
    bool HandleEvent(const ui::Event& event) override;
    void AddToSelection(Node* node);
    void ShowProperties();
    void SelectInRect(const Rect& rect);
    void GetHitNodes(const Rect& rect);
    void DrawSelection();

    // The rectangle a drag from start to end picks in: a click or a flat drag widened by
    // one unit on each side, then ordered per axis.
    static Rect PickRectangle(const x::Vector2_<float>& start, const x::Vector2_<float>& end);
    // The hits merged into the selection as the modifier keys ask.
    static void MergeHits(std::vector<x::H<Node>>& selection, const std::vector<x::H<Node>>& hits, Merge merge);

    const std::vector<x::H<Node>>& GetSelection() const { return selection; }
    const std::vector<x::H<Node>>& GetHits() const { return hits; }
    bool IsBoxVisible() const { return boxVisible; }
    const Rect& GetBox() const { return box; }
    ui::Window* GetMenu() const { return menu.Get(); }

private:
    void UpdateMenu();
    void UpdateMouse();

    std::vector<x::H<Node>> selection;
    std::vector<x::H<Node>> hits;
    bool dragging = false;
    x::Vector2_<float> dragStart;
    bool boxVisible = false;
    Rect box;
    x::H<ui::Window> root;
    x::WH<ui::Window> menu;
};

// The process's selector: made on first use, let go at exit.
ObjectMouseSelector* GetObjectMouseSelector();
// Whether the selector exists, without making it.
ObjectMouseSelector* FindObjectMouseSelector();
void ReleaseObjectMouseSelector();

// Gives "scene:SelectNodesByPattern" its body.
void InstallObjectSelectorCommand();

} // namespace zo
