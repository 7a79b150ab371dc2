/*
 * Runs a tree of windows in two walks. Update works out screen positions from the parent down,
 * visits children last to first and then lets the window itself read keys and mouse, so the
 * windows drawn on top are asked first; Render draws a window, then its children first to last,
 * then a modal child above them. Focus, capture and the state serial are shared by the whole tree,
 * so hiding, disabling or destroying a window must also settle those. Removed children leave empty
 * entries that are compacted later, which keeps indexes steady during a walk.
 */
#include "ui/uiWindow.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiClip.h"
#include "ui/uiKeep.h"
#include "ui/uiNameLabel.h"
#include "ui/uiScreenLines.h"

#include <optional>

namespace ui {

// A plain pointer that holds nothing alive; the destructor clears it when the focused window dies.
Window* FocusWindow = nullptr;
Window* CaptureWindow = nullptr;
bool DrawAllFrames = false;
x::Event<Window*> WindowUpdateEvent;
// Set when Update leaves windows unvisited, either behind a modal child or under a window that
// does not show its children.
bool UpdateWalkPartial = false;
// Raised by a change of enabled, visibility or parent, by a started animation and by a window's
// destruction. AncestorsUsable compares it, so code that changes what makes a window usable has to
// raise it too.
uint32_t WindowStateSerial = 0;

namespace {

const x::Color4_<float> kFocusFrameColour{1, 1, 0, 1};
const x::Color4_<float> kFrameColour{1, 1, 1, 1};

// Runs the step on the window, then on each ancestor up to the root. Each next ancestor
// is taken, and held, before the step runs, so a step that rebuilds the tree leaves the
// walk on windows that still live.
template <class Step>
void ForSelfAndAncestors(Window* window, Step step)
{
    std::optional<Keep> keepNext;
    Window* next = window->GetParent();
    keepNext.emplace(next);
    step(window);
    while (next) {
        Window* current = next;
        // Replacing keepNext below drops the hold it had on this window, so a second hold is taken
        // first and lasts until the step is done.
        Keep keepCurrent(current);
        next = current->GetParent();
        keepNext.emplace(next);
        step(current);
    }
}

// The windows of one parent ask after the same ancestors one after another: within one
// walk the answer is kept until a window's state or place in the tree changes.
struct UsableChain {
    const Window* window = nullptr;
    // Compared along with the address, since a new window may be built where a destroyed one was.
    uint64_t windowSerial = 0;
    uint32_t stateSerial = 0;
    bool usable = false;
};
UsableChain LastChain;
int32_t UpdateDepth = 0;

struct UpdateWalk {
    // Update nests one of these for each window it enters. Only the outermost clears the cached
    // answer, on the way in and on the way out, so nothing is carried from one walk to the next.
    UpdateWalk()
    {
        if (UpdateDepth++ == 0)
            LastChain = {};
    }
    ~UpdateWalk()
    {
        if (--UpdateDepth == 0)
            LastChain = {};
    }
};

void Outline(Window& window, int32_t pass, const x::Color4_<float>& colour)
{
    ScreenLines* lines = GetScreenLines();
    // Outlines belong to pass 0 alone, so drawing the tree in further passes does not repeat them.
    if (pass != 0 || !lines)
        return;
    lines->Begin();
    DrawRectOutline(window.GetRect(), colour);
    lines->End();
}

} // namespace

// --- construction -------------------------------------------------------------------------

void Window::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Window", &x::NewObject<Window>);
    cls.AddPublicProperty(u"id", &Window::id, u"идентификатор окна");
    cls.AddPublicProperty(u"enabled", &Window::enabled,
                          u"если 0, окно не обрабатывает события ввода от мыши и клавиатуры");
    cls.AddPublicProperty(u"name", &Window::name, u"внутреннее имя окна");
    cls.AddChildObject(u"pos", &Window::pos,
                       u"координаты окна (абсолютные или относительные в зависимости от значения 'parentRelative')");
    cls.AddChildObject(u"size", &Window::size, u"размер окна");
    cls.AddChildObject(u"visible", &Window::visible, u"если 0, окно не отображается");
    cls.AddPublicProperty(u"parentRelative", &Window::parentRelative,
                          u"усли не ноль, то 'pos' определяет относительные координаты окна");
    cls.AddPublicProperty(u"drawFocusFrame", &Window::drawFocusFrame,
                          u"если не ноль, рисуется рамка вокруг окна, если окно в фокусе (в основном для отладки)");
    cls.AddPublicProperty(u"drawFrame", &Window::drawFrame,
                          u"если не ноль, рисуется рамка вокруг окна (в основном для отладки)");
    cls.AddPublicProperty(u"mouseFocus", &Window::mouseFocus,
                          u"если не ноль, то при движении мыши над окном оно получает фокус");
    cls.AddPublicProperty(u"processTabs", &Window::processTabs,
                          u"если не 0, окно само передает фокус ввода следующему при нажатии кнопки Tab");
    cls.AddPublicProperty(u"clipChildren", &Window::clipChildren,
                          u"если не ноль, то использует отсечение при отрисовке детей");
    cls.AddPublicProperty(u"canRecieveFocus", &Window::canRecieveFocus, u"");
    cls.AddPublicProperty(u"isPanel", &Window::isPanel, u"");
    cls.AddChildHandleList(u"childs", &Window::childs, &Window::AddChild, u"список дочерних окон");
}

