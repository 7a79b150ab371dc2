#pragma once
#include "engine/devices/zoTexture.h"
#include "ui/uiWindow.h"

#include <array>
#include <cstdint>
#include <string>

namespace ui {

// Shows one texture, pans and zooms it, and lets the user draw, move and resize a
// rectangular selection on it, kept in texture units (0 to 1).
class GfxTexRegionEditor : public Window {
public:
    using V4 = x::Vector4_<float>;

    enum DragMode : int32_t { kNone = 0, kPanning = 2, kHandle = 3, kMoving = 4 };

    // A handle: the selection coordinates it moves (-1 for none) and the two points, as
    // indices of (x0, y0, x1, y1), that give its extent.
    struct Handle {
        int32_t movesX, movesY;
        int32_t ax, ay, bx, by;
    };
    static const std::array<Handle, 8> kHandles;

    // Raises "invalid texture size" for a texture without area.
    explicit GfxTexRegionEditor(const std::u16string& textureFile);
    // Over a texture the caller holds already.
    explicit GfxTexRegionEditor(zo::Texture* value);
    ~GfxTexRegionEditor() override;

    Window* Clone() const override { return MakeClone(*this); }
    void SetSize(const V2& value) override;
    Window* CreateContextMenu() override;
    void RenderSelf(int32_t pass) override;
    void HandleKeys(EventList& list) override;
    void HandleMouse(EventList& list) override;
    bool OnContextPress(EventList& list, bool byMouse) override;
    bool HandleEvent(const Event& event) override;

    void SetTexture(const std::u16string& file);
    // For tests and callers that hold the texture already.
    void SetTexture(zo::Texture* value);
    void SetSelection(const V4& rect) { selection = rect; }
    void ClearSelection() { selection = {0, 0, 0, 0}; }
    V4 GetSelection() const;
    std::array<int32_t, 4> GetSelectionTexels() const;
    void SetScale(float s);
    float GetScale() const;
    void Zoom(float f);
    void FitWindow();
    void Pan(const V2& delta);
    void CenterOn(V2 point);
    V2 GetViewCenter();
    V2 ScreenToTexture(const V2& point);
    Rect HandleRect(int32_t index);
    Rect SelectionScreenRect();

    x::H<zo::Texture> texture;
    float aspect = 1;
    float imageWidth = 0, imageHeight = 0;
    V4 selection{0, 0, 0, 0};
    V2 offset{0, 0};
    int32_t dragMode = kNone;
    int32_t currentHandle = -1;
    x::H<zo::Texture> checker;
    float borderPhase = 0;

private:
    V2 TextureToScreen(float u, float v) const;
    float Coord(int32_t index) const;
    void SetCoord(int32_t index, float value);
    V2 TextureSizeInUnits() const;
    void StartSelection(const V2& point);

    x::H<Window> contextMenu_;
};

} // namespace ui
