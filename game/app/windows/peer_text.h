#pragma once
#include <string>
#include <string_view>

namespace g {

// Text a peer wrote (a chat line, a player's name) as the screen may draw it: on one line
// and in the colour of whatever holds it. A line break or other control character becomes
// a space, and the '^' of a colour code is dropped ("^1" shows as "1"), so nobody's text
// can forge a line of its own, take the server's red or colour the next player's line.
std::u16string PeerText(std::u16string_view text);

} // namespace g
