/*
 * Lets a developer pick, move, resize and inspect live interface windows with mouse and keyboard.
 * While hooked to the window update event it gathers the windows under the mouse; Update then uses
 * that stack to change the selection, open the menu or take one step of the idle, moving or
 * resizing mode, and empties it. Render draws the frames and the cursor from the state Update
 * left. A frame callback unhooks the selector once Update stops being called. Windows are held
 * through handles that can come up empty, so Update drops the dead ones before it begins.
 */
#include "devtools/zoWindowMouseSelector.h"

#include "base/xObjectManager.h"
#include "devtools/zoSelectorRoot.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/frame/zoProgram.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "ui/2d/zoImage.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxList.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

WindowMouseSelector* MakeWindowMouseSelector() { return new WindowMouseSelector; }

x::ContextPtr<WindowMouseSelector> g_windowSelectorContext(&MakeWindowMouseSelector);
// Remembers whether the selector was asked for, so that finding or releasing it does not make one.
bool g_windowSelectorMade = false;

constexpr int32_t kLeftButton = 0, kRightButton = 1;
constexpr int32_t kKeyShift = 42, kKeyCtrl = 29, kKeyAlt = 56, kKeyEnter = 28;
constexpr int32_t kKeyUp = 200, kKeyLeft = 203, kKeyRight = 205, kKeyDown = 208;
// The edge bands reach this far into the window from each side.
constexpr float kEdgeBand = 3;
// A resize never takes a window below this on either axis.
constexpr float kSmallestSide = 5;
constexpr float kFrameWidth = 2;
constexpr float kArrowCursorSize = 16, kEdgeCursorSize = 20;
const x::Color4_<float> kPrimaryFrame{0.5f, 1, 0, 0.7f};
const x::Color4_<float> kOtherFrame{0.5f, 1, 0.5f, 0.7f};

// Null when there is no mouse, so callers check the key before they ask it anything.
Key* WindowPickerMouseKey(int32_t button)
{
    Mouse* mouse = GetMouse();
    return mouse ? &mouse->GetKey(button) : nullptr;
}

Key* WindowPickerKey(int32_t code)
{
    Keyboard* keyboard = GetKeyboard();
    return keyboard ? &keyboard->GetKey(code) : nullptr;
}

bool WindowPickerHeld(int32_t code)
{
    Key* key = WindowPickerKey(code);
    return key && key->IsDown(true);
}

bool WindowPickerPressed(int32_t code)
{
    Key* key = WindowPickerKey(code);
    return key && key->WasPressed(true);
}

bool WindowPickerRepeated(int32_t code)
{
    Key* key = WindowPickerKey(code);
    return key && key->WasPressedOrRepeated(true);
}

x::Vector2_<float> WindowPickerMouse()
{
    Mouse* mouse = GetMouse();
    return mouse ? x::Vector2_<float>{mouse->x, mouse->y} : x::Vector2_<float>{};
}

bool Holds(const std::vector<x::WH<ui::Window>>& list, const ui::Window* window)
{
    return std::any_of(list.begin(), list.end(), [&](const x::WH<ui::Window>& w) { return w.Get() == window; });
}

// The order of the rest is kept, so when the primary window at the front goes, the next one takes
// over its role.
void KeepLive(std::vector<x::WH<ui::Window>>& list)
{
    std::erase_if(list, [](const x::WH<ui::Window>& w) { return !w.Get(); });
}

} // namespace

WindowMouseSelector* GetWindowMouseSelector()
{
    g_windowSelectorMade = true;
    return g_windowSelectorContext.Get();
}

WindowMouseSelector* FindWindowMouseSelector() { return g_windowSelectorMade ? g_windowSelectorContext.Get() : nullptr; }

void ReleaseWindowMouseSelector()
{
    if (g_windowSelectorMade)
        g_windowSelectorContext.Release();
    // Makes FindWindowMouseSelector give null again until the next GetWindowMouseSelector.
    g_windowSelectorMade = false;
}

