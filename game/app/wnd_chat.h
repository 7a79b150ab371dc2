#pragma once
#include "ui/uiWindow.h"

#include <cstdint>
#include <string>

namespace g {

// The chat panel of the club's bar and the game screen. Every chat window made from a
// layout joins a process-wide registry; the game addresses them by index there (0 the
// club's, 1 the game screen's).
class WndChat : public ui::Window {
public:
    static void AddChatLine(int32_t index, const std::u16string& text);
    static void ClearChat(int32_t index);
};

} // namespace g
