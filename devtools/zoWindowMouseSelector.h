#pragma once
#include "base/xColor.h"
#include "base/xContext.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "ui/uiEvent.h"

#include <cstdint>
#include <vector>

namespace x {
class ObjectManager;
}

namespace ui {
class GfxContextMenu;
class Window;
}

namespace zo {

class Image;

// Lays out interface windows with the mouse while the program runs: a click selects a
// window, a drag moves the selection or resizes the one selected window by an edge, the
// arrow keys nudge it, and the right button's menu aligns, sizes alike and distributes
// the selection or opens the property panel on it. Every real change marks the window's
// object modified, so that its layout file is written back when the manager lets it go.
// A process-wide service switched by "misc:selectWindowMode"; nothing of it is kept.
class WindowMouseSelector : public x::Context, public ui::BaseObject {
public:
    using V2 = x::Vector2_<float>;
    enum Mode : int32_t { kIdle = 0, kMoving = 1, kResizing = 2 };
    enum Edge : int32_t {
        kEdgeNone = 0,
        kEdgeTop = 1,
        kEdgeTopLeft = 2,
        kEdgeTopRight = 3,
        kEdgeLeft = 4,
        kEdgeRight = 5,
        kEdgeBottom = 6,
        kEdgeBottomLeft = 7,
        kEdgeBottomRight = 8,
    };
    // Ids of the arrangement menu's items.
    enum Command : int32_t {
        kAlignLeft = 1,
        kAlignRight = 2,
        kAlignTop = 3,
        kAlignBottom = 4,
        kAlignVerticalCenter = 5,
        kAlignHorizontalCenter = 6,
        kDistributeAcross = 7,
        kDistributeDown = 8,
        kSameWidth = 9,
        kSameHeight = 10,
        kSameSize = 11,
        kCopy = 12,
        kCut = 13,
        kPaste = 14,
        kPasteReference = 15,
        kProperties = 16,
    };
    // A window's place on the screen and its size, as the commands see it.
    struct Placement {
        V2 pos, size;
    };

    // The manager told of modified windows; null for the process's one.
    explicit WindowMouseSelector(x::ObjectManager* manager = nullptr);
    ~WindowMouseSelector() override;
    WindowMouseSelector(const WindowMouseSelector&) = delete;
    WindowMouseSelector& operator=(const WindowMouseSelector&) = delete;

    void Update();
    void Render();
    bool HandleEvent(const ui::Event& event) override;
    void OnWindowUpdate(ui::Window* window);
    void OnFrame();
    void ShowProperties();
    x::H<ui::GfxContextMenu> CreateMenu();
    void ExecuteCommand(int32_t id);

    void CompactLists();
    x::WH<ui::Window> PickWindow();
    void UpdateIdle();
    int32_t HitTestEdges(ui::Window* window);
    void UpdateMove();
    void UpdateResize();
    void NudgeSelection();
    void MoveWindowTo(const x::WH<ui::Window>& window, const V2& point);
    void DrawFrame(const x::Vector4_<float>& rect, const x::Color4_<float>& colour);

    // The pure parts of the steps above, for windows at (x, y) of size (w, h).
    static int32_t EdgeAt(const Placement& window, const V2& mouse);
    // The new placement of a window resized by the edge and the mouse's travel from the
    // press, the current one kept on an axis that would end below the smallest size.
    static Placement Resized(int32_t edge, const Placement& start, const Placement& current, const V2& travel);
    // The new screen positions along the axis (x and w, or y and h) of windows spread with
    // equal gaps, by index; empty when nothing moves.
    static std::vector<std::pair<size_t, float>> Distributed(const std::vector<std::pair<float, float>>& spans);
    // A window placed against the primary one by an align or size command.
    static Placement Arranged(int32_t id, const Placement& primary, const Placement& window);

    const std::vector<x::WH<ui::Window>>& GetSelection() const { return selection; }
    void SetSelection(std::vector<x::WH<ui::Window>> windows) { selection = std::move(windows); }
    int32_t GetMode() const { return mode; }
    int32_t GetEdge() const { return edge; }
    bool IsHooked() const { return hooked; }
    bool IsMoveLocked(bool horizontal) const { return horizontal ? lockHorizontal : lockVertical; }
    ui::Window* GetMenu() const { return menu.Get(); }
    ui::Window* GetRoot() const;
    Image* GetCursor() const;

private:
    void LoadCursors();
    void MarkModified(ui::Window* window);
    void DistributeSelection(bool across);
    void ArrangeSelection(int32_t id);

    bool hooked = false;
    uint32_t lastFrame = 0;
    x::H<ui::Window> root;
    x::WH<ui::Window> menu;
    x::H<Image> cursorArrow, cursorMove, cursorSizeNS, cursorSizeWE, cursorSizeNWSE, cursorSizeNESW;
    int32_t mode = kIdle;
    std::vector<x::WH<ui::Window>> selection;
    std::vector<x::WH<ui::Window>> candidates;
    std::vector<x::WH<ui::Window>> underMouse;
    int32_t cycleIndex = -1;
    V2 pressPos;
    bool pressedOnSelected = false;
    std::vector<V2> startPositions;
    bool lockVertical = false, lockHorizontal = false;
    x::WH<ui::Window> resizeTarget;
    V2 resizeStartPos, resizeStartSize;
    int32_t edge = kEdgeNone;
    x::ObjectManager* manager_;
};

// The process's selector: made on first use, let go at exit.
WindowMouseSelector* GetWindowMouseSelector();
WindowMouseSelector* FindWindowMouseSelector();
void ReleaseWindowMouseSelector();

} // namespace zo
