/*
 * Keeps text as stored rows and draws the stretch of them that is in view. AddText splits a piece
 * into rows, AddLine stores each one and drops the oldest, LayoutVisibleLines joins the rows in
 * view into the one string that is drawn, and UpdateScrollBar fits the bar to the total height.
 * They share scrollY, measured in the same units as the line height, which the wheel, the bar and
 * ScrollToEnd change before laying out again. AddLine by itself stores a row without showing it;
 * the layout has to follow.
 */
#include "ui/uiGfxMultilineText.h"

#include "base/xWhiteSpace.h"
#include "base/xSystem.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiClip.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiKeep.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Ties the menu item made in CreateContextMenu to the click that HandleEvent receives.
constexpr int32_t kCopyItem = 0;
constexpr size_t kEllipsisKeeps = 3;   // characters the "..." takes the place of

const char16_t kEllipsis[] = u"...";

} // namespace

void GfxMultilineText::DescribeClass(x::StdClass& cls)
{
    using M = GfxMultilineText;
    cls.Register(u"GfxMultilineText", &x::NewObject<GfxMultilineText>);
    cls.AddChildObject(u"text", &M::text, u"текст, отображаемый на экране");
    cls.AddProtectedProperty(u"wrapText", &M::GetWrapText, &M::SetWrapText,
                             u"если не 0, текст будет автоматически разбиваться на строки");
    cls.AddPublicProperty(u"maxLines", &M::maxLines, u"максимальное количество строк");
    cls.AddChildHandle(u"VSlider", &M::VSlider, u"вертикальный слайдер");
    cls.AddChildHandle(u"HSlider", &M::HSlider, u"горизонтальный слайдер");
    cls.AddPublicProperty(u"menuEnabled", &M::menuEnabled,
                          u"усли не 0, то по правому щелчку мыши доступно контекстное меню редактирования");
    cls.AddPublicProperty(u"enableSelection", &M::enableSelection, u"резрешить выделение и копирование строчек");
    cls.AddPublicProperty(u"selectionBackground", &M::selectionBackground, u"цвет фона под выделенной строкой");
    cls.AddPublicProperty(u"menuBackground", &M::menuBackground, u"цвет фона для контекстного меню");
    cls.AddMethod(new x::StdClassMethod<void, const std::u16string&>(u"AddLine", u"добавляет новую стороку", u"text",
                                                                       &M::AddLine));
}

// HSlider starts empty, so its uses here test it first.
GfxMultilineText::GfxMultilineText() : VSlider(new GfxSlider) {}

// The context menu is left out, so a copy starts without one. Sharing the bars does not connect
// the copy to their value changes; AttachSliders does that.
GfxMultilineText::GfxMultilineText(const GfxMultilineText& other)
    : x::ImplementType<GfxMultilineText, GfxImage>(other), text(other.text), menuEnabled(other.menuEnabled),
      enableSelection(other.enableSelection), selectionBackground(other.selectionBackground),
      menuBackground(other.menuBackground), selectedLine(other.selectedLine), VSlider(other.VSlider),
      HSlider(other.HSlider), wrapText(other.wrapText), maxLines(other.maxLines), firstLine(other.firstLine),
      lines(other.lines), scrollY(other.scrollY), totalHeight(other.totalHeight), colorPrefix(other.colorPrefix)
{
}

GfxMultilineText::~GfxMultilineText()
{
    // The bars may be shared with a copy that outlives this one.
    if (VSlider)
        VSlider->onValueChanged.Disconnect(this, &GfxMultilineText::OnVerticalValue);
    if (HSlider)
        HSlider->onValueChanged.Disconnect(this, &GfxMultilineText::OnHorizontalValue);
}

float GfxMultilineText::LineHeight()
{
    return text.font ? text.font->GetLineSpacing() * text.scale.GetValue() : 0.0f;
}

// --- loading and size -------------------------------------------------------------------------