// IsVisible takes any nonzero value as shown, so an offset of 1 makes a new window visible by
// default.
Window::Window() { visible.SetOffset(1); }

Window::Window(const Window& other)
    : x::ImplementType<Window>(other), BaseObject(other), drawFocusFrame(other.drawFocusFrame),
      drawFrame(other.drawFrame), parentRelative(other.parentRelative), pos(other.pos), size(other.size),
      visible(other.visible), enabled(other.enabled), mouseFocus(other.mouseFocus),
      clipChildren(other.clipChildren), processTabs(other.processTabs), canRecieveFocus(other.canRecieveFocus),
      isPanel(other.isPanel)
{
    // Children are cloned rather than shared because a window has a single parent link. Emptied
    // entries are not carried over.
    for (const x::H<Window>& child : other.childs)
        if (child)
            AddChild(child->Clone());
}

Window::~Window()
{
    ++WindowStateSerial;
    if (Window* owner = parent.Get(); owner && owner->modalChild.GetPtr() == this)
        owner->modalActive = false;
    if (FocusWindow == this)
        FocusWindow = nullptr;
    if (CaptureWindow == this) {
        OnCaptureLost();
        // Capture goes back to the window that held it before this one, or to none when
        // previousCapture gives null.
        CaptureWindow = previousCapture.Get();
    }
    RemoveAllChildren();
}

Window* Window::Clone() const { return MakeClone(*this); }

void Window::OnLoaded()
{
    for (const x::H<Window>& child : childs)
        if (child)
            child->SetParent(this);
}

bool Window::HandleEvent(const Event& event)
{
    if (event.code != kEventPlayAnimation)
        return false;
    ++WindowStateSerial;
    // The event's id is the animation number. Position, size and visibility play the same one, so
    // a menu can move and vanish together.
    pos.Play(event.id);
    size.Play(event.id);
    visible.Play(event.id);
    return true;
}

void Window::ResetFocusAndCapture()
{
    FocusWindow = nullptr;
    CaptureWindow = nullptr;
}

void Window::SetDrawAllFrames(bool value) { DrawAllFrames = value; }

// --- state ---------------------------------------------------------------------------------

bool Window::CanTakeFocus() { return enabled && IsVisible() && canRecieveFocus; }

bool Window::IsVisible() { return visible.GetValue() != 0; }

int32_t Window::UpdateAnimations()
{
    pos.GetValue();
    size.GetValue();
    return visible.GetValue();
}

bool Window::SetEnabled(bool value)
{
    // Returns false, with the window still enabled, only when it has the focus and KillFocus
    // refuses. The focus is then offered to the parent and capture let go before the flag changes.
    if (value == enabled)
        return true;
    if (!value) {
        if (FocusWindow == this) {
            if (!KillFocus())
                return false;
            if (Window* p = parent.Get())
                p->SetFocus();
        }
        if (CaptureWindow == this)
            ReleaseCapture();
    }
    enabled = value;
    ++WindowStateSerial;
    return true;
}

