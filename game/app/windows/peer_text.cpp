/*
 * Copies the text one UTF-16 unit at a time; units are dropped or replaced, but none is added.
 */
#include "game/app/windows/peer_text.h"

namespace g {

std::u16string PeerText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A '^' at the very end or before a non-digit is copied.
        if (c == u'^' && i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9')
            continue;
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
        out += control ? u' ' : c;
    }
    return out;
}

} // namespace g
