// The focus, Tab navigation, the mouse capture and modal windows.
#include "ui/uiWindow.h"

#include "ui/uiKeep.h"

#include <algorithm>

namespace ui {

namespace {

// The windows whose SetFocus is passing the focus on through an ended modal window's
// saved focus. The saved window may be the owner itself; asked again while passing, a
// window takes the focus itself instead of going round for ever.
std::vector<const Window*> g_forwarding;

class Forwarding {
public:
    explicit Forwarding(const Window* window) { g_forwarding.push_back(window); }
    ~Forwarding() { g_forwarding.pop_back(); }
    Forwarding(const Forwarding&) = delete;
    Forwarding& operator=(const Forwarding&) = delete;
    static bool Has(const Window* window)
    {
        return std::find(g_forwarding.begin(), g_forwarding.end(), window) != g_forwarding.end();
    }
};

// More saved modal windows than any screen stacks: the chain has closed on itself.
constexpr int32_t kMaxModalRounds = 256;

} // namespace

// --- focus --------------------------------------------------------------------------------------

bool Window::SetFocus()
{
    if (x::H<Window> modal = modalChild) {
        if (modalActive)
            return modal->SetFocus();
        if (x::H<Window> saved(modal->savedFocus.Get()); saved && !Forwarding::Has(this)) {
            Forwarding passing(this);
            return saved->SetFocus();
        }
        return TakeFocus();
    }
    if (FocusWindow == this)
        return true;
    return TakeFocus();
}

bool Window::TakeFocus()
{
    if (!CanTakeFocus())
        return false;
    if (FocusWindow && FocusWindow != this && !FocusWindow->KillFocus())
        return false;
    if (!OnGainFocus())
        return false;
    FocusWindow = this;
    return true;
}

bool Window::KillFocus()
{
    if (FocusWindow != this || !CanLoseFocus() || !OnLoseFocus())
        return false;
    FocusWindow = nullptr;
    return true;
}

bool Window::FocusFirstChild()
{
    for (size_t i = 0; i < childs.size(); ++i)
        if (x::H<Window> child = childs[i]; child && child->SetFocus())
            return true;
    return false;
}

bool Window::FocusLastChild()
{
    for (size_t i = childs.size(); i-- > 0;) {
        if (i >= childs.size())
            continue;
        if (x::H<Window> child = childs[i]; child && child->SetFocus())
            return true;
    }
    return false;
}

Window* Window::GetFocusedChild()
{
    if (FocusWindow) {
        for (const x::H<Window>& child : childs)
            if (child && (FocusWindow == child.GetPtr() || FocusWindow->HasAncestor(child.GetPtr())))
                return child.GetPtr();
    }
    return GetFocusedItem();
}

bool Window::FocusStep(bool wrap, int32_t step)
{
    Window* focused = GetFocusedChild();
    while (focused && focused->GetParent() && focused->GetParent() != this)
        focused = focused->GetParent();
    if (!focused || focused->GetParent() != this || childs.size() < 2)
        return false;
    const int32_t start = IndexOfChild(focused);
    if (start < 0)
        return false;
    // Every other entry at most once, however the list changes on the way.
    int32_t i = start;
    for (size_t tries = childs.size(); tries > 0; --tries) {
        const int32_t n = GetChildCount();
        i += step;
        if (i < 0 || i >= n) {
            if (!wrap)
                return false;
            i = i < 0 ? n - 1 : 0;
        }
        if (i == start)
            return false;
        if (x::H<Window> child(GetChild(i)); child && child->SetFocus())
            return true;
    }
    return false;
}

bool Window::FocusNext(bool wrap) { return FocusStep(wrap, 1); }

bool Window::FocusPrev(bool wrap) { return FocusStep(wrap, -1); }

bool Window::TabForward()
{
    // Out of a group when its last control is left; a panel is never crossed.
    Window* w = this;
    while (Window* up = w->GetParent()) {
        if (up->isPanel)
            break;
        const bool last = up->LastLiveChild() == w;
        w = up;
        if (!last)
            break;
    }
    return w->FocusNext(true);
}

bool Window::TabBackward()
{
    Window* w = this;
    while (Window* up = w->GetParent()) {
        if (up->isPanel)
            break;
        const bool first = up->FirstLiveChild() == w;
        w = up;
        if (!first)
            break;
    }
    return w->FocusPrev(true);
}

bool Window::CtrlTabForward()
{
    Window* w = GetParent();
    if (!w)
        return false;
    while (!w->isPanel && w->GetParent())
        w = w->GetParent();
    return w->FocusNext(true);
}

bool Window::CtrlTabBackward()
{
    Window* w = GetParent();
    if (!w)
        return false;
    while (!w->isPanel && w->GetParent())
        w = w->GetParent();
    return w->FocusPrev(true);
}

// --- capture --------------------------------------------------------------------------------------

void Window::SetCapture()
{
    if (CaptureWindow == this)
        return;
    previousCapture = CaptureWindow;
    CaptureWindow = this;
    OnCaptureGained();
}

void Window::ReleaseCapture()
{
    if (CaptureWindow != this)
        return;
    OnCaptureLost();
    CaptureWindow = previousCapture.Get();
}

// --- modal windows ------------------------------------------------------------------------------

void Window::ShowModal(Window* owner)
{
    Window* up = parent.Get();
    if (!owner) {
        if (up && up->modalChild.GetPtr() == this)
            up->modalActive = false;   // ended at the owner's next update
        return;
    }
    if (owner == up && up->modalChild.GetPtr() == this) {
        up->modalActive = true;
        return;
    }
    Keep self(this);
    Keep keepOwner(owner);
    // Told to close and not yet ended, it still hangs under its old owner: left there, the
    // window that replaces it below could end up its modal and itself that window's.
    if (up && up->modalChild.GetPtr() == this)
        EndModal();
    x::H<Window> replaced = owner->modalChild;
    if (!replaced || owner->modalActive) {
        BecomeModal(owner, true);
        return;
    }
    replaced->EndModal();
    BecomeModal(owner, true);
    replaced->BecomeModal(this, false);
}

void Window::BecomeModal(Window* owner, bool active)
{
    if (!owner)
        return;
    savedFocus = FocusWindow;
    homeParent = parent.Get();
    savedModal = owner->modalChild && owner->modalActive ? owner->modalChild : nullptr;
    parent = owner;
    ++WindowStateSerial;
    SetFocus();
    owner->modalChild = this;
    owner->modalActive = active;
}

void Window::EndModal()
{
    // Only its owner's modal window can end; any other window would lose its parent.
    Window* owner = parent.Get();
    if (!owner || owner->modalChild.GetPtr() != this)
        return;
    Keep keepOwner(owner);
    Keep self(this);
    x::H<Window> saved = savedModal;
    if (x::H<Window> focus{savedFocus.Get()})
        focus->SetFocus();
    parent = homeParent.Get();
    ++WindowStateSerial;
    savedFocus = nullptr;
    savedModal = nullptr;
    homeParent = nullptr;
    owner->modalActive = bool(saved);
    owner->modalChild = saved;
}

void Window::EndAllModals()
{
    for (size_t i = 0; i < childs.size(); ++i)
        if (x::H<Window> child = childs[i])
            child->EndAllModals();
    for (int32_t round = 0; round < kMaxModalRounds; ++round) {
        x::H<Window> modal = modalChild;
        if (!modal)
            return;
        modal->EndAllModals();
        if (CaptureWindow == modal.GetPtr()) {
            modal->OnCaptureLost();
            CaptureWindow = modal->previousCapture.Get();
        }
        modal->EndModal();
        if (modalChild == modal) {
            modalChild = nullptr;   // a modal window that no longer names this owner
            modalActive = false;
        }
    }
    modalChild = nullptr;   // saved modal windows that name each other
    modalActive = false;
}

} // namespace ui