void Window::SetVisible(bool value)
{
    // Set before the focus and capture are given up, so whatever runs during that already finds
    // the window hidden. SetEnabled does it the other way round because it can still fail.
    visible.SetOffset(value ? 1 : 0);
    ++WindowStateSerial;
    if (value)
        return;
    if (FocusWindow == this) {
        // A hidden window gives the focus up even when it would rather keep it.
        if (!KillFocus())
            FocusWindow = nullptr;
        if (Window* p = parent.Get())
            p->SetFocus();
    }
    if (CaptureWindow == this)
        ReleaseCapture();
}

// --- places ----------------------------------------------------------------------------------

Window::V2 Window::GetScreenPos()
{
    // Worked out from the current pos without storing it, but it relies on the parent's stored
    // screenPos.
    V2 p = pos.GetValue();
    if (Window* up = parent.Get(); parentRelative && up)
        p += up->screenPos;
    return p;
}

Rect Window::GetRect()
{
    // The size is current, while the place is the one stored by the last update or move.
    // GetScreenRect works the place out afresh, so the two can differ between updates.
    const V2 s = size.GetValue();
    return {screenPos.x, screenPos.y, screenPos.x + s.x, screenPos.y + s.y};
}

Rect Window::GetScreenRect()
{
    const V2 p = GetScreenPos(), s = size.GetValue();
    return {p.x, p.y, p.x + s.x, p.y + s.y};
}

void Window::UpdateScreenPos()
{
    // Cleared for every window updated, because one that is disabled or hidden never reaches
    // HitTest and would otherwise keep an old hit.
    mouseOver = false;
    screenPos = pos.GetValue();
    Window* up = parent.Get();
    if (!parentRelative || !up)
        return;
    // A modal window sits where its home parent is, not where its owner is.
    Window* home = homeParent.Get();
    // The screenPos added here must already be up to date, which is why parents are updated before
    // children. A parent at (100, 50) and a pos of (10, 5) give (110, 55).
    screenPos += IsActiveModal() && home ? home->screenPos : up->screenPos;
}

void Window::UpdateScreenPositions()
{
    UpdateScreenPos();
    if (x::H<Window> modal = modalChild)
        modal->UpdateScreenPositions();
    for (size_t i = 0; i < childs.size(); ++i)
        if (x::H<Window> child = childs[i])
            child->UpdateScreenPositions();
}

void Window::SetPos(const V2& point, bool relative)
{
    parentRelative = relative;
    Window* up = parent.Get();
    // Only this window's screenPos is set at once in the relative case; its descendants follow
    // when the next update walks down. The other case goes through MoveBy, which shifts the whole
    // subtree immediately.
    if (relative && up) {
        pos.SetOffset(point);
        screenPos = point + up->screenPos;
        return;
    }
    MoveBy(point - pos.GetValue());
}

void Window::MoveBy(const V2& delta)
{
    pos.SetOffset(pos.GetValue() + delta);
    screenPos += delta;
    for (size_t i = 0; i < childs.size(); ++i)
        if (Window* child = childs[i].GetPtr())
            child->ChildMoveBy(delta);
}

void Window::ChildMoveBy(const V2& delta)
{
    screenPos += delta;
    // A relative child is carried by its parent, so only its screenPos shifts. An absolute one
    // needs its pos changed as well, or the next UpdateScreenPos would put it back. For a delta of
    // (5, 0), a relative child with pos (10, 0) keeps it while its screen x goes from 110 to 115.
    if (!parentRelative)
        pos.SetOffset(pos.GetValue() + delta);
    for (size_t i = 0; i < childs.size(); ++i)
        if (Window* child = childs[i].GetPtr())
            child->ChildMoveBy(delta);
}

void Window::MoveChildrenBy(const V2& delta)
{
    // Moves the contents and leaves the window in place. MoveBy changes each child's own pos,
    // relative or not, so the shift lasts through later updates.
    for (size_t i = 0; i < childs.size(); ++i)
        if (Window* child = childs[i].GetPtr())
            child->MoveBy(delta);
}

// --- the child list --------------------------------------------------------------------------

Window* Window::GetChild(int32_t index) const
{
    return index < 0 || index >= GetChildCount() ? nullptr : childs[size_t(index)].GetPtr();
}

Window* Window::GetFirstChild() const { return FirstLiveChild(); }

Window* Window::FirstLiveChild() const
{
    // An entry stays empty between a removal and the next compaction, so the first entry need not
    // hold a window.
    for (const x::H<Window>& child : childs)
        if (child)
            return child.GetPtr();
    return nullptr;
}

