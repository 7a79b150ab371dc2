#pragma once
#include "engine/devices/zoSoundBuffer.h"
#include "ui/2d/zoImage.h"
#include "ui/uiButton.h"
#include "ui/uiGfxText.h"

#include <string>

namespace ui {

// The skinned push button, radio button or check box: a picture for each state, a
// caption over its shadow, a click sound restarted at every press and a hover sound
// once each time the mouse comes onto it.
class GfxButton : public x::ImplementType<GfxButton, Button> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxButton();
    GfxButton(const GfxButton& other);
    // Restyles this button after another: its window values, pictures, texts and
    // settings; the place in a tree, the id and the receivers stay.
    GfxButton& operator=(const GfxButton& other);

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateScreenPositions() override;
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    void SetText(const std::u16string& value) { text.str = value; }
    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& value);
    const std::u16string& GetMouseSoundName() const { return mouseSoundName; }
    void SetMouseSoundName(const std::u16string& value);

    // The picture the state shows, or null.
    zo::Image* ChoosePicture();

    GfxText text;
    GfxText textShadow;
    x::H<zo::Image> image;
    x::H<zo::Image> onImage;
    x::H<zo::Image> focusImage;
    x::H<zo::Image> mouseInImage;
    zo::AnimControl<Colour> color;
    x::H<zo::SoundBuffer> sound;
    x::H<zo::SoundBuffer> mouseSound;
    bool stretchImages = false;
    std::u16string soundName;
    std::u16string mouseSoundName;
    bool wasMouseOver = false;
};

} // namespace ui
