/*
 * Wraps a region-selecting control as a property editor: text given to the editor becomes the
 * control's selection, and the selection is read back as text. Size and focus are passed on to
 * that one child.
 */
#include "devtools/zoTexRegionEditor.h"

#include "base/xPropertyText.h"

namespace zo {

TexRegionEditor::TexRegionEditor(const std::u16string& textureFile, PropertyList* properties)
    : PropertyEditor(properties)
{
    region_ = new ui::GfxTexRegionEditor(textureFile);
    region_->parentRelative = true;
    AddChild(region_.GetPtr());
}

TexRegionEditor::TexRegionEditor(zo::Texture* texture, PropertyList* properties) : PropertyEditor(properties)
{
    region_ = new ui::GfxTexRegionEditor(texture);
    region_->parentRelative = true;
    AddChild(region_.GetPtr());
}

void TexRegionEditor::SetSize(const V2& value)
{
    PropertyEditor::SetSize(value);
    region_->SetSize(value);
}

bool TexRegionEditor::SetFocus() { return region_->SetFocus(); }

void TexRegionEditor::SetText(const std::u16string& text)
{
    // Starts from zeros, so that a component the parser leaves untouched still has a defined
    // value.
    x::Vector4_<float> region{0, 0, 0, 0};
    x::FromText(region, text);
    region_->SetSelection(region);
}

std::u16string TexRegionEditor::GetText() { return x::ToText(region_->GetSelection()); }

} // namespace zo