Window* Window::LastLiveChild() const
{
    for (size_t i = childs.size(); i-- > 0;)
        if (childs[i])
            return childs[i].GetPtr();
    return nullptr;
}

int32_t Window::IndexOfChild(const Window* window) const
{
    for (size_t i = 0; i < childs.size(); ++i)
        if (childs[i].GetPtr() == window)
            return int32_t(i);
    return -1;
}

int32_t Window::IndexOfChildById(int32_t childId) const
{
    for (size_t i = 0; i < childs.size(); ++i)
        if (childs[i] && childs[i]->id == childId)
            return int32_t(i);
    return -1;
}

int32_t Window::GetIndexInParent() const
{
    const Window* up = parent.Get();
    return up ? up->IndexOfChild(this) : -1;
}

Window* Window::GetNextSibling() const
{
    const int32_t index = GetIndexInParent();
    // GetChild answers null for an index past the end, so the last sibling needs no check of its
    // own. A neighbouring entry that was emptied and not yet compacted also reads as null.
    return index < 0 ? nullptr : parent.Get()->GetChild(index + 1);
}

Window* Window::GetPrevSibling() const
{
    const int32_t index = GetIndexInParent();
    return index < 0 ? nullptr : parent.Get()->GetChild(index - 1);
}

Window* Window::FindChild(int32_t childId)
{
    // The search starts with the window itself and goes depth first, so among equal ids the
    // outermost on the first matching branch wins.
    if (id == childId)
        return this;
    for (size_t i = 0; i < childs.size(); ++i)
        if (Window* child = childs[i].GetPtr())
            if (Window* found = child->FindChild(childId))
                return found;
    return nullptr;
}

void Window::SetParent(Window* window)
{
    parent = window;
    ++WindowStateSerial;
}

Window* Window::GetRoot()
{
    Window* w = this;
    while (Window* up = w->parent.Get())
        w = up;
    return w;
}

bool Window::HasAncestor(const Window* window) const
{
    if (!window)
        return false;
    // Starts at the parent, so a window does not count as its own ancestor.
    for (const Window* up = parent.Get(); up; up = up->parent.Get())
        if (up == window)
            return true;
    return false;
}

bool Window::IsActiveModal() const
{
    const Window* up = parent.Get();
    return up && up->modalChild.GetPtr() == this && up->modalActive;
}

void Window::AddChild(Window* window)
{
    if (!window)
        return;
    // Drops emptied entries before the list grows. This can shift the others down, so an index
    // taken before the call may name a different child afterwards.
    CompactChildren();
    childs.push_back(x::H<Window>(window));
    window->SetParent(this);
}

void Window::InsertChildAfter(Window* window, const Window* after)
{
    if (!window)
        return;
    CompactChildren();
    size_t at = 0;
    if (after) {
        const int32_t index = IndexOfChild(after);
        // Looked up after compaction, so the index is still true. An unknown sibling puts the
        // window at the end, while a null one puts it at the front.
        at = index < 0 ? childs.size() : size_t(index) + 1;
    }
    childs.insert(childs.begin() + std::ptrdiff_t(at), x::H<Window>(window));
    window->SetParent(this);
}

void Window::InsertChildAt(Window* window, int32_t index)
{
    if (!window)
        return;
    CompactChildren();
    // Out of range indexes are clamped: in a list of three, -1 inserts at 0 and 7 at 3.
    const size_t at = index <= 0 ? 0 : std::min(size_t(index), childs.size());
    childs.insert(childs.begin() + std::ptrdiff_t(at), x::H<Window>(window));
    window->SetParent(this);
}

void Window::SetChildAt(Window* window, int32_t index)
{
    if (!window || index < 0 || index >= GetChildCount())
        return;
    x::H<Window>& entry = childs[size_t(index)];
    if (!entry && removedCount > 0)
        --removedCount;   // the emptied entry is taken again
    entry = window;
    window->SetParent(this);
}