void GfxMultilineText::OnLoaded()
{
    GfxImage::OnLoaded();
    AttachSliders();
}

void GfxMultilineText::AttachSliders()
{
    // Parented first, so that the bar's first placing is already relative to the text.
    if (VSlider) {
        VSlider->SetParent(this);
        VSlider->onValueChanged.Connect(this, &GfxMultilineText::OnVerticalValue);
    }
    if (HSlider) {
        HSlider->SetParent(this);
        HSlider->onValueChanged.Connect(this, &GfxMultilineText::OnHorizontalValue);
    }
    // Clears rows that were added before loading as well, so the layout that follows leaves the
    // drawn string empty.
    Reset();
    LayoutVisibleLines();
    UpdateScrollBar();
}

// The value comes from the bar itself, so only the rows are laid out again and the bar is not
// updated in return.
void GfxMultilineText::OnVerticalValue(V2 value)
{
    scrollY = value.y;
    LayoutVisibleLines();
}

void GfxMultilineText::SetSize(const V2& value)
{
    GfxImage::SetSize(value);
    LayoutVisibleLines();
    UpdateScrollBar();
    // Stored rows are shortened, not wrapped anew. The cut part is not kept, so widening the
    // control later does not bring it back.
    if (wrapText)
        for (std::u16string& line : lines)
            Ellipsize(line);
}

// --- text ---------------------------------------------------------------------------------------

void GfxMultilineText::Reset()
{
    // Leaves text.str alone: the old rows stay on the screen until LayoutVisibleLines runs.
    scrollY = 0;
    colorPrefix.clear();
    lines.clear();
}

void GfxMultilineText::SetText(const std::u16string& value)
{
    // Also drops the carried colour, so the new text does not begin in the colour the old text
    // ended with.
    Reset();
    AddText(value, true);
}

void GfxMultilineText::Clear()
{
    Reset();
    LayoutVisibleLines();
    UpdateScrollBar();
}

// Measures glyph by glyph and breaks a row once the sum reaches the width left beside the bar.
// With a limit of 100 and 10 per glyph, "aaaa bbbbbbb" reaches 100 at index 9; the search back
// finds the space at 4, the row "aaaa " is stored, and the next row starts at 5.
void GfxMultilineText::AddText(const std::u16string& piece, bool scrollToEnd)
{
    // The bar's width is taken off even while the bar is hidden, so rows need no new wrapping when
    // it appears.
    const float limit = size.GetValue().x - BarWidth();
    const zo::Font* font = text.font.GetPtr();
    const float scale = text.scale.GetValue();
    const size_t n = piece.size();
    size_t start = 0;
    float acc = 0;
    for (size_t i = 0; i < n; ++i) {
        if (piece[i] == u'\n') {
            AddLine(piece.substr(start, i - start));
            acc = 0;
            start = i + 1;
            continue;
        }
        // Without wrapping, without a font or for a character that has no glyph, nothing is
        // measured; line breaks still split the text.
        const zo::Image* glyph = wrapText && font ? font->GetGlyph(piece[i]) : nullptr;
        if (!glyph)
            continue;
        acc += scale * (glyph->size.z - glyph->size.x + font->kerning);
        // A sum equal to the limit already breaks. The negated test also lets a sum that is not a
        // number pass without a break.
        if (!(acc >= limit))
            continue;
        // With no white space after the row's first character, the break falls just before the
        // glyph that reached the limit, so a long word is split.
        size_t at = i;
        for (size_t k = i; k > start; --k)
            if (x::IsWhiteSpace(piece[k])) {
                at = k;
                break;
            }
        // The spaces stay at the end of the broken line. A line break met there is the
        // break itself: keeping it inside the line would show a row that is not counted.
        while (at < n && piece[at] != u'\n' && x::IsWhiteSpace(piece[at]))
            ++at;
        AddLine(piece.substr(start, at > start ? at - start : 0));
        acc = 0;
        if (at < n && piece[at] == u'\n') {
            start = at + 1;
            i = at;
            continue;
        }
        // The walk goes on after the break: the new line's first character is not
        // measured, so every line takes at least one.
        start = at;
        i = at;
    }
    // The remainder is stored even when empty: "a\n" gives the rows "a" and "", and an empty piece
    // adds one empty row.
    std::u16string rest = piece.substr(std::min(start, n));
    Ellipsize(rest);
    AddLine(rest);
    LayoutVisibleLines();
    UpdateScrollBar();
    if (scrollToEnd)
        ScrollToEnd();
}