// A null manager stands for the process's one, which MarkModified looks up at each call instead of
// here.
WindowMouseSelector::WindowMouseSelector(x::ObjectManager* manager) : manager_(manager)
{
    LoadCursors();
    if (Program* program = GetProgram())
        program->OnFrame.Connect(this, &WindowMouseSelector::OnFrame);
}

// Both events hold a connection to this object, so they have to let go before it does. The window
// event is connected only while hooked is set.
WindowMouseSelector::~WindowMouseSelector()
{
    if (Program* program = GetProgram())
        program->OnFrame.Disconnect(this, &WindowMouseSelector::OnFrame);
    if (hooked)
        ui::WindowUpdateEvent.Disconnect(this, &WindowMouseSelector::OnWindowUpdate);
    selection.clear();
    candidates.clear();
    underMouse.clear();
    menu = nullptr;
    root = nullptr;
}

void WindowMouseSelector::LoadCursors()
{
    // The interface images' loader turns the quality settings off and lets a missing file go.
    cursorArrow = ui::LoadInterfaceImage(u"engine\\cursor.*", {0, 0, kArrowCursorSize, kArrowCursorSize});
    x::H<Image> cells = ui::LoadInterfaceImage(u"engine\\cursor_add.*", {0, 0, kEdgeCursorSize, kEdgeCursorSize});
    // The cursors cut from the sheet share one texture and differ only in their region, a quarter
    // of it each way. The move cursor, for one, is the first cell of the second row: 0 to 0.25
    // across, 0.25 to 0.5 down.
    auto cell = [&](float left, float top, float right, float bottom) {
        x::H<Image> image(new Image({0, 0, kEdgeCursorSize, kEdgeCursorSize}, cells->texture.GetPtr()));
        image->texRgn = {left, top, right, bottom};
        return image;
    };
    cursorMove = cell(0, 0.25f, 0.25f, 0.5f);
    cursorSizeNS = cell(0.75f, 0, 1, 0.25f);
    cursorSizeWE = cell(0.5f, 0, 0.75f, 0.25f);
    cursorSizeNWSE = cell(0.25f, 0, 0.5f, 0.25f);
    cursorSizeNESW = cell(0, 0, 0.25f, 0.25f);
    // The menus' parent window, which passes their events to this object's HandleEvent.
    root = new SelectorRoot(this);
}

ui::Window* WindowMouseSelector::GetRoot() const { return root.GetPtr(); }

void WindowMouseSelector::MarkModified(ui::Window* window)
{
    x::ObjectManager* manager = manager_ ? manager_ : x::ObjectManager::Instance();
    if (manager && window)
        manager->SetModified(window);
}

// Meant to run once a frame: OnWindowUpdate fills the stack of windows under the mouse between two
// calls, and the end of this one empties it. The first call only connects the event, so there is
// something to pick once windows have been updated after it.
void WindowMouseSelector::Update()
{
    PerformanceScope section(u"WindowMouseSelector::Update");
    if (!hooked) {
        ui::WindowUpdateEvent.Connect(this, &WindowMouseSelector::OnWindowUpdate);
        hooked = true;
    }
    // Shows OnFrame that the selector is still in use.
    if (Program* program = GetProgram())
        lastFrame = program->frameCount;
    CompactLists();
    Key* right = WindowPickerMouseKey(kRightButton);
    if (right && right->WasPressed(true) && !menu) {
        const x::WH<ui::Window> picked = PickWindow();
        if (ui::Window* w = picked.Get()) {
            // Shift adds the picked window to the selection. Without it a window that is already
            // selected keeps the whole selection, so the menu can act on all of it, and any other
            // window replaces it.
            if (WindowPickerHeld(kKeyShift)) {
                if (!Holds(selection, w))
                    selection.push_back(picked);
            } else if (!Holds(selection, w)) {
                selection = {picked};
            }
            x::H<ui::GfxContextMenu> popup = CreateMenu();
            const V2 at = WindowPickerMouse();
            popup->Popup(root.GetPtr(), {at.x, at.y, at.x, at.y}, false, false);
            menu = popup.GetPtr();
        }
    }
    // The modes rest while the menu is up. The press position follows the mouse meanwhile, so that
    // travel inside the menu does not count as a drag once it has closed.
    if (menu) {
        ui::EventList discarded;
        root->Update(discarded);
        pressPos = WindowPickerMouse();
    } else if (mode == kIdle) {
        UpdateIdle();
    } else if (mode == kMoving) {
        UpdateMove();
    } else if (mode == kResizing) {
        UpdateResize();
    }
    if (Program* program = GetProgram(); program && program->IsDebugInfo()) {
        if (DebugPanel* panel = GetDebugPanel()) {
            panel->AddText(u"");
            panel->AddText(u"WindowMouseSelector: ");
            for (const x::WH<ui::Window>& handle : underMouse) {
                ui::Window* w = handle.Get();
                if (!w)
                    continue;
                const x::Class* cls = w->GetClass();
                panel->AddText((cls ? cls->GetName() : std::u16string(u"No class")) + u", name = '" + w->name + u"'");
            }
            panel->AddText(u"");
        }
    }
    underMouse.clear();
}