void Window::RemoveChildren(int32_t first, int32_t count)
{
    // A range that does not fit is refused whole: with four children, first 2 and count 3 removes
    // nothing. The sum is taken in 64 bits so that a large count cannot overflow it.
    if (first < 0 || count < 1 || int64_t(first) + count > GetChildCount())
        return;
    for (int32_t i = first; i < first + count; ++i) {
        // This handle keeps the child alive until the end of the step, after its parent link is
        // cleared and its entry emptied.
        x::H<Window> child = childs[size_t(i)];
        if (!child)
            continue;
        child->SetParent(nullptr);
        // Emptied rather than erased, so the indexes of a walk in progress still fit. removedCount
        // tells CompactChildren that there is work to do.
        childs[size_t(i)] = nullptr;
        ++removedCount;
    }
}

void Window::CompactChildren()
{
    if (removedCount == 0)
        return;
    std::erase_if(childs, [](const x::H<Window>& child) { return !child; });
    removedCount = 0;
}

void Window::Close()
{
    if (IsActiveModal()) {
        ShowModal(nullptr);
        return;
    }
    const int32_t index = GetIndexInParent();
    if (index < 0)
        return;
    // Read into a local first, since this window may be gone once the removal returns and its
    // members must not be touched after that.
    Window* up = parent.Get();
    Keep keep(up);
    up->RemoveChildren(index, 1);   // may be the last hold on this window
}

// --- update ------------------------------------------------------------------------------------

void Window::UpdateAndRender(EventList& list, int32_t pass)
{
    Update(list);
    Render(pass);
}

void Window::UpdateAndRenderAlone(int32_t pass)
{
    // The events gathered in this list are dropped on return, for a tree whose owner does not read
    // them.
    EventList list;
    UpdateAndRender(list, pass);
}

void Window::Update(EventList& list)
{
    UpdateWalk walk;
    UpdateScreenPos();
    WindowUpdateEvent.Fire(this);
    if (modalChild) {
        UpdateWalkPartial = true;
        // With a modal child set, neither the other children nor this window get their usual
        // update. They are still drawn, so their places are refreshed here.
        UpdateScreenPositions();
        // The handle keeps the modal alive through its own update, even if it closes itself there.
        x::H<Window> modal = modalChild;
        // A modal whose active flag was cleared while it stayed in modalChild is ended here, at
        // the owner's next update.
        if (modalActive)
            modal->Update(list);
        else
            modal->EndModal();
        return;
    }
    if (ShowChildren()) {
        if (clipChildren) {
            ClipState saved;
            saved.Push(GetRect());
            // The clip narrows hit tests, so it has to be put back even when a child throws; left
            // in place, it would also apply to windows outside this one.
            try {
                UpdateChildren(list);
            } catch (...) {
                saved.Restore();
                throw;
            }
            saved.Restore();
        } else {
            UpdateChildren(list);
        }
    } else if (!childs.empty()) {
        UpdateWalkPartial = true;
    }
    // Comes after the children, so input reaches the innermost window first. A modal child returns
    // earlier and keeps this window from reading input at all.
    UpdateSelf(list);
}

void Window::UpdateChildren(EventList& list)
{
    // Read afresh at each step: entries emptied on the way are skipped, those appended
    // wait for the next frame.
    for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
        // A child's update may compact the list by adding a window, leaving it shorter than when
        // the loop began.
        if (i >= GetChildCount())
            continue;
        if (x::H<Window> child = childs[size_t(i)])
            child->Update(list);
    }
    if (removedCount != 0)
        CompactChildren();
}

void Window::UpdateSelf(EventList& list)
{
    // Update goes into hidden and disabled windows too, to keep their positions current, so being
    // usable is checked here before any input is read.
    if (!enabled || !IsVisible() || !AncestorsUsable())
        return;
    HandleInput(list);
}

bool Window::AncestorsUsable() const
{
    Window* up = parent.Get();
    if (!up)
        return true;
    const bool walking = UpdateDepth > 0;
    // Childless siblings updated in a row share one answer: ten of them in a panel climb the tree
    // once, unless something raises the serial in between. Outside a walk nothing is cached, as
    // nothing would clear it.
    if (walking && LastChain.window == up && LastChain.windowSerial == up->GetSerial() &&
        LastChain.stateSerial == WindowStateSerial)
        return LastChain.usable;
    bool usable = true;
    for (Window* w = up; w; w = w->parent.Get()) {
        if (!w->enabled || !w->IsVisible()) {
            usable = false;
            break;
        }
    }
    if (walking)
        LastChain = {up, up->GetSerial(), WindowStateSerial, usable};
    return usable;
}

