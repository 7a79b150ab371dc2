#pragma once
#include "game/hud/hud_element.h"

namespace g {

// A HUD text: the text of its first child, a label the layout gives it. Without such a
// child it shows and keeps nothing.
class GLabel : public x::ImplementType<GLabel, HudControl> {
public:
    static void DescribeClass(x::StdClass& cls);

    ui::Window* Clone() const override { return MakeClone(*this); }
    void SetString(const std::u16string& text) override;
    std::u16string GetString() override;
};

// A HUD picture whose texture is chosen by name: the name loads (or reuses) the texture
// into the window's image at full quality. Without an image nothing changes.
class GImage : public x::ImplementType<GImage, HudControl> {
public:
    static void DescribeClass(x::StdClass& cls);

    ui::Window* Clone() const override { return MakeClone(*this); }
    void SetString(const std::u16string& name) override;
    std::u16string GetString() override;
};

} // namespace g