// Records windows in the order they are updated, which PickWindow relies on when it takes the last
// as the deepest. The comparisons are strict: a mouse exactly on the border is outside, and a
// window without a positive size is never recorded.
void WindowMouseSelector::OnWindowUpdate(ui::Window* window)
{
    if (!window)
        return;
    const V2 m = WindowPickerMouse();
    const V2 p = window->GetScreenPos();
    const V2 s = window->size.GetValue();
    if (p.x < m.x && m.x < p.x + s.x && p.y < m.y && m.y < p.y + s.y)
        underMouse.emplace_back(window);
}

void WindowMouseSelector::OnFrame()
{
    Program* program = GetProgram();
    if (!program || !hooked)
        return;
    // A difference of 0 or 1 is normal, whether this runs before or after Update in a frame. After
    // an Update in frame 10 the event stays connected through frame 11 and is dropped in frame 12;
    // the next Update connects it again.
    const uint32_t passed = program->frameCount - lastFrame;
    if (passed != 0 && passed != 1) {
        ui::WindowUpdateEvent.Disconnect(this, &WindowMouseSelector::OnWindowUpdate);
        hooked = false;
    }
}

void WindowMouseSelector::CompactLists()
{
    KeepLive(selection);
    KeepLive(candidates);
}

// Without Alt the last recorded window is taken. With Alt, repeated picks over an unchanged stack
// step through it: three windows give the indices 2, 0, 1 and then 2 again. A stack that differs
// in any window starts the cycle anew.
x::WH<ui::Window> WindowMouseSelector::PickWindow()
{
    if (underMouse.empty())
        return {};
    if (WindowPickerHeld(kKeyAlt)) {
        const bool sameStack = candidates.size() == underMouse.size() &&
                               std::equal(candidates.begin(), candidates.end(), underMouse.begin(),
                                          [](const x::WH<ui::Window>& a, const x::WH<ui::Window>& b) {
                                              return a.Get() == b.Get();
                                          });
        if (sameStack) {
            cycleIndex = cycleIndex + 1 >= int32_t(candidates.size()) ? 0 : cycleIndex + 1;
            return candidates[size_t(cycleIndex)];
        }
        // The first pick is the deepest window, and the cycle goes on from it, so that
        // every stacked window comes once before the deepest comes again.
        candidates = underMouse;
        cycleIndex = int32_t(candidates.size()) - 1;
        return candidates.back();
    }
    candidates = {underMouse.back()};
    return candidates.back();
}

