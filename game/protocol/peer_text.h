#pragma once
// What a peer writes (a chat line, a player's name, a club's or team's text) as another
// player's screen may draw it: on one line and in the colour of whatever holds it, so that
// nobody's text can forge a line of its own, take the server's red or colour the next line.
#include <string>
#include <string_view>

namespace snMsg {

// What takes a control character's place: nothing, or a space where the words on either
// side must stay apart.
enum class PeerControls { Dropped, Spaced };

// C0, DEL, C1, the line and paragraph separators and the direction overrides.
bool IsPeerControl(char16_t c);

// The text without control characters and without the '^' of any colour code ("^" and a
// digit: "^1" shows as "1"), also one that the removal of others would make.
std::u16string ShownPeerText(std::u16string_view text, PeerControls controls);

} // namespace snMsg
