/*
 * Shows a texture in a window that can be zoomed and panned, and lets the user mark a rectangle on
 * it. The selection is kept in texture coordinates from 0 to 1, while imageWidth, imageHeight and
 * offset describe where the picture lies in the window; ScreenToTexture and TextureToScreen
 * convert between the two. Changes of size read the view centre first, then resize, then call
 * CenterOn to work out the offset again. HandleMouse picks a drag mode at the press and follows it
 * while the mouse is captured. Keys and the context menu lead to the same zoom, pan and selection
 * methods.
 */
#include "ui/uiGfxTexRegionEditor.h"

#include "base/xException.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiClip.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiKeep.h"
#include "ui/uiScreenLines.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Zoom multiplies by a positive factor and divides by a negative one, so this step and its
// negation undo each other.
constexpr float kZoomStep = 1.2f;
constexpr float kHandleGrow = 4;
constexpr int32_t kEventItemChosen = 15;

// The offset that shows coordinate c of an image in a window: centred when it fits, else
// the point at the middle without uncovering an edge.
float Fit(float win, float img, float c)
{
    // In a window of 100, an image of 60 gets the offset 20.
    if (win >= img)
        return (win - img) / 2;
    // For an image of 400 in a window of 100, c = 0.5 gives 50 - 200 = -150. At c = 0.05 the left
    // edge would come into the window, so the result is 0; at c = 0.95 the right edge would, so it
    // is 100 - 400 = -300.
    const float p = img * c, half = win / 2;
    if (p < half)
        return 0;
    if (half > img - p)
        return win - img;
    return half - p;
}

// Stage 0 point-filtered for the time of a draw, restored after.
class PointFilterScope {
public:
    PointFilterScope()
    {
        // Without a device the whole scope does nothing. Point filtering keeps enlarged texels as
        // sharp squares instead of blending them.
        zo::GfxDevice* device = zo::GetGfxDevice();
        device_ = device ? device->GetInterface() : nullptr;
        if (!device_)
            return;
        device_->GetSamplerState(0, pf::D3DSAMP_MAGFILTER, &mag_);
        device_->GetSamplerState(0, pf::D3DSAMP_MINFILTER, &min_);
        device_->SetSamplerState(0, pf::D3DSAMP_MAGFILTER, pf::D3DTEXF_POINT);
        device_->SetSamplerState(0, pf::D3DSAMP_MINFILTER, pf::D3DTEXF_POINT);
    }
    ~PointFilterScope()
    {
        if (!device_)
            return;
        device_->SetSamplerState(0, pf::D3DSAMP_MAGFILTER, mag_);
        device_->SetSamplerState(0, pf::D3DSAMP_MINFILTER, min_);
    }
    // A copy would restore the saved states a second time, at a moment of its own.
    PointFilterScope(const PointFilterScope&) = delete;
    PointFilterScope& operator=(const PointFilterScope&) = delete;

private:
    pf::IDirect3DDevice9* device_ = nullptr;
    uint32_t mag_ = pf::D3DTEXF_LINEAR, min_ = pf::D3DTEXF_LINEAR;
};

// Only a name the packs know loads: a file name from outside never reaches past the data
// roots.
x::H<zo::Texture> LoadOrNone(const std::u16string& file)
{
    // The handle is returned as LoadTexture left it. If it is empty, SetTexture receives null and
    // throws.
    x::H<zo::Texture> loaded;
    zo::LoadTexture(loaded, file, false, false);
    return loaded;
}

} // namespace

// An entry names the coordinates a drag changes in x and y, -1 for none, and then two points whose
// bounding box is the grab area. The numbers are Coord's: 0 and 1 for the first corner, 2 and 3
// for the second. {-1, 1, 0, 1, 2, 1} is the top edge: it moves y alone and spans from one x to
// the other. Corners stand before edges because HandleMouse takes the first hit, and the areas
// overlap at the corners.
const std::array<GfxTexRegionEditor::Handle, 8> GfxTexRegionEditor::kHandles = {{
    {0, 1, 0, 1, 0, 1},
    {2, 1, 2, 1, 2, 1},
    {2, 3, 2, 3, 2, 3},
    {0, 3, 0, 3, 0, 3},
    {-1, 1, 0, 1, 2, 1},
    {-1, 3, 0, 3, 2, 3},
    {0, -1, 0, 1, 0, 3},
    {2, -1, 2, 1, 2, 3},
}};