// Handles a new press first and then decides whether a held button starts a drag. A drag needs a
// press on a window that was already selected, so the click that selects a window never moves it.
// Shift toggles the picked window, and a press on nothing clears the selection.
void WindowMouseSelector::UpdateIdle()
{
    Key* left = WindowPickerMouseKey(kLeftButton);
    const bool held = left && left->IsDown(false);
    const V2 mouse = WindowPickerMouse();
    if (left && left->WasPressed(true)) {
        pressPos = mouse;
        pressedOnSelected = false;
        const x::WH<ui::Window> picked = PickWindow();
        ui::Window* w = picked.Get();
        if (!w) {
            selection.clear();
        } else if (WindowPickerHeld(kKeyShift)) {
            if (Holds(selection, w))
                std::erase_if(selection, [&](const x::WH<ui::Window>& s) { return s.Get() == w; });
            else
                selection.push_back(picked);
        } else if (!Holds(selection, w)) {
            selection = {picked};
        } else {
            pressedOnSelected = true;
        }
    }
    // Taken afresh in each idle step, so that a drag starts out with the positions its travel is
    // measured from. A dead window gets an entry too, which keeps the indices in step with the
    // selection.
    startPositions.clear();
    for (const x::WH<ui::Window>& w : selection)
        startPositions.push_back(w.Get() ? w.Get()->GetScreenPos() : V2{});
    // Edges count only for a single selected window. The value also chooses the cursor, so it is
    // refreshed even when no button is held.
    edge = selection.size() == 1 ? HitTestEdges(selection.front().Get()) : kEdgeNone;
    const bool moved = mouse.x != pressPos.x || mouse.y != pressPos.y;
    // Tested before the move, because a press in an edge band meets the conditions of both.
    if (edge != kEdgeNone && held && pressedOnSelected && moved) {
        resizeTarget = selection.front();
        if (ui::Window* target = resizeTarget.Get()) {
            resizeStartPos = target->GetScreenPos();
            resizeStartSize = target->size.GetValue();
        }
        mode = kResizing;
        return;
    }
    if (!selection.empty() && held && moved && pressedOnSelected) {
        mode = kMoving;
        if (WindowPickerHeld(kKeyCtrl)) {
            // Ctrl locks the drag to the axis that leads when it begins: a first travel of (5, 2)
            // locks it to the horizontal. Equal travel locks neither.
            const float dx = std::fabs(mouse.x - pressPos.x), dy = std::fabs(mouse.y - pressPos.y);
            lockHorizontal = dx > dy;
            lockVertical = dx < dy;
        } else {
            lockHorizontal = lockVertical = false;
        }
        return;
    }
    if (WindowPickerPressed(kKeyEnter))
        ShowProperties();
    else
        NudgeSelection();
}

// Names the edge or corner band the mouse is in; the bands lie inside the window. For a window at
// (100, 100) of 50 by 40, the mouse at (120, 102) is on the top edge and at (102, 102) in the
// top-left corner.
int32_t WindowMouseSelector::EdgeAt(const Placement& window, const V2& mouse)
{
    const float x = window.pos.x, y = window.pos.y, r = x + window.size.x, b = y + window.size.y;
    const float mx = mouse.x, my = mouse.y, d = kEdgeBand;
    auto within = [](float v, float low, float high) { return low <= v && v <= high; };
    // Sides before corners, so that the sides own the shared boundaries.
    const struct {
        int32_t code;
        bool hit;
    } tests[] = {
        {kEdgeTop, within(mx, x + d, r - d) && within(my, y, y + d)},
        {kEdgeBottom, within(mx, x + d, r - d) && within(my, b - d, b)},
        {kEdgeLeft, within(mx, x, x + d) && within(my, y + d, b - d)},
        {kEdgeRight, within(mx, r - d, r) && within(my, y + d, b - d)},
        {kEdgeTopLeft, within(mx, x, x + d) && within(my, y, y + d)},
        {kEdgeTopRight, within(mx, r - d, r) && within(my, y, y + d)},
        {kEdgeBottomLeft, within(mx, x, x + d) && within(my, b - d, b)},
        {kEdgeBottomRight, within(mx, r - d, r) && within(my, b - d, b)},
    };
    for (const auto& t : tests)
        if (t.hit)
            return t.code;
    return kEdgeNone;
}

