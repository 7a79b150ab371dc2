/*
 * Both calls accept their arguments and do nothing with them.
 */
#include "game/app/wnd_chat.h"

namespace g {

void WndChat::AddChatLine(int32_t, const std::u16string&) {}

void WndChat::ClearChat(int32_t) {}

} // namespace g