void Window::HandleInput(EventList& list)
{
    // Keys start at the focused window and climb from there, wherever the pointer is.
    if (zo::GetKeyboard() && FocusWindow == this)
        ForSelfAndAncestors(this, [&](Window* w) { w->HandleKeys(list); });
    if (!zo::GetMouse())
        return;
    HitTest();
    if (CaptureWindow) {
        // During a capture the holder gets the mouse even when the pointer is outside it. A window
        // inside the holder gets it only under the pointer, and the rest get nothing.
        if (CaptureWindow != this && !(mouseOver && HasAncestor(CaptureWindow)))
            return;
    } else {
        if (!mouseOver)
            return;
        Append(list, {0, 0, kEventMouseOver, this});
    }
    ForSelfAndAncestors(this, [&](Window* w) { w->HandleMouse(list); });
}

void Window::HandleKeys(EventList& list)
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    if (!keyboard)
        return;
    if (keyboard->GetKey(pf::kKeyEnter).WasPressed(true))
        Press(list, false);
    if (keyboard->GetKey(pf::kKeyApps).WasPressed(true))
        ContextPress(list, false);
    if (keyboard->GetKey(pf::kKeyTab).WasPressed(true))
        OnTab(list);
    if (keyboard->GetKey(pf::kKeyEscape).WasPressed(true))
        OnEscape(list);
    if (keyboard->GetKey(pf::kKeyEnter).WasReleased(true))
        OnRelease(list, false);
}

void Window::HandleMouse(EventList& list)
{
    zo::Mouse* mouse = zo::GetMouse();
    if (!mouse)
        return;
    if (mouse->GetKey(pf::kMouseLeft).WasPressed(true))
        Press(list, true);
    if (mouse->GetKey(pf::kMouseRight).WasPressed(true))
        ContextPress(list, true);
    if (mouse->GetKey(pf::kMouseLeft).IsDoubleClick(true)) {
        OnDoubleClick(list);
        Append(list, {id, 0, kEventDoubleClick, this});
    }
    if (mouse->GetKey(pf::kMouseLeft).WasReleased(true))
        OnRelease(list, true);
    // Asked only on a real move, so a resting pointer does not pull the focus back after the
    // keyboard has moved it.
    if (mouse->HasMoved())
        OnMouseMove(list);
}

void Window::HitTest()
{
    mouseOver = false;
    const zo::Mouse* mouse = zo::GetMouse();
    if (!mouse)
        return;
    const V2 point{mouse->x, mouse->y};
    // What lies outside the active clip is not visible, so a child scrolled partly out of view
    // cannot be hit there.
    if (ClipRect.active && !ClipRect.rect.Contains(point))
        return;
    mouseOver = GetRect().Contains(point);
}

void Window::OnMouseMove(EventList&)
{
    if (mouseFocus)
        SetFocus();
}

void Window::OnTab(EventList& list)
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    if (!keyboard)
        return;
    auto held = [&](int32_t a, int32_t b) { return keyboard->GetKey(a).IsDown(false) || keyboard->GetKey(b).IsDown(false); };
    // Alt with Tab switches between programs and must not move the focus here as well.
    if (held(pf::kKeyLeftAlt, pf::kKeyRightAlt))
        return;
    const bool ctrl = held(pf::kKeyLeftCtrl, pf::kKeyRightCtrl);
    if (!held(pf::kKeyLeftShift, pf::kKeyRightShift)) {
        // A window that does not process tabs only reports the key and leaves the focus move to
        // whoever reads the list.
        if (!processTabs)
            Append(list, {id, 0, kEventTab, this});
        else if (ctrl)
            CtrlTabForward();
        else
            TabForward();
        return;
    }
    if (!processTabs)
        Append(list, {id, 0, kEventShiftTab, this});
    else if (ctrl)
        CtrlTabBackward();
    else
        TabBackward();
}

void Window::OnEscape(EventList& list)
{
    // By default OnCancel climbs to the root, which answers with SetFocus. The escape event is
    // therefore added only when there is no parent or the climb returns false.
    if (Window* up = parent.Get(); up && up->OnCancel())
        return;
    Append(list, {0, 0, kEventEscape, this});
}

bool Window::OnCancel()
{
    if (Window* up = parent.Get())
        return up->OnCancel();
    return SetFocus();
}