// Without a font no row is stored, but the colour scan still runs, so later rows carry the colour
// on.
void GfxMultilineText::AddLine(const std::u16string& line)
{
    if (text.font) {
        // A maxLines of 0 still keeps one row.
        const size_t keep = std::max<uint32_t>(maxLines, 1);
        // Makes room for the new row before it is added. With a limit of 3 and 5 rows stored,
        // after the limit was lowered, 5 - 3 + 1 = 3 rows go and the new one makes 3 again.
        if (lines.size() >= keep)
            lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(lines.size() - keep + 1));
        totalHeight = LineHeight() * float(lines.size() + 1);
        // Takes the prefix left by earlier rows; codes inside this row affect the rows after it,
        // which is why the scan comes later.
        lines.push_back(colorPrefix + line);
    }
    // Searches from the end, so the last code in the row wins. The first position tried is size -
    // 2, leaving two characters for a code; a row shorter than two is not searched.
    for (size_t k = line.size() < 2 ? 0 : line.size() - 1; k-- > 0;)
        if (zo::IsColorCode(line.c_str() + k)) {
            colorPrefix = line.substr(k, 2);
            break;
        }
}

// Shortens a row that runs past the control's full width. If the character at the edge is number
// 10, 7 characters stay and "..." brings the length back to 10; at 3 or less only the dots remain.
void GfxMultilineText::Ellipsize(std::u16string& line)
{
    if (!text.font)
        return;
    float fraction = 0;
    const int32_t at = text.font->GetCharIndexAt(line.c_str(), size.GetValue().x, text.scale.GetValue(), fraction);
    // An index at or past the end means the row fits. Zero or less leaves the row as it is too.
    if (at <= 0 || size_t(at) >= line.size())
        return;
    line.resize(size_t(at) > kEllipsisKeeps ? size_t(at) - kEllipsisKeeps : 0);
    line += kEllipsis;
}

// --- the view -----------------------------------------------------------------------------------

void GfxMultilineText::LayoutVisibleLines()
{
    // Works in whole rows. With a line height of 10, a height of 35, 10 rows and scrollY at 20,
    // first is 2 and count is 4, so rows 2 to 5 are shown. At scrollY 65 the count would reach the
    // end, so the view moves down one and shows rows 7 to 9.
    firstLine = 0;
    const float lh = LineHeight();
    // The test on the line height also guards the divisions below against a scale of zero.
    if (!text.font || lines.empty() || !(lh > 0)) {
        text.str.clear();
        return;
    }
    const int64_t n = int64_t(lines.size());
    // Both as wide numbers first: a scroll position or a height from outside may be any.
    const double firstView = std::floor(double(scrollY) / lh);
    const double countView = std::ceil(double(size.GetValue().y) / lh);
    int64_t first = firstView > 0 ? int64_t(std::min(firstView, double(n))) : 0;
    int64_t count = countView > 0 ? int64_t(std::min(countView, double(n + 1))) : 0;
    if (first >= n)
        return;
    if (count > n) {
        count = n;
    } else if (first + count >= n) {
        // The last line is never cut off at the bottom edge.
        first = first + 1;
        count = n - first;
    }
    // The step above can leave nothing to show: one row in a view one row high becomes first 1,
    // count 0. This brings back the last row, which a view of zero height gets too.
    if (count == 0 || first >= n) {
        first = n - 1;
        count = 1;
    }
    // Links rows on the screen to stored rows: OnPress adds it to find the pressed row, and
    // RenderSelf subtracts it to place the highlight.
    firstLine = int32_t(first);
    text.str.clear();
    for (int64_t i = first; i < first + count; ++i) {
        text.str += lines[size_t(i)];
        text.str += u'\n';
    }
}

