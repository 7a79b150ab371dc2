#pragma once
#include "engine/devices/zoEdit.h"
#include "engine/devices/zoSoundBuffer.h"
#include "script/xScriptVar.h"
#include "ui/uiButton.h"
#include "ui/uiGfxText.h"

#include <string>

namespace ui {

// A one-line entry framed as a button. Bound to a string or integer console variable it
// loads the value and writes it back on Enter or when the focus leaves, then shows what
// the variable kept. In password mode it shows asterisks and never reaches the clipboard.
class GfxCustomEdit : public x::ImplementType<GfxCustomEdit, Button> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxCustomEdit();
    GfxCustomEdit(const GfxCustomEdit& other);

    Window* Clone() const override { return MakeClone(*this); }
    bool KillFocus() override;
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& value);

    // The text as drawn: starred in password mode.
    std::u16string ShownText() const;

    GfxText text;
    x::H<zo::SoundBuffer> sound;
    x::H<x::script::Var> variable;   // assigned by the owner after loading
    zo::Edit edit;
    bool password = false;
    bool reload = true;
    bool hadFocus = false;
    std::u16string soundName;

private:
    void StoreAndReread();
    void TakeClipboardKeys();
};

} // namespace ui
