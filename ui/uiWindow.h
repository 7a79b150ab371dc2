#pragma once
#include "base/xClassBuilder.h"
#include "base/xEvent.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/anim/zoAnimControl.h"
#include "ui/uiEvent.h"
#include "ui/uiRect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// The base of every window and control. Windows form a tree: each owns its children
// (drawn in list order, updated last first) and its modal window, and knows its parent
// or owner only weakly, so a tree is released from its root. Once a frame the owner
// calls Update with an event list of its own, then Render; controls append what they
// have to report to the list and never call their owners.
class Window : public x::ImplementType<Window>, public BaseObject {
public:
    using V2 = x::Vector2_<float>;

    static void DescribeClass(x::StdClass& cls);

    Window();
    // Copies the look and behaviour and clones the children; not the id, the name, the
    // press receivers, the modal state or the place in a tree.
    Window(const Window& other);
    Window& operator=(const Window&) = delete;
    ~Window() override;

    void OnLoaded() override;
    // Plays animation `id` of the position, size and visibility controls on code 10.
    bool HandleEvent(const Event& event) override;

    // --- the window's operations, in their table order --------------------------------
    Window* Clone() const override;
    virtual bool CanTakeFocus();
    virtual bool CanLoseFocus() { return true; }
    virtual bool SetFocus();
    virtual bool KillFocus();
    virtual Window* GetFocusedItem() { return nullptr; }
    virtual void OnActivate() { FocusFirstChild(); }
    virtual void OnDeactivate() {}
    virtual bool SetEnabled(bool value);
    virtual void SetVisible(bool value);
    virtual void SetPos(const V2& point, bool relative);
    virtual void SetSize(const V2& value) { size.SetOffset(value); }
    virtual bool IsVisible();
    virtual Window* CreateContextMenu() { return nullptr; }
    virtual void UpdateScreenPositions();
    virtual void UpdateAndRender(EventList& list, int32_t pass);
    virtual void UpdateAndRenderAlone(int32_t pass);
    virtual void Update(EventList& list);
    virtual void UpdateChildren(EventList& list);
    virtual void UpdateSelf(EventList& list);
    virtual void Render(int32_t pass);
    virtual void RenderChildren(int32_t pass);
    virtual void RenderSelf(int32_t) {}
    virtual void SendToSiblings(const Event& event);
    virtual void PropagateEvent(const Event& event);
    virtual bool OnCancel();
    virtual void HandleInput(EventList& list);
    virtual void HandleKeys(EventList& list);
    virtual void HandleMouse(EventList& list);
    virtual void OnMouseMove(EventList& list);
    virtual void OnTab(EventList& list);
    virtual void OnEscape(EventList& list);
    virtual bool OnPress(EventList& list, bool byMouse);
    // Nothing of its own; a mouse release inside the capture holder goes to the holder.
    virtual void OnRelease(EventList& list, bool byMouse);
    virtual bool OnContextPress(EventList& list, bool byMouse);
    virtual void OnDoubleClick(EventList& list);
    virtual bool OnGainFocus() { return true; }
    virtual bool OnLoseFocus() { return true; }
    virtual void OnCaptureGained() {}
    virtual void OnCaptureLost() {}
    virtual int32_t UpdateAnimations();
    virtual void HitTest();
    virtual bool ShowChildren() { return true; }
    virtual void OnCloned() {}
    virtual void DrawFocusFrame(int32_t pass);
    virtual void DrawFrame(int32_t pass);

    // --- places ---------------------------------------------------------------------------
    V2 GetPos() { return pos.GetValue(); }
    V2 GetScreenPos();
    Rect GetRect();
    Rect GetScreenRect();
    void SetClipChildren(bool value) { clipChildren = value; }
    void SetDrawFrame(bool value) { drawFrame = value; }
    void MoveBy(const V2& delta);
    void ChildMoveBy(const V2& delta);
    void MoveChildrenBy(const V2& delta);
    void UpdateScreenPos();

