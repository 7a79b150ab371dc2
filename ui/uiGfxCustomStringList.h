#pragma once
#include "engine/devices/zoSoundBuffer.h"
#include "script/console/zoStringEnumVar.h"
#include "ui/uiButton.h"
#include "ui/uiGfxText.h"

#include <string>

namespace ui {

// A value chooser over a string enumeration: clicks and the arrow keys step through the
// values and the caption shows the current one. A bound chooser takes its presses
// itself, so a click steps without taking the focus.
class GfxCustomStringList : public x::ImplementType<GfxCustomStringList, Button> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxCustomStringList() = default;
    GfxCustomStringList(const GfxCustomStringList& other);

    Window* Clone() const override { return MakeClone(*this); }
    void HandleKeys(EventList& list) override;
    void HandleMouse(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& value);

    GfxText text;
    x::H<zo::SoundBuffer> sound;
    x::H<zo::StringEnumVar> variable;   // assigned by the owner after loading
    std::u16string soundName;
};

} // namespace ui