// The temporary handle lives until the constructor it delegates to has finished, by which time the
// texture member has taken the pointer.
GfxTexRegionEditor::GfxTexRegionEditor(const std::u16string& textureFile) : GfxTexRegionEditor(LoadOrNone(textureFile).GetPtr()) {}

GfxTexRegionEditor::GfxTexRegionEditor(zo::Texture* value)
{
    SetTexture(value);
    try {
        zo::NoTextureQualityScope interfaceImage;
        checker = LoadOrNone(u"engine\\chess.*");
    } catch (const std::exception&) {
        checker = nullptr;   // the border is drawn plain
    }
}

GfxTexRegionEditor::~GfxTexRegionEditor()
{
    checker = nullptr;
    texture = nullptr;
}

// Indices 0 to 3 stand for x, y, z and w, as used in kHandles; any other index falls to w.
// SetCoord follows the same numbering.
float GfxTexRegionEditor::Coord(int32_t index) const
{
    switch (index) {
    case 0: return selection.x;
    case 1: return selection.y;
    case 2: return selection.z;
    default: return selection.w;
    }
}

void GfxTexRegionEditor::SetCoord(int32_t index, float value)
{
    switch (index) {
    case 0: selection.x = value; break;
    case 1: selection.y = value; break;
    case 2: selection.z = value; break;
    default: selection.w = value; break;
    }
}

void GfxTexRegionEditor::SetTexture(const std::u16string& file)
{
    SetTexture(LoadOrNone(file).GetPtr());
}

// Replaces the texture and resets selection and view. A null or empty texture throws before any
// member changes, so the previous one stays in use.
void GfxTexRegionEditor::SetTexture(zo::Texture* value)
{
    x::H<zo::Texture> keep(value);
    if (!value || value->GetWidth() < x::kNearZero || value->GetHeight() < x::kNearZero)
        throw x::Exception(u"invalid texture size");
    texture = value;
    selection = {0, 0, 1, 1};
    aspect = float(value->GetWidth()) / float(value->GetHeight());
    // SetScale preserves the current view centre, so the view is moved to the middle first;
    // otherwise the pan of the previous texture would carry over.
    CenterOn({0.5f, 0.5f});
    SetScale(1);
}

// A drag may carry one side past the other, leaving the stored corners swapped. Sorting them here
// turns {0.6, 0.2, 0.3, 0.5} into {0.3, 0.2, 0.6, 0.5}.
GfxTexRegionEditor::V4 GfxTexRegionEditor::GetSelection() const
{
    return {std::min(selection.x, selection.z), std::min(selection.y, selection.w), std::max(selection.x, selection.z),
            std::max(selection.y, selection.w)};
}

// Fractions are cut off: 0.3 of a 256 wide texture is 76.8 and gives 76. A full selection gives 0
// and 256, so the right and bottom values lie one past the last texel.
std::array<int32_t, 4> GfxTexRegionEditor::GetSelectionTexels() const
{
    if (!texture)
        return {0, 0, 0, 0};
    const V4 s = GetSelection();
    const float w = float(texture->GetWidth()), h = float(texture->GetHeight());
    return {int32_t(s.x * w), int32_t(s.y * h), int32_t(s.z * w), int32_t(s.w * h)};
}

// Divides the texel size by the renderer's scale: 256 texels at a scale of 2 are 128 units. The
// texture must be set; SetScale and GetScale check that before calling.
GfxTexRegionEditor::V2 GfxTexRegionEditor::TextureSizeInUnits() const
{
    V2 scale{1, 1};
    if (zo::ImageRenderer* renderer = zo::GetImageRenderer())
        scale = renderer->GetScale();
    if (scale.x <= 0 || scale.y <= 0)
        scale = {1, 1};
    return {float(texture->GetWidth()) / scale.x, float(texture->GetHeight()) / scale.y};
}

