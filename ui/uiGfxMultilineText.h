#pragma once
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxImage.h"
#include "ui/uiGfxSlider.h"
#include "ui/uiGfxText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// A scrolling list of text lines: chat, news, long message texts. Text is appended in
// pieces, split at line breaks and, with wrapping, at the last white space that fits the
// width; the oldest lines go beyond maxLines. Each stored line starts with the colour
// code in force when it came, so colours carry over. The view moves in whole lines, with
// a scroll bar while the lines do not fit; a line can be selected and copied.
class GfxMultilineText : public x::ImplementType<GfxMultilineText, GfxImage> {
public:
    static constexpr float kBarWidth = 12;
    static constexpr float kLinesANotch = 3;

    static void DescribeClass(x::StdClass& cls);

    GfxMultilineText();
    // Shares the scroll bars.
    GfxMultilineText(const GfxMultilineText& other);
    ~GfxMultilineText() override;

    Window* Clone() const override { return MakeClone(*this); }
    // The text a layout wrote is dropped: text comes from code.
    void OnLoaded() override;
    void SetSize(const V2& value) override;
    // The one-item "Copy Line" menu, reporting to this control.
    Window* CreateContextMenu() override;
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    void HandleKeys(EventList& list) override;
    void HandleMouse(EventList& list) override;
    bool OnPress(EventList& list, bool byMouse) override;
    bool OnContextPress(EventList& list, bool byMouse) override;
    bool HandleEvent(const Event& event) override;

    void AddText(const std::u16string& piece, bool scrollToEnd);
    void SetText(const std::u16string& value);
    void Clear();
    void Reset();
    void AddLine(const std::u16string& line);
    void LayoutVisibleLines();
    void UpdateScrollBar();
    void ScrollToEnd();
    void ScrollBy(float wheel);
    void CopySelectedLine();
    void Ellipsize(std::u16string& line);

    bool GetWrapText() const { return wrapText; }
    void SetWrapText(bool value) { wrapText = value; }
    // The font's line spacing at the text's scale; 0 without a font.
    float LineHeight();

    GfxText text;
    bool menuEnabled = false;
    bool enableSelection = false;
    Colour selectionBackground{0.5f, 0.5f, 0.5f, 1};
    Colour menuBackground{0.7f, 0.7f, 0.7f, 1};
    int32_t selectedLine = -1;
    x::H<GfxSlider> VSlider;
    x::H<GfxSlider> HSlider;
    bool wrapText = true;
    uint32_t maxLines = 255;
    int32_t firstLine = 0;
    std::vector<std::u16string> lines;
    float scrollY = 0;
    float totalHeight = 0;
    std::u16string colorPrefix;

private:
    x::H<GfxContextMenu> contextMenu_;

    void AttachSliders();
    void OnVerticalValue(V2 value);
    void OnHorizontalValue(V2) {}
    float BarWidth() const { return VSlider ? VSlider->size.GetValue().x : 0.0f; }
};

} // namespace ui
