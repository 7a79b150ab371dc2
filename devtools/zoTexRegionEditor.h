#pragma once
#include "devtools/zoEditor.h"
#include "ui/uiGfxTexRegionEditor.h"

namespace zo {

// The editor of a texture region, shown over its texture: the region as the text of four
// fractions "(left, top, right, bottom)". Only its dialog applies it.
class TexRegionEditor : public PropertyEditor {
public:
    TexRegionEditor(const std::u16string& textureFile, PropertyList* properties);
    // Over a texture already loaded.
    TexRegionEditor(zo::Texture* texture, PropertyList* properties);

    bool IsAutoCommit() override { return false; }
    void SetSize(const V2& value) override;
    bool SetFocus() override;
    void SetText(const std::u16string& text) override;
    // The corners ordered, whichever way the selection was dragged.
    std::u16string GetText() override;

    ui::GfxTexRegionEditor* GetRegionEditor() const { return region_.GetPtr(); }

private:
    x::H<ui::GfxTexRegionEditor> region_;
};

} // namespace zo
