#pragma once
#include "engine/devices/zoSoundBuffer.h"
#include "script/xScriptVar.h"
#include "ui/2d/zoImage.h"
#include "ui/uiButton.h"
#include "ui/uiGfxText.h"

#include <string>

namespace ui {

// The caption colour of the option controls: an animation other than the first leaves
// the caption's own colour; otherwise on (when the control uses it), disabled, focused
// or normal, in that order.
x::Color4_<float> OptionCaptionColour(GfxText& text, Window& control, bool onState);

// A check box with a picture and a caption per state. Bound to a boolean console
// variable it reads the variable before the button acts and writes it back after, so a
// script's change shows silently and the player's is stored in the same frame.
class GfxCustomCheckbox : public x::ImplementType<GfxCustomCheckbox, Button> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxCustomCheckbox();
    GfxCustomCheckbox(const GfxCustomCheckbox& other);

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void HandleKeys(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& value);

    GfxText text;
    std::u16string strOn;
    std::u16string strOff;
    x::H<zo::Image> imageOn;
    x::H<zo::Image> imageOff;
    zo::AnimControl<Colour> imageColor;
    x::H<x::script::Var> variable;   // assigned by the owner after loading
    x::H<zo::SoundBuffer> sound;
    std::u16string soundName;
};

} // namespace ui