void GfxMultilineText::UpdateScrollBar()
{
    if (!VSlider)
        return;
    const V2 s = size.GetValue();
    const float h = text.font ? s.y : 0.0f;
    if (totalHeight <= s.y) {
        VSlider->SetVisible(false);
        return;
    }
    VSlider->SetVisible(true);
    VSlider->SetPos({s.x - VSlider->size.GetValue().x, 0}, true);
    VSlider->SetSize({kBarWidth, s.y});
    // The thumb runs down the middle of the bar.
    VSlider->SetMoveRect({kBarWidth / 2, kBarWidth / 2, kBarWidth / 2, s.y - kBarWidth / 2});
    // The range is the part that does not fit: 200 of rows in a height of 50 gives 0 to 150, which
    // matches the scrollY that ScrollToEnd sets.
    VSlider->SetDataRect({0, 0, 0, totalHeight - h});
    VSlider->SetValue({0, scrollY});
}

void GfxMultilineText::ScrollToEnd()
{
    const float h = size.GetValue().y;
    // A position already beyond the end is left as it is.
    if (scrollY > totalHeight - h)
        return;
    scrollY = h < totalHeight ? totalHeight - h : 0.0f;
    LayoutVisibleLines();
    UpdateScrollBar();
}

void GfxMultilineText::ScrollBy(float wheel)
{
    // A wheel value of 1 with a line height of 10 moves the view 30 units towards later rows.
    scrollY += LineHeight() * wheel * kLinesANotch;
    if (scrollY < 0)
        scrollY = 0;
    // Expects rows taller than the view, as HandleMouse ensures by asking for a visible bar. The
    // end limit is applied last and would be negative if the rows fitted.
    const float end = totalHeight - size.GetValue().y;
    if (scrollY > end)
        scrollY = end;
    LayoutVisibleLines();
    UpdateScrollBar();
}

// Copies the row as stored, with its colour prefix. Without a valid selection the clipboard keeps
// its content.
void GfxMultilineText::CopySelectedLine()
{
    if (selectedLine >= 0 && size_t(selectedLine) < lines.size())
        x::SetClipboardText(lines[size_t(selectedLine)]);
}

// --- frame --------------------------------------------------------------------------------------

void GfxMultilineText::UpdateSelf(EventList& list)
{
    Keep self(this);
    // The rows may have been cleared or replaced since the selection was made, so an index past
    // the end is dropped.
    if (selectedLine >= 0 && size_t(selectedLine) >= lines.size())
        selectedLine = -1;
    // The local handle holds the bar for the length of the call, even if the member changes
    // meanwhile.
    if (x::H<GfxSlider> bar = VSlider)
        bar->Update(list);
    if (x::H<GfxSlider> bar = HSlider)
        bar->Update(list);
    GfxImage::UpdateSelf(list);
}

void GfxMultilineText::RenderSelf(int32_t pass)
{
    GfxImage::RenderSelf(pass);
    {
        ViewportClip clip;
        clip.Push(GetRect());
        const float lh = LineHeight();
        if (selectedLine != -1 && text.font) {
            // A selected row above the view gives a negative number and is skipped; one below lies
            // outside the clip rectangle. The highlight is drawn before the text so that it stays
            // underneath.
            const int32_t row = selectedLine - firstLine;
            if (zo::ImageRenderer* renderer = zo::GetImageRenderer(); renderer && row >= 0) {
                const Colour saved = renderer->color;
                renderer->color = selectionBackground;
                renderer->DrawRect({screenPos.x, screenPos.y + float(row) * lh,
                                    screenPos.x + size.GetValue().x - BarWidth(), screenPos.y + float(row + 1) * lh},
                                   nullptr);
                renderer->color = saved;
            }
        }
        text.Draw(screenPos);
        // The clip ends before the bars are drawn, so it applies to the highlight and the text
        // alone.
        clip.Restore();
    }
    if (x::H<GfxSlider> bar = VSlider)
        bar->Render(pass);
    if (x::H<GfxSlider> bar = HSlider)
        bar->Render(pass);
}