void GfxTexRegionEditor::SetScale(float s)
{
    if (!texture || s <= x::kNearZero)
        return;
    // Read before the size changes, because GetViewCenter works from the current size and offset.
    const V2 centre = GetViewCenter();
    const V2 units = TextureSizeInUnits();
    imageWidth = s * units.x;
    imageHeight = s * units.y;
    CenterOn(centre);
}

float GfxTexRegionEditor::GetScale() const
{
    if (!texture)
        return 0;
    const V2 units = TextureSizeInUnits();
    return units.x > 0 ? imageWidth / units.x : 0;
}

// A factor of 1.2 takes a width of 100 to 120, and -1.2 takes it back to 100. A factor near zero
// is ignored, as it would collapse the picture or divide by nothing.
void GfxTexRegionEditor::Zoom(float f)
{
    if (!texture || std::fabs(f) < x::kNearZero)
        return;
    const V2 centre = GetViewCenter();
    if (f > 0) {
        imageWidth *= f;
        imageHeight *= f;
    } else {
        imageWidth /= -f;
        imageHeight /= -f;
    }
    CenterOn(centre);
}

void GfxTexRegionEditor::FitWindow()
{
    const V2 s = size.GetValue();
    if (!texture || s.x <= 0 || s.y <= 0 || aspect <= 0)
        return;
    // The tighter side fills the window and the other is centred. In a window of 200 by 100, an
    // aspect of 4 gives 200 by 50 with 25 above, and an aspect of 1 gives 100 by 100 with 50 to
    // the left.
    if (s.x / s.y <= aspect) {
        imageWidth = s.x;
        imageHeight = s.x / aspect;
        offset = {0, (s.y - s.x / aspect) / 2};
    } else {
        imageWidth = s.y * aspect;
        imageHeight = s.y;
        offset = {(s.x - s.y * aspect) / 2, 0};
    }
}

// The delta is in screen units and moves the view centre, so the picture goes the opposite way. On
// an image 400 wide, 40 units shift the centre by 0.1. A side that fits in the window stays
// centred.
void GfxTexRegionEditor::Pan(const V2& delta)
{
    if (std::fabs(delta.x) < x::kNearZero && std::fabs(delta.y) < x::kNearZero)
        return;
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    const V2 c = GetViewCenter();
    CenterOn({c.x + delta.x / imageWidth, c.y + delta.y / imageHeight});
}

void GfxTexRegionEditor::CenterOn(V2 point)
{
    if (!texture)
        return;
    point.x = std::clamp(point.x, 0.0f, 1.0f);
    point.y = std::clamp(point.y, 0.0f, 1.0f);
    const V2 s = size.GetValue();
    offset = {Fit(s.x, imageWidth, point.x), Fit(s.y, imageHeight, point.y)};
}

// The reverse of Fit: an offset of -150 for an image of 400 in a window of 100 gives (50 + 150) /
// 400 = 0.5. A side that fits counts as centred. Near an edge the result is the point really in
// the middle, not the one last asked for.
GfxTexRegionEditor::V2 GfxTexRegionEditor::GetViewCenter()
{
    const V2 s = size.GetValue();
    V2 c{0.5f, 0.5f};
    if (imageWidth > s.x)
        c.x = (s.x / 2 - offset.x) / imageWidth;
    if (imageHeight > s.y)
        c.y = (s.y / 2 - offset.y) / imageHeight;
    return c;
}

// Points beyond the picture are pulled to its nearest edge, which keeps dragged selection corners
// between 0 and 1.
GfxTexRegionEditor::V2 GfxTexRegionEditor::ScreenToTexture(const V2& point)
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return {0, 0};
    return {std::clamp((point.x - screenPos.x - offset.x) / imageWidth, 0.0f, 1.0f),
            std::clamp((point.y - screenPos.y - offset.y) / imageHeight, 0.0f, 1.0f)};
}

GfxTexRegionEditor::V2 GfxTexRegionEditor::TextureToScreen(float u, float v) const
{
    return {screenPos.x + offset.x + u * imageWidth, screenPos.y + offset.y + v * imageHeight};
}

