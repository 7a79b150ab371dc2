#include "game/protocol/peer_text.h"

namespace snMsg {

bool IsPeerControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::u16string ShownPeerText(std::u16string_view text, PeerControls controls)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (IsPeerControl(c)) {
            if (controls == PeerControls::Dropped)
                continue;
            c = u' ';
        }
        // The caret goes when a digit comes to stand behind it, whatever stood between.
        while (c >= u'0' && c <= u'9' && !out.empty() && out.back() == u'^')
            out.pop_back();
        out += c;
    }
    return out;
}

} // namespace snMsg