int32_t WindowMouseSelector::HitTestEdges(ui::Window* window)
{
    if (!window)
        return kEdgeNone;
    return EdgeAt({window->GetScreenPos(), window->size.GetValue()}, WindowPickerMouse());
}

// Each step places the windows at their start positions plus the whole travel since the press, so
// no error builds up and bringing the mouse back brings the windows back.
void WindowMouseSelector::UpdateMove()
{
    const V2 mouse = WindowPickerMouse();
    V2 d = mouse - pressPos;
    if (lockHorizontal)
        d.y = 0;
    else if (lockVertical)
        d.x = 0;
    for (size_t i = 0; i < selection.size() && i < startPositions.size(); ++i)
        MoveWindowTo(selection[i], startPositions[i] + d);
    // The button is checked after the move, so the position at the release still counts.
    Key* left = WindowPickerMouseKey(kLeftButton);
    if (!left || !left->IsDown(false))
        mode = kIdle;
}

// Works from the placement at the start of the drag and the whole travel. The left and top edges
// change position and size by opposite amounts, which keeps the far side in place: a start at x
// 100 with a width of 50 and a travel of 10 on the left edge give x 110 and width 40, the right
// edge still at 150.
WindowMouseSelector::Placement WindowMouseSelector::Resized(int32_t edge, const Placement& start,
                                                             const Placement& current, const V2& travel)
{
    const float dx = travel.x, dy = travel.y;
    struct Change {
        float px, py, sw, sh;
    };
    Change c{0, 0, 0, 0};
    switch (edge) {
    case kEdgeTop: c = {0, dy, 0, -dy}; break;
    case kEdgeTopLeft: c = {dx, dy, -dx, -dy}; break;
    case kEdgeTopRight: c = {0, dy, dx, -dy}; break;
    case kEdgeLeft: c = {dx, 0, -dx, 0}; break;
    case kEdgeRight: c = {0, 0, dx, 0}; break;
    case kEdgeBottom: c = {0, 0, 0, dy}; break;
    case kEdgeBottomLeft: c = {dx, 0, -dx, dy}; break;
    case kEdgeBottomRight: c = {0, 0, dx, dy}; break;
    default: break;
    }
    Placement out{{start.pos.x + c.px, start.pos.y + c.py}, {start.size.x + c.sw, start.size.y + c.sh}};
    // An axis that would become too small keeps its current position and size together, so the
    // window stops there instead of sliding along. With a width of 50, a travel of 46 on the left
    // edge would leave 4 and is refused, while the other axis goes on.
    if (out.size.x < kSmallestSide) {
        out.pos.x = current.pos.x;
        out.size.x = current.size.x;
    }
    if (out.size.y < kSmallestSide) {
        out.pos.y = current.pos.y;
        out.size.y = current.size.y;
    }
    return out;
}

void WindowMouseSelector::UpdateResize()
{
    if (ui::Window* target = resizeTarget.Get()) {
        const Placement current{target->GetScreenPos(), target->size.GetValue()};
        const Placement next =
            Resized(edge, {resizeStartPos, resizeStartSize}, current, WindowPickerMouse() - pressPos);
        MoveWindowTo(resizeTarget, next.pos);
        // The size value itself: window classes that lay out their content when sized
        // are not told, as a layout being tuned should not be rearranged.
        if (next.size.x != current.size.x || next.size.y != current.size.y) {
            target->size.SetOffset(next.size);
            MarkModified(target);
        }
    }
    // If the target has gone, the mode goes on with nothing to do until the button is released.
    Key* left = WindowPickerMouseKey(kLeftButton);
    if (!left || !left->IsDown(false)) {
        resizeTarget = nullptr;
        mode = kIdle;
    }
}

