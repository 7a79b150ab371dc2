#pragma once
#include "engine/devices/zoEdit.h"
#include "engine/devices/zoSoundBuffer.h"
#include "ui/uiGfxLabel.h"

#include <string>

namespace ui {

class GfxContextMenu;

enum EditMode : int32_t { kEditNormal = 0, kEditPassword = 1 };

// The single-line text input: a label showing what the embedded line editor holds (or one
// '*' a character in password mode), with caret placement and drag selection by the
// mouse, scrolling that keeps the caret one "_" inside, and an editing context menu.
// It reports a changed text (30, its id) and Enter (4, id 0). A password is never copied
// or cut, and reflection reads it as stars; code reads it with GetText.
class GfxEdit : public x::ImplementType<GfxEdit, GfxLabel> {
public:
    using V4 = x::Vector4_<float>;

    // The context menu's items, by id.
    enum MenuItem : int32_t {
        kSelectAll = 0, kUndo = 1, kRedo = 2, kCut = 3, kCopy = 4, kPaste = 5, kDelete = 6,
    };

    static void DescribeClass(x::StdClass& cls);

    GfxEdit();
    GfxEdit(const GfxEdit& other);
    ~GfxEdit() override;

    Window* Clone() const override { return MakeClone(*this); }
    bool CanTakeFocus() override { return Window::CanTakeFocus(); }
    bool OnGainFocus() override;
    bool OnLoseFocus() override;
    void HandleKeys(EventList& list) override;
    void HandleMouse(EventList& list) override;
    bool OnPress(EventList& list, bool byMouse) override;
    bool OnContextPress(EventList& list, bool byMouse) override;
    Window* CreateContextMenu() override;
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    const std::u16string& GetText() const { return edit.text; }
    void SetString(const std::u16string& value);
    void SetMenuEnabled(bool value) { menuEnabled = value; }
    int32_t CharIndexAtMouse();
    bool IsPassword() const { return mode == kEditPassword; }
    // The text as the screen, the tools and saved layouts may see it.
    std::u16string GetShownText() const;

    // --- reflected accessors --------------------------------------------------------------
    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& value);
    std::u16string GetStringProperty() const { return GetShownText(); }
    void SetStringProperty(const std::u16string& value) { SetString(value); }
    int32_t GetMaxText() const { return edit.maxLength; }
    void SetMaxText(int32_t value);
    // The editor as reflection hands it out: in password mode a copy whose text is stars.
    zo::Edit& GetReflectedEdit();

    x::H<zo::SoundBuffer> sound;
    zo::Edit edit;
    std::u16string soundName;
    std::u16string cursorChar = u"_";
    int32_t mode = kEditNormal;
    bool readOnly = false;
    Colour clrSelection{0.5f, 0.5f, 0.5f, 0.7f};
    bool menuEnabled = false;
    bool menuOpen = false;
    float scroll = 0;
    float caretX = 0;

private:
    float Width(const std::u16string& s) const;
    void RunCommand(int32_t item);

    std::u16string lastText_;   // the typed text at the last update
    zo::Edit masked_;
    x::H<GfxContextMenu> contextMenu_;
};

} // namespace ui