// Uses the stored coordinates rather than the sorted ones, so a handle stays with the side it
// moves even after the sides have crossed. The margin makes an edge of no thickness 8 units wide
// to grab.
Rect GfxTexRegionEditor::HandleRect(int32_t index)
{
    const Handle& h = kHandles[size_t(std::clamp(index, 0, 7))];
    const V2 a = TextureToScreen(Coord(h.ax), Coord(h.ay));
    const V2 b = TextureToScreen(Coord(h.bx), Coord(h.by));
    return {std::min(a.x, b.x) - kHandleGrow, std::min(a.y, b.y) - kHandleGrow, std::max(a.x, b.x) + kHandleGrow,
            std::max(a.y, b.y) + kHandleGrow};
}

Rect GfxTexRegionEditor::SelectionScreenRect()
{
    const V4 s = GetSelection();
    const V2 a = TextureToScreen(s.x, s.y), b = TextureToScreen(s.z, s.w);
    return {a.x, a.y, b.x, b.y};
}

void GfxTexRegionEditor::SetSize(const V2& value)
{
    // Taken before the base changes the size, so the same part of the picture stays in the middle.
    const V2 centre = GetViewCenter();
    Window::SetSize(value);
    CenterOn(centre);
}

void GfxTexRegionEditor::StartSelection(const V2& point)
{
    // An existing selection with an area is left as it is, and so is currentHandle. HandleMouse
    // relies on this when the press lands on a handle.
    const V4 s = GetSelection();
    if (s.z - s.x > 0 && s.w - s.y > 0)
        return;
    const V2 t = ScreenToTexture(point);
    // Both corners start on the point, and handle 2 moves the second one, so the drag pulls the
    // rectangle open from where it began.
    selection = {t.x, t.y, t.x, t.y};
    currentHandle = 2;
}

void GfxTexRegionEditor::HandleMouse(EventList& list)
{
    zo::Mouse* mouse = zo::GetMouse();
    zo::Keyboard* keyboard = zo::GetKeyboard();
    if (!mouse) {
        Window::HandleMouse(list);
        return;
    }
    const V2 at{mouse->x, mouse->y};
    if (CaptureWindow == this) {
        if (mouse->GetKey(pf::kMouseLeft).IsDown(false)) {
            if (dragMode == kPanning) {
                // Negated because Pan moves the view, while the picture should follow the pointer.
                Pan({-mouse->dx, -mouse->dy});
            } else if (dragMode == kHandle && currentHandle >= 0 && currentHandle < 8) {
                const Handle& h = kHandles[size_t(currentHandle)];
                const V2 t = ScreenToTexture(at);
                if (h.movesX >= 0)
                    SetCoord(h.movesX, t.x);
                if (h.movesY >= 0)
                    SetCoord(h.movesY, t.y);
                // When the pointer leaves the window, the view pans by the distance it is outside.
                // This repeats on each call while the button is held, so a handle can be dragged
                // to parts of the picture not yet in view.
                const Rect r = GetScreenRect();
                V2 pan{0, 0};
                if (at.x < r.left)
                    pan.x = at.x - r.left;
                else if (at.x > r.right)
                    pan.x = at.x - r.right;
                if (at.y < r.top)
                    pan.y = at.y - r.top;
                else if (at.y > r.bottom)
                    pan.y = at.y - r.bottom;
                Pan(pan);
            } else if (dragMode == kMoving && imageWidth > 0 && imageHeight > 0) {
                const float du = mouse->dx / imageWidth, dv = mouse->dy / imageHeight;
                if (std::fabs(du) >= x::kNearZero || std::fabs(dv) >= x::kNearZero) {
                    const V4 s = GetSelection();
                    // A step that would push any side out of the 0 to 1 range is dropped in both
                    // directions, so the selection keeps its size. The test uses sorted corners,
                    // but the stored ones are shifted, which preserves their order.
                    if (s.x + du >= 0 && s.z + du <= 1 && s.y + dv >= 0 && s.w + dv <= 1)
                        selection = {selection.x + du, selection.y + dv, selection.z + du, selection.w + dv};
                }
            }
        } else {
            dragMode = kNone;
            ReleaseCapture();
        }
    } else {
        // The handle under the pointer is looked up while nothing is captured, so a drag keeps its
        // handle when the pointer runs ahead of it. RenderSelf highlights the one found here.
        currentHandle = -1;
        for (int32_t i = 0; i < 8; ++i)
            if (HandleRect(i).Contains(at)) {
                currentHandle = i;
                break;
            }
        if (mouse->GetKey(pf::kMouseLeft).WasPressed(false)) {
            SetFocus();
            SetCapture();
            const V4 s = GetSelection();
            const bool hasArea = s.z - s.x > 0 && s.w - s.y > 0;
            // Space is tested first, so panning works on top of a handle or the selection as well.
            if (keyboard && keyboard->GetKey(pf::kKeySpace).IsDown(false)) {
                dragMode = kPanning;
            } else if (currentHandle < 0 && hasArea) {
                if (SelectionScreenRect().Contains(at)) {
                    dragMode = kMoving;
                } else {
                    // The old selection has to be cleared first, since StartSelection does not
                    // replace one that has an area.
                    ClearSelection();
                    StartSelection(at);
                    dragMode = kHandle;
                }
            } else {
                StartSelection(at);
                dragMode = kHandle;
            }
        }
    }
    // Runs during a drag too. A wheel value of 1 becomes -1.2 and shrinks the picture; -1 enlarges
    // it.
    if (std::fabs(mouse->wheel) >= x::kNearZero)
        Zoom(mouse->wheel * -kZoomStep);
    Window::HandleMouse(list);
}

