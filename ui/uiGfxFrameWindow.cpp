/*
 * Builds a window frame from optional parts: a title, a close button, two scroll bars and one
 * content window. Each part is both a child and a handle here, and the two must change together.
 * SetStyle and SetContent add or remove parts, then run Layout, which cuts the parts' strips out
 * of clientRect and gives the content the rest, and ApplySkin, which sets the title's scale, the
 * button's image and the bars' target. The close image is loaded at the first Update, and
 * UpdateSelf turns the close button's click into Close.
 */
#include "ui/uiGfxFrameWindow.h"

#include "base/xPackManager.h"
#include "base/xPath.h"
#include "engine/devices/zoTexture.h"
#include "ui/2d/zoCharset.h"
#include "ui/2d/zoFont.h"
#include "ui/uiGfxList.h"
#include "ui/uiKeep.h"

#include <algorithm>

namespace ui {

void GfxFrameWindow::DescribeClass(x::StdClass& cls) { cls.Register(u"GfxFrameWindow", &x::NewObject<GfxFrameWindow>); }

GfxFrameWindow::GfxFrameWindow() : closeImage(new zo::Image) { color.SetOffset({0, 0, 0, 0}); }

GfxFrameWindow::GfxFrameWindow(const GfxFrameWindow& other)
    : x::ImplementType<GfxFrameWindow, GfxImage>(other), closeImage(new zo::Image), barWidth(other.barWidth),
      titleHeight(other.titleHeight)
{
    // The window copy cloned the parts as plain children: they are made afresh instead.
    RemoveAllChildren();
    CompactChildren();
    // The part handles are still empty here, so SetStyle creates every part the flags ask for. It
    // lays them out too, which is why barWidth and titleHeight are set in the initialiser list.
    // The title is copied only if there is one, because SetTitle would otherwise add it.
    SetStyle(other.style);
    if (other.title)
        SetTitle(other.title->text.str);
    if (other.content)
        SetContent(other.content->Clone());
}

GfxFrameWindow::~GfxFrameWindow()
{
    closeImage = nullptr;
    verticalBar = nullptr;
    horizontalBar = nullptr;
    closeButton = nullptr;
    title = nullptr;
    content = nullptr;
}

void GfxFrameWindow::RemovePart(Window* part)
{
    if (!part)
        return;
    // The caller's handle keeps the part alive during the removal. The caller must clear it
    // afterwards, or Layout would go on placing a window that is no longer a child.
    const int32_t index = IndexOfChild(part);
    if (index >= 0)
        RemoveChildren(index, 1);
    CompactChildren();
}

GfxSlider* GfxFrameWindow::MakeBar()
{
    auto* bar = new GfxSlider;
    AddChild(bar);
    return bar;
}

void GfxFrameWindow::SetContent(Window* window)
{
    // Holds the new window through the changes below, which matters when it is a fresh clone with
    // no other handle or is the current content itself.
    x::H<Window> keep(window);
    if (content) {
        const int32_t index = IndexOfChild(content.GetPtr());
        // Replacing in place keeps the content's position among the children, while a null window
        // removes the old content.
        if (window && index >= 0)
            SetChildAt(window, index);
        else if (index >= 0) {
            RemoveChildren(index, 1);
            CompactChildren();
        }
    } else if (window) {
        AddChild(window);
    }
    content = window;
    Layout();
    ApplySkin();
}

void GfxFrameWindow::SetStyle(uint32_t flags)
{
    // The close button sits inside the title strip, so it cannot exist without a title: asking for
    // kCloseButton alone gives neither. The corrected flags are what style stores.
    if (!(flags & kTitle))
        flags &= ~uint32_t(kCloseButton);
    // Parts are created only when missing, so repeating a style keeps the title's text and the
    // bars as they are.
    if ((flags & kTitle) && !title) {
        title = new GfxLabel;
        AddChild(title.GetPtr());
    } else if (!(flags & kTitle) && title) {
        RemovePart(title.GetPtr());
        title = nullptr;
    }
    if ((flags & kCloseButton) && !closeButton) {
        closeButton = new GfxButton;
        AddChild(closeButton.GetPtr());
    } else if (!(flags & kCloseButton) && closeButton) {
        RemovePart(closeButton.GetPtr());
        closeButton = nullptr;
    }
    if ((flags & kVerticalBar) && !verticalBar)
        verticalBar = MakeBar();
    else if (!(flags & kVerticalBar) && verticalBar) {
        RemovePart(verticalBar.GetPtr());
        verticalBar = nullptr;
    }
    if ((flags & kHorizontalBar) && !horizontalBar)
        horizontalBar = MakeBar();
    else if (!(flags & kHorizontalBar) && horizontalBar) {
        RemovePart(horizontalBar.GetPtr());
        horizontalBar = nullptr;
    }
    style = flags;
    Layout();
    ApplySkin();
}

void GfxFrameWindow::SetTitle(const std::u16string& text)
{
    // Adds the missing title while keeping the other style bits.
    if (!title)
        SetStyle(style | kTitle);
    if (title)
        title->SetText(text);
}

void GfxFrameWindow::SetVScroll(float y)
{
    // Without a bar that is both enabled and visible, the request is dropped.
    if (verticalBar && verticalBar->enabled && verticalBar->IsVisible())
        verticalBar->SetValue({0, y});
}

Rect GfxFrameWindow::GetBarlessClientRect() const
{
    // Gives back the strips that Layout took for the visible bars. With a window 200 wide at x 0
    // and a barWidth of 16, right goes from 184 back to 200.
    Rect r = clientRect;
    if (verticalBar && verticalBar->visible.GetValue() != 0)
        r.right += barWidth;
    if (horizontalBar && horizontalBar->visible.GetValue() != 0)
        r.bottom += barWidth;
    return r;
}

void GfxFrameWindow::SetSize(const V2& value)
{
    GfxImage::SetSize(value);
    Layout();
}

void GfxFrameWindow::Layout()
{
    // The parts are placed from screenPos, so it has to be current first.
    UpdateScreenPos();
    const float x = screenPos.x, y = screenPos.y;
    const V2 s = size.GetValue();
    const float w = s.x, h = s.y, b = barWidth, t = titleHeight;
    // Starts as the whole window and shrinks with each part, so the content must come last. A 200
    // by 100 window at 0, 0 with a title of 20 and both bars of 16 leaves the content 0, 20 to
    // 184, 84.
    clientRect = {x, y, x + w, y + h};
    if (title) {
        title->SetPos({x, y}, false);
        title->SetSize({w, t});
        clientRect.top += t;
    }
    if (closeButton) {
        closeButton->SetPos({x + w - t, y}, false);
        closeButton->SetSize({t, t});
    }
    if (verticalBar) {
        verticalBar->SetPos({x + w - b, y + t}, false);
        // The length leaves out b so that the corner where the bars would meet stays free, even if
        // there is only one bar.
        verticalBar->SetSize({b, h - b - t});
        // Equal left and right limits let the slider move only up and down, stopping 10 short of
        // each end. The size is set before the skin, which reads it for the background.
        verticalBar->SetMoveRect({b / 2, 10, b / 2, h - b - t - 10});
        SkinVerticalBar(*verticalBar);
        clientRect.right -= b;
    }
    if (horizontalBar) {
        horizontalBar->SetPos({x, y + h - b}, false);
        horizontalBar->SetSize({w - b, b});
        horizontalBar->SetMoveRect({10, b / 2, w - b - 10, b / 2});
        SkinHorizontalBar(*horizontalBar);
        clientRect.bottom -= b;
    }
    if (content) {
        content->SetPos({clientRect.left, clientRect.top}, false);
        content->SetSize({clientRect.right - clientRect.left, clientRect.bottom - clientRect.top});
        content->UpdateScreenPositions();
    }
}

void GfxFrameWindow::ApplySkin()
{
    // Makes a line of text fill nine tenths of the title strip: a titleHeight of 20 and a
    // lineHeight of 16 give a scale of 1.125, so 18 high. The test for a positive lineHeight
    // guards the division.
    if (title && title->text.font && title->text.font->charset && title->text.font->charset->lineHeight > 0)
        title->SetTextScale(titleHeight / float(title->text.font->charset->lineHeight) * 0.9f);
    if (closeButton)
        closeButton->image = closeImage;
    // Has to follow each change of content, or a bar would go on scrolling the old one. Without
    // content the target is null.
    for (GfxSlider* bar : {verticalBar.GetPtr(), horizontalBar.GetPtr()})
        if (bar)
            bar->scrollTarget = content.GetPtr();
}

void GfxFrameWindow::CreateSkin()
{
    x::PackFileRef found;
    // If the file is not found, the empty image from the constructor stays in use.
    if (x::g_PackManager && x::g_PackManager->Find(x::file::NormalizePath(u"engine\\close.*"), found)) {
        zo::NoTextureQualityScope interfaceImage;
        x::H<zo::Texture> texture;
        try {
            zo::LoadTexture(texture, u"engine\\close.*", false, true);
        } catch (const std::exception&) {
            texture = nullptr;   // the button stays plain
        }
        closeImage = new zo::Image({0, 0, titleHeight, titleHeight}, texture.GetPtr());
    }
    // Updates a button that already exists; one added later gets the image from ApplySkin.
    if (closeButton)
        closeButton->image = closeImage;
}

void GfxFrameWindow::SkinVerticalBar(GfxSlider& bar)
{
    bar.SetKeySteps(1);
    // The background is made to the bar's present length, so Layout calls this again after each
    // resize.
    const V2 s = bar.size.GetValue();
    bar.image = LoadInterfaceImage(u"engine\\slider.*", {0, 0, 10, 14});
    bar.imageBg = LoadInterfaceImage(u"engine\\vslider_bg.*", {0, 0, barWidth, s.y});
    bar.imageColor.SetOffset({1, 1, 1, 1});
    bar.imageBgColor.SetOffset({0.3f, 0.5f, 0.7f, 0.5f});
}

void GfxFrameWindow::SkinHorizontalBar(GfxSlider& bar)
{
    bar.SetKeySteps(1);
    const V2 s = bar.size.GetValue();
    bar.image = LoadInterfaceImage(u"engine\\slider.*", {0, 0, 14, 10});
    bar.imageBg = LoadInterfaceImage(u"engine\\hslider_bg.*", {0, 0, s.x, barWidth});
    bar.imageColor.SetOffset({1, 1, 1, 1});
    bar.imageBgColor.SetOffset({0.3f, 0.5f, 0.7f, 0.5f});
}

bool GfxFrameWindow::SetFocus()
{
    // The content's answer is final: if it refuses the focus, the frame does not try to take it.
    if (content)
        return content->SetFocus();
    return Window::SetFocus();
}

void GfxFrameWindow::Update(EventList& list)
{
    // The flag is set before loading, so the skin is tried once for each window, even if loading
    // throws.
    if (!skinned) {
        skinned = true;
        CreateSkin();
    }
    Window::Update(list);
}

void GfxFrameWindow::UpdateSelf(EventList& list)
{
    GfxImage::UpdateSelf(list);
    if (!closeButton)
        return;
    const BaseObject* button = closeButton.GetPtr();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->code != kEventClick || it->sender != button)
            continue;
        // The click is removed even when CanClose refuses, so nobody further up sees it. Erasing
        // ends the use of the iterator, hence the return after the first match.
        list.erase(it);
        if (CanClose()) {
            Keep keep(this);
            Close();
        }
        return;
    }
}

} // namespace ui