// Adds a pixel step per arrow key to the positions UpdateIdle has just recorded. Opposite keys
// cancel out, and with no key the target equals the current position, which MoveWindowTo leaves
// alone.
void WindowMouseSelector::NudgeSelection()
{
    V2 d{0, 0};
    if (WindowPickerRepeated(kKeyLeft))
        d.x -= 1;
    if (WindowPickerRepeated(kKeyRight))
        d.x += 1;
    if (WindowPickerRepeated(kKeyUp))
        d.y -= 1;
    if (WindowPickerRepeated(kKeyDown))
        d.y += 1;
    for (size_t i = 0; i < selection.size() && i < startPositions.size(); ++i)
        MoveWindowTo(selection[i], startPositions[i] + d);
}

// The point is on the screen, while SetPos takes the window's own coordinates, so the distance
// still to go on the screen is added to the own position. With an own position of (10, 5) shown at
// (110, 55), the target (120, 55) gives (20, 5).
void WindowMouseSelector::MoveWindowTo(const x::WH<ui::Window>& handle, const V2& point)
{
    ui::Window* window = handle.Get();
    if (!window)
        return;
    const V2 screen = window->GetScreenPos();
    // A window already there is left alone: its file is not rewritten for nothing.
    if (screen.x == point.x && screen.y == point.y)
        return;
    window->SetPos(window->GetPos() + point - screen, window->parentRelative);
    MarkModified(window);
}

void WindowMouseSelector::Render()
{
    for (size_t i = 0; i < selection.size(); ++i) {
        ui::Window* w = selection[i].Get();
        if (!w)
            continue;
        const V2 a = w->GetScreenPos(), b = a + w->size.GetValue();
        // The corners are sorted, so a window with a negative size still gets a proper frame.
        DrawFrame({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
                  i == 0 ? kPrimaryFrame : kOtherFrame);
    }
    // Drawn after the frames so that the menu lies over them; the cursor comes last, over both.
    root->Render(0);
    Image* cursor = GetCursor();
    if (!cursor)
        return;
    const V2 mouse = WindowPickerMouse();
    // The arrow's tip is its top-left corner; the other cursors are centred on the mouse.
    const V2 at = cursor == cursorArrow.GetPtr() ? mouse : mouse - V2{kEdgeCursorSize / 2, kEdgeCursorSize / 2};
    cursor->Draw(at);
}

// The edge goes before the mode, so a resize cursor shows as soon as the mouse is over a band,
// before any press. A drag that begins away from the bands has no edge and gets the move cursor.
Image* WindowMouseSelector::GetCursor() const
{
    switch (edge) {
    case kEdgeTop:
    case kEdgeBottom: return cursorSizeNS.GetPtr();
    case kEdgeLeft:
    case kEdgeRight: return cursorSizeWE.GetPtr();
    case kEdgeTopLeft:
    case kEdgeBottomRight: return cursorSizeNWSE.GetPtr();
    case kEdgeTopRight:
    case kEdgeBottomLeft: return cursorSizeNESW.GetPtr();
    default: break;
    }
    return mode == kMoving ? cursorMove.GetPtr() : cursorArrow.GetPtr();
}

void WindowMouseSelector::DrawFrame(const x::Vector4_<float>& rect, const x::Color4_<float>& colour)
{
    ImageRenderer* images = GetImageRenderer();
    if (!images)
        return;
    const x::Color4_<float> saved = images->color;
    images->color = colour;
    const x::Vector4_<float> t = images->texRgn;
    const float x0 = rect.x, y0 = rect.y, x1 = rect.z, y1 = rect.w, w = kFrameWidth;
    // The top and bottom bars take the full width and the side bars fit between them, so that no
    // corner is painted twice.
    images->DrawQuad(x0, y0, x1, y0 + w, t.x, t.y, t.z, t.w, nullptr);
    images->DrawQuad(x0, y1 - w, x1, y1, t.x, t.y, t.z, t.w, nullptr);
    images->DrawQuad(x0, y0 + w, x0 + w, y1 - w, t.x, t.y, t.z, t.w, nullptr);
    images->DrawQuad(x1 - w, y0 + w, x1, y1 - w, t.x, t.y, t.z, t.w, nullptr);
    images->color = saved;
}

} // namespace zo
