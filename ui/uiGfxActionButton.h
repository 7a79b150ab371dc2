#pragma once
#include "engine/devices/zoKeyDevice.h"
#include "engine/devices/zoSoundBuffer.h"
#include "ui/uiButton.h"
#include "ui/uiGfxText.h"

#include <cstdint>
#include <string>

namespace ui {

// One game action of a key-binding screen: the script a key runs for it and the key
// event it runs on. It shows the keys bound to it; Enter or a mouse button over the
// focused button starts waiting for a key, Escape cancels, Backspace clears. The
// bindings live on the keys themselves.
class GfxActionButton : public x::ImplementType<GfxActionButton, Button> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxActionButton() = default;
    GfxActionButton(const GfxActionButton& other);

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    virtual bool IsIdle() { return !capturing; }
    virtual void ClearBindings();
    virtual void RemoveBinding(zo::KeyDevice& device);
    virtual bool CaptureKey();
    virtual bool BindPressedKey(zo::KeyDevice& device);
    virtual void RefreshCaption();

    // The names of the device's keys that run the action, joined by orStr; the count.
    int32_t ListKeys(zo::KeyDevice& device, std::u16string& names) const;

    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& value);

    GfxText text;
    x::H<zo::SoundBuffer> sound;
    std::u16string pressAKeyStr;
    std::u16string orStr;
    std::u16string script;
    uint32_t condition = 0;
    bool multiLineText = false;
    bool capturing = false;
    float blinkTime = 0;
    int32_t blinkPhase = 0;
    int32_t boundCount = 0;
    std::u16string soundName;

protected:
    bool Matches(zo::Key& key) const;
};

} // namespace ui