// An arrow moves the view centre by a tenth of the picture, whatever the zoom. The keys are tested
// separately, so two arrows held together pan diagonally.
void GfxTexRegionEditor::HandleKeys(EventList& list)
{
    if (zo::Keyboard* keyboard = zo::GetKeyboard()) {
        auto repeated = [keyboard](int32_t code) { return keyboard->GetKey(code).WasPressedOrRepeated(true); };
        if (repeated(pf::kKeyLeft))
            Pan({-0.1f * imageWidth, 0});
        if (repeated(pf::kKeyRight))
            Pan({0.1f * imageWidth, 0});
        if (repeated(pf::kKeyUp))
            Pan({0, -0.1f * imageHeight});
        if (repeated(pf::kKeyDown))
            Pan({0, 0.1f * imageHeight});
        if (repeated(pf::kKeyPageUp))
            Zoom(kZoomStep);
        if (repeated(pf::kKeyPageDown))
            Zoom(-kZoomStep);
        const bool ctrl = keyboard->GetKey(pf::kKeyLeftCtrl).IsDown(false) || keyboard->GetKey(pf::kKeyRightCtrl).IsDown(false);
        if (ctrl && keyboard->GetKey(pf::kKeyA).WasPressed(true))
            SetSelection({0, 0, 1, 1});
    }
    Window::HandleKeys(list);
}

void GfxTexRegionEditor::RenderSelf(int32_t pass)
{
    if (pass != 0 || !texture)
        return;
    ViewportClip clip;
    clip.Push(GetScreenRect());
    const V2 at = TextureToScreen(0, 0);
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (renderer) {
        // Point filtering ends with this block, so it covers the texture but not the outline and
        // border drawn afterwards.
        PointFilterScope pointFilter;
        const x::Color4_<float> saved = renderer->color;
        renderer->color = {1, 1, 1, 1};
        renderer->DrawQuad(at.x, at.y, at.x + imageWidth, at.y + imageHeight, 0, 0, 1, 1, texture.GetPtr());
        renderer->color = saved;
    }
    if (ScreenLines* lines = GetScreenLines()) {
        lines->Begin();
        DrawRectOutline({at.x, at.y, at.x + imageWidth, at.y + imageHeight}, {0, 1, 0, 1});
        lines->End();
    }
    if (!renderer)
        return;
    borderPhase += zo::UIFrameTime;
    // Keeps just the fraction, so 0.95 advanced by 0.1 becomes 0.05 and the phase does not grow
    // without limit.
    borderPhase -= std::floor(borderPhase);
    const Rect s = SelectionScreenRect();
    const float p = borderPhase, w4 = (s.right - s.left) / 4, h4 = (s.bottom - s.top) / 4;
    const x::Color4_<float> saved = renderer->color;
    renderer->color = {1, 1, 1, 1};
    zo::Texture* chess = checker.GetPtr();
    // The four sides are one unit thick and lie just outside the selection. The phase is added on
    // the top and right but subtracted on the bottom and left, so the pattern runs around the
    // border in one direction. Dividing the side lengths by 4 keeps its density the same for any
    // selection size.
    renderer->DrawQuad(s.left, s.top - 1, s.right, s.top, p, 0, p + w4, 0.2f, chess);
    renderer->DrawQuad(s.right, s.top, s.right + 1, s.bottom, 0, p, 0.2f, p + h4, chess);
    renderer->DrawQuad(s.left, s.bottom, s.right, s.bottom + 1, -p, 0, w4 - p, 0.2f, chess);
    renderer->DrawQuad(s.left - 1, s.top, s.left, s.bottom, 0, -p, 0.2f, h4 - p, chess);
    if (currentHandle >= 0 && currentHandle < 8) {
        renderer->color = {0, 1, 0, 0.3f};
        renderer->DrawRect(HandleRect(currentHandle).ToVector(), nullptr);
    }
    renderer->color = saved;
}

