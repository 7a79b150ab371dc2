/*
 * Declares a picture window that holds one content window together with a title, a close button
 * and two sliders, each behind its own handle so that a frame can lack it. Style bits, bar width
 * and title height sit beside the handles as plain public fields. Skinning, the answer to closing,
 * sizing and focus are virtual, which lets a derived frame change them one at a time.
 */
#pragma once
#include "ui/uiGfxButton.h"
#include "ui/uiGfxImage.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxSlider.h"

#include <cstdint>
#include <string>

namespace ui {

// A frame around one content window, with an optional title, close button and bars that
// scroll the content's children.
class GfxFrameWindow : public x::ImplementType<GfxFrameWindow, GfxImage> {
public:
    // Each value is a separate bit, so parts combine by or: a title with a close button is 0x1 |
    // 0x100 = 0x101.
    enum Style : uint32_t { kTitle = 0x1, kVerticalBar = 0x2, kHorizontalBar = 0x4, kCloseButton = 0x100 };

    static void DescribeClass(x::StdClass& cls);

    GfxFrameWindow();
    GfxFrameWindow(const GfxFrameWindow& other);
    ~GfxFrameWindow() override;

    Window* Clone() const override { return MakeClone(*this); }
    bool CanTakeFocus() override { return true; }
    bool SetFocus() override;
    void SetSize(const V2& value) override;
    void Update(EventList& list) override;
    void UpdateSelf(EventList& list) override;

    virtual void CreateSkin();
    virtual bool CanClose() { return true; }
    virtual void SkinVerticalBar(GfxSlider& bar);
    virtual void SkinHorizontalBar(GfxSlider& bar);

    void SetContent(Window* window);
    void SetStyle(uint32_t flags);
    void SetTitle(const std::u16string& text);
    void SetVScroll(float y);
    Rect GetBarlessClientRect() const;
    void Layout();
    void ApplySkin();

    // The pointer is borrowed from the handle and is null while no content is set.
    Window* GetContent() const { return content.GetPtr(); }
    uint32_t GetStyle() const { return style; }
    float GetBarWidth() const { return barWidth; }

    x::H<Window> content;
    x::H<GfxLabel> title;
    x::H<GfxButton> closeButton;
    x::H<GfxSlider> horizontalBar;
    x::H<GfxSlider> verticalBar;
    x::H<zo::Image> closeImage;
    uint32_t style = 0;
    bool skinned = false;
    Rect clientRect;
    float barWidth = 14;
    float titleHeight = 20;

private:
    void RemovePart(Window* part);
    GfxSlider* MakeBar();
};

} // namespace ui