void GfxMultilineText::HandleKeys(EventList& list)
{
    if (zo::Keyboard* keyboard = zo::GetKeyboard(); keyboard && keyboard->GetKey(pf::kKeyLeftCtrl).IsDown(false) &&
                                                   (keyboard->GetKey(pf::kKeyC).WasPressed(true) ||
                                                    keyboard->GetKey(pf::kKeyInsert).WasPressed(true)))
        CopySelectedLine();
    GfxImage::HandleKeys(list);
}

void GfxMultilineText::HandleMouse(EventList& list)
{
    zo::Mouse* mouse = zo::GetMouse();
    if (mouse && mouse->wheelDelta != 0 && text.font && VSlider && VSlider->IsVisible()) {
        ScrollBy(mouse->wheelDelta);
        // Zeroed once used, so that the base handler called next does not act on the same turn of
        // the wheel.
        mouse->wheelDelta = 0;
    }
    GfxImage::HandleMouse(list);
}

bool GfxMultilineText::OnPress(EventList& list, bool byMouse)
{
    // Cleared first, so a press from the keyboard or below the last row removes the selection.
    selectedLine = -1;
    const zo::Mouse* mouse = zo::GetMouse();
    const float lh = LineHeight();
    if (byMouse && mouse && mouseOver && text.font && enableSelection && lh > 0) {
        // With a line height of 10 and firstLine at 4, a press 25 below the top gives 2 + 4 = row
        // 6. The range is tested before the conversion to an integer.
        const double row = std::floor(double(mouse->y - screenPos.y) / lh) + firstLine;
        if (row >= 0 && row < double(lines.size()))
            selectedLine = int32_t(row);
    }
    return GfxImage::OnPress(list, byMouse);
}

bool GfxMultilineText::OnContextPress(EventList& list, bool byMouse)
{
    // The menu needs a row selected by an earlier press; this press selects none itself.
    if (!menuEnabled || !enableSelection || selectedLine == -1)
        return GfxImage::OnContextPress(list, byMouse);
    Keep self(this);
    x::H<GfxContextMenu> menu(static_cast<GfxContextMenu*>(CreateContextMenu()));
    ShowContextMenuOf(*this, *menu, byMouse);
    return true;
}

Window* GfxMultilineText::CreateContextMenu()
{
    x::H<GfxContextMenu> menu(new GfxContextMenu);
    menu->color.SetOffset(menuBackground);
    x::H<GfxContextMenu::Node> item(new GfxContextMenu::Node);
    item->SetText(u"Copy Line");
    item->id = kCopyItem;
    item->text.normalColor = {0, 0, 0, 1};
    // The item borrows the control's font only if it came with none.
    if (!item->text.font)
        item->text.font = text.font;
    item->SetPos({0, 0}, false);
    item->SetSize({0, 0});
    menu->AddNode(item.GetPtr(), true);
    menu->SetEventReceiver(this);
    contextMenu_ = menu;   // held until the next menu replaces it
    // The plain pointer outlives the local handle because contextMenu_ holds the menu too.
    return menu.GetPtr();
}

bool GfxMultilineText::HandleEvent(const Event& event)
{
    // Comparing the sender sends clicks from a menu that has since been replaced to the base. A
    // row click from the current menu counts as handled whatever its id.
    if (menuEnabled && event.code == kEventRowClicked && contextMenu_ && event.sender == contextMenu_.GetPtr()) {
        if (event.id == kCopyItem)
            CopySelectedLine();
        return true;
    }
    return GfxImage::HandleEvent(event);
}

} // namespace ui