Window* GfxTexRegionEditor::CreateContextMenu()
{
    auto item = [](GfxContextMenu& menu, const char16_t* text, int32_t itemId, bool separator) {
        x::H<GfxContextMenu::Node> node(new GfxContextMenu::Node);
        node->SetText(text);
        node->id = itemId;
        node->SetSeparator(separator);
        menu.AddNode(node.GetPtr(), false);
        return node.GetPtr();
    };
    x::H<GfxContextMenu> menu(new GfxContextMenu);
    x::H<GfxContextMenu> scales(new GfxContextMenu);
    // Both menus report to this window, so choices from the submenu reach HandleEvent as well.
    menu->SetEventReceiver(this);
    scales->SetEventReceiver(this);
    item(*menu, u"Select all", 1, false);
    item(*menu, u"Clear selection", 2, false);
    item(*menu, u"Fit image", 3, true);
    item(*menu, u"Fit window", 4, false);
    item(*menu, u"Custom scale", 0, true)->SetChildMenu(scales.GetPtr());
    const char16_t* names[] = {u"50", u"100", u"150", u"200", u"300", u"400", u"600", u"800", u"1200"};
    // The ids from 5 up index kScales in HandleEvent, so names and scales must stay in the same
    // order: "150" has i = 2, gets id 7 and selects 1.5.
    for (int32_t i = 0; i < 9; ++i)
        item(*scales, names[i], 5 + i, false);
    contextMenu_ = menu;   // held until the next menu replaces it
    return menu.GetPtr();
}

bool GfxTexRegionEditor::OnContextPress(EventList&, bool byMouse)
{
    Keep self(this);
    x::H<GfxContextMenu> menu(x::DynamicCast<GfxContextMenu>(CreateContextMenu()));
    Window* top = GetRoot();
    if (!menu || !top)
        return true;
    // A request by mouse opens the menu at the pointer, one from the keyboard at the middle of the
    // window. The rectangle given to Popup is just that point.
    V2 at;
    if (byMouse && zo::GetMouse())
        at = {zo::GetMouse()->x, zo::GetMouse()->y};
    else
        at = screenPos + size.GetValue() * 0.5f;
    menu->Popup(top, {at.x, at.y, at.x, at.y}, false, false);
    return true;
}

// Carries out the menu choices by id; other event codes go to the base. An unknown id, such as the
// 0 of the submenu's own entry, changes nothing but still counts as handled.
bool GfxTexRegionEditor::HandleEvent(const Event& event)
{
    if (event.code != kEventItemChosen)
        return Window::HandleEvent(event);
    static constexpr float kScales[] = {0.5f, 1, 1.5f, 2, 3, 4, 6, 8, 12};
    switch (event.id) {
    case 1: SetSelection({0, 0, 1, 1}); break;
    case 2: ClearSelection(); break;
    case 3: SetScale(1); break;
    case 4: FitWindow(); break;
    default:
        if (event.id >= 5 && event.id <= 13)
            SetScale(kScales[event.id - 5]);
        break;
    }
    return true;
}

} // namespace ui