bool Window::OnPress(EventList& list, bool byMouse)
{
    // Climbs until an override stops it or the root is reached, where the press just takes the
    // focus. OnContextPress climbs the same way.
    if (Window* up = parent.Get())
        return up->OnPress(list, byMouse);
    return SetFocus();
}

bool Window::OnContextPress(EventList& list, bool byMouse)
{
    if (Window* up = parent.Get())
        return up->OnContextPress(list, byMouse);
    return SetFocus();
}

void Window::OnRelease(EventList& list, bool byMouse)
{
    // A window inside the capture holder is part of what was pressed (a held button shows
    // its mark, which then lies under the pointer and sees the release first).
    if (!byMouse || !CaptureWindow || !HasAncestor(CaptureWindow))
        return;
    // The holder is kept alive because its release handling may close it. HasAncestor leaves out
    // the window itself, so the holder cannot forward a release to itself without end.
    Keep keep(CaptureWindow);
    CaptureWindow->OnRelease(list, byMouse);
}

void Window::OnDoubleClick(EventList& list)
{
    if (Window* up = parent.Get())
        up->OnDoubleClick(list);
}

void Window::Press(EventList& list, bool byMouse)
{
    // The result is ignored: the event is added and the listeners are called even when nothing
    // took the press.
    OnPress(list, byMouse);
    Append(list, {id, 0, kEventPress, this});
    onPress.Fire(this);
}

void Window::ContextPress(EventList& list, bool byMouse)
{
    OnContextPress(list, byMouse);
    Append(list, {id, 0, kEventContextPress, this});
}

// --- events sent down ------------------------------------------------------------------------

void Window::SendToSiblings(const Event& event)
{
    Window* up = parent.Get();
    if (!up)
        return;
    // A sibling's handler may change the tree, so the parent whose list is being walked is held
    // until the loop ends.
    Keep keep(up);
    for (size_t i = 0; i < up->childs.size(); ++i)
        if (x::H<Window> sibling = up->childs[i]; sibling && sibling.GetPtr() != this)
            sibling->HandleEvent(event);
}

void Window::PropagateEvent(const Event& event)
{
    HandleEvent(event);
    // Asked after HandleEvent, so a change made by the event already counts. The size is read at
    // each step, so children appended on the way get the event too.
    if (!ShowChildren())
        return;
    for (size_t i = 0; i < childs.size(); ++i)
        if (x::H<Window> child = childs[i])
            child->PropagateEvent(event);
}

// --- render -------------------------------------------------------------------------------------

void Window::Render(int32_t pass)
{
    // A hidden window takes its whole subtree with it, so its children need not be hidden one by
    // one.
    if (!IsVisible())
        return;
    RenderSelf(pass);
    if (clipChildren) {
        ViewportClip clip;
        clip.Push(GetRect());
        RenderChildren(pass);
        clip.Restore();
    } else {
        RenderChildren(pass);
    }
    // The focused window gets the focus frame in place of the plain one, never both. One that asks
    // only for a focus frame draws none while the focus is elsewhere.
    if ((drawFocusFrame || DrawAllFrames) && FocusWindow == this)
        DrawFocusFrame(pass);
    else if (drawFrame || DrawAllFrames)
        DrawFrame(pass);
    else
        return;
    if (DrawAllFrames)
        DrawWindowNameLabel(*this);
}

void Window::RenderChildren(int32_t pass)
{
    if (!ShowChildren())
        return;
    // Later children are painted over earlier ones, the reverse of the order in which
    // UpdateChildren offers them input.
    for (size_t i = 0; i < childs.size(); ++i)
        if (x::H<Window> child = childs[i])
            child->Render(pass);
    x::H<Window> modal = modalChild;
    if (!modal)
        return;
    // The modal saved beneath the current one is drawn first so that it stays visible behind it.
    // If it is an ancestor of the current one, it is already being rendered further up, and
    // drawing it again here would recurse without end.
    if (x::H<Window> saved = modal->savedModal; saved && !modal->HasAncestor(saved.GetPtr()))
        saved->Render(pass);
    modal->Render(pass);
}

void Window::DrawFocusFrame(int32_t pass) { Outline(*this, pass, kFocusFrameColour); }

void Window::DrawFrame(int32_t pass) { Outline(*this, pass, kFrameColour); }

} // namespace ui
