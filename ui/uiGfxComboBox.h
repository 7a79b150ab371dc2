#pragma once
#include "ui/uiGfxButton.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxImage.h"

#include <string>

namespace ui {

// A choice box: an edit field, a button and a drop-down menu under the field. The button
// or Up and Down open the menu, the highlighted item's text shows in the field, and a
// choice is reported as (the chosen index, 0, 31, the combo box). The three parts are
// members the box drives itself, not entries of its child list.
class GfxComboBox : public x::ImplementType<GfxComboBox, GfxImage> {
public:
    static void DescribeClass(x::StdClass& cls);

    GfxComboBox();
    // Shares the edit, the button and the menu with the source.
    GfxComboBox(const GfxComboBox& other);
    ~GfxComboBox() override;

    void OnLoaded() override;
    Window* Clone() const override { return MakeClone(*this); }
    bool SetFocus() override;
    Window* GetFocusedItem() override;
    void SetSize(const V2& value) override;
    void UpdateScreenPositions() override;
    void UpdateChildren(EventList& list) override;
    void UpdateSelf(EventList& list) override;
    void RenderChildren(int32_t pass) override;
    void HandleKeys(EventList& list) override;
    bool OnPress(EventList& list, bool byMouse) override;
    bool OnContextPress(EventList&, bool) override { return true; }
    bool HandleEvent(const Event& event) override;

    void AddItem(const std::u16string& text);
    void SetText(const std::u16string& text);
    void SetSelectedItem(int32_t index);
    int32_t GetSelectedItem() const { return menu ? menu->selectedItem : -1; }
    std::u16string GetSelectedText() const;
    void SetItemText(int32_t index, const std::u16string& text);
    void Clear();
    void SetReadOnly(bool value);
    void SetTextScale(float value);
    void OpenMenu();
    void ToggleMenu();

    float GetMenuCY() const;
    void SetMenuCY(float value);

    x::H<GfxEdit> edit;
    x::H<GfxButton> button;
    x::H<GfxContextMenu> menu;
    float menuVOffset = 0;
    bool menuFixedCY = true;

private:
    void LinkParts();

    bool selectionChanged_ = false;
};

} // namespace ui
