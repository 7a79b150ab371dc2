#pragma once
#include "engine/devices/zoSoundBuffer.h"
#include "ui/uiWindow.h"

#include <string>

namespace ui {

// A window filled with one colour; it never holds the focus. Its sound is loaded for
// the name but nothing plays it.
class GfxRect : public x::ImplementType<GfxRect, Window> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxRect();
    GfxRect(const GfxRect& other);

    Window* Clone() const override { return MakeClone(*this); }
    bool CanTakeFocus() override { return false; }
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& name);

    zo::AnimControl<Colour> color;
    x::H<zo::SoundBuffer> sound;
    std::u16string soundName;
};

} // namespace ui
