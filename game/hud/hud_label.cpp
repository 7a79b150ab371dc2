/*
 * Gives two controls a string to read and write: for one it is the text of its first child, for
 * the other the texture name of its image. The target is tested at each call; without it a write
 * is dropped and a read returns an empty string.
 */
#include "game/hud/hud_label.h"

#include "ui/uiGfxLabel.h"

namespace g {

namespace {

// The label operations expect a label there; any other first child is left alone.
ui::GfxLabel* HudFirstLabel(ui::Window& window) { return x::DynamicCast<ui::GfxLabel>(window.GetFirstChild()); }

} // namespace

void GLabel::DescribeClass(x::StdClass& cls) { cls.Register(u"GLabel", &x::NewObject<GLabel>); }

void GLabel::SetString(const std::u16string& text)
{
    if (ui::GfxLabel* label = HudFirstLabel(*this))
        label->SetText(text);
}

std::u16string GLabel::GetString()
{
    const ui::GfxLabel* label = HudFirstLabel(*this);
    return label ? label->text.str : std::u16string();
}

void GImage::DescribeClass(x::StdClass& cls) { cls.Register(u"GImage", &x::NewObject<GImage>); }

void GImage::SetString(const std::u16string& name)
{
    if (image)
        image->SetTextureName(name);
}

std::u16string GImage::GetString() { return image ? image->GetTextureName() : std::u16string(); }

} // namespace g
