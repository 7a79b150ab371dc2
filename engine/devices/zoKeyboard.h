#pragma once
#include "engine/devices/zoKeyDevice.h"

#include <cstdint>
#include <string>

namespace zo {

// The system keyboard: 256 keys by DirectInput code, named as the key-name table names
// them, the text typed through the window's character messages, and the text-entry
// layout (0 Latin, 1 Cyrillic) that Alt+Shift toggles.
class Keyboard : public KeyDevice {
public:
    Keyboard();
    void Update() override;

    // The window's procedure appends every character message.
    void AppendTypedChar(char16_t ch) { typedText_ += ch; }
    std::u16string TakeTypedText(bool clear);

    int32_t GetLayout() const { return layout_; }
    void SetLayout(int32_t layout) { layout_ = layout; }
    const uint8_t* GetState() const { return state_; }

private:
    std::u16string typedText_;
    int32_t layout_ = 0;
    uint8_t state_[pf::kKeyboardStateSize] = {};
};

} // namespace zo
