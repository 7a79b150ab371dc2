#pragma once
#include "engine/devices/zoSoundBuffer.h"
#include "ui/2d/zoImage.h"
#include "ui/uiGfxText.h"
#include "ui/uiRgnWindow.h"

#include <string>

namespace ui {

// A region button with a picture, a focus picture and a caption over its shadow, all
// drawn turned with its region; it sounds whenever its pressed state changes.
class GfxRgnButton : public x::ImplementType<GfxRgnButton, RgnButton> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxRgnButton();
    GfxRgnButton(const GfxRgnButton& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& value);

    GfxText text;
    GfxText textShadow;
    x::H<zo::Image> image;
    x::H<zo::Image> focusImage;
    zo::AnimControl<Colour> color;
    x::H<zo::SoundBuffer> sound;
    std::u16string soundName;
};

} // namespace ui