    // --- the child list -------------------------------------------------------------------
    int32_t GetChildCount() const { return int32_t(childs.size()); }
    int32_t GetLiveChildCount() const { return GetChildCount() - removedCount; }
    Window* GetChild(int32_t index) const;
    Window* GetFirstChild() const;
    int32_t IndexOfChild(const Window* window) const;
    int32_t IndexOfChildById(int32_t childId) const;
    int32_t GetIndexInParent() const;
    Window* GetNextSibling() const;
    Window* GetPrevSibling() const;
    Window* FindChild(int32_t childId);
    Window* GetRoot();
    bool HasAncestor(const Window* window) const;
    Window* GetParent() const { return parent.Get(); }
    bool IsActiveModal() const;
    void AddChild(Window* window);
    void InsertChildAfter(Window* window, const Window* after);
    void InsertChildAt(Window* window, int32_t index);
    void SetChildAt(Window* window, int32_t index);
    void SetParent(Window* window);
    void RemoveChildren(int32_t first, int32_t count);
    void RemoveAllChildren() { RemoveChildren(0, GetChildCount()); }
    void CompactChildren();
    void Close();

    // --- focus, Tab and capture -----------------------------------------------------------
    bool TakeFocus();
    bool FocusFirstChild();
    bool FocusLastChild();
    Window* GetFocusedChild();
    bool FocusNext(bool wrap);
    bool FocusPrev(bool wrap);
    bool TabForward();
    bool TabBackward();
    bool CtrlTabForward();
    bool CtrlTabBackward();
    void SetCapture();
    void ReleaseCapture();
    void Press(EventList& list, bool byMouse);
    void ContextPress(EventList& list, bool byMouse);

    // --- modal windows --------------------------------------------------------------------
    void ShowModal(Window* owner);
    void BecomeModal(Window* owner, bool active);
    void EndModal();
    void EndAllModals();

    static void ResetFocusAndCapture();
    static void SetDrawAllFrames(bool value);

    // The copy of a window of class T, told that it is one; nobody holds it yet.
    template <class T>
    static T* MakeClone(const T& source)
    {
        T* copy = new T(source);
        copy->OnCloned();
        return copy;
    }

    bool drawFocusFrame = false;
    bool drawFrame = false;
    int32_t id = 0;
    bool parentRelative = false;
    zo::AnimControl<V2> pos;
    V2 screenPos;
    zo::AnimControl<V2> size;
    zo::AnimControl<int32_t> visible;
    bool enabled = true;
    std::u16string name;
    x::Event<Window*> onPress;
    bool mouseOver = false;
    std::vector<x::H<Window>> childs;
    x::WH<Window> parent;
    int32_t removedCount = 0;
    bool mouseFocus = false;
    bool clipChildren = false;
    bool processTabs = false;
    x::H<Window> modalChild;
    x::H<Window> savedModal;
    x::WH<Window> savedFocus;
    x::WH<Window> homeParent;
    x::WH<Window> previousCapture;
    bool modalActive = false;
    bool canRecieveFocus = true;
    bool isPanel = false;

private:
    // The last and first non-empty entries of the child list.
    Window* LastLiveChild() const;
    Window* FirstLiveChild() const;
    // The walk of FocusNext (step 1) and FocusPrev (step -1).
    bool FocusStep(bool wrap, int32_t step);
    // Gives the focus and the capture up, as a window that stops being eligible does.
    void GiveUpCapture();
    // Every ancestor is enabled and visible.
    bool AncestorsUsable() const;
};

// The keyboard focus and mouse capture holders of the process, compared by identity and
// cleared by every window that stops being eligible.
extern Window* FocusWindow;
extern Window* CaptureWindow;
// Debug: every window draws its frame and its name.
extern bool DrawAllFrames;
// Fired at the start of every window's Update.
extern x::Event<Window*> WindowUpdateEvent;
// Counts the changes that can make a window or its ancestors usable or not: enabled,
// visible, the parent. Whoever sets those members directly counts the change here.
extern uint32_t WindowStateSerial;
// Set by an update that leaves windows of its tree to a later pass of screen positions
// (children it does not show, a modal child); a list reads it to know whether the walk
// reached every row.
extern bool UpdateWalkPartial;

} // namespace ui
