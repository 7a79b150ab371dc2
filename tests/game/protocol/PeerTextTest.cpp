// A peer's text on another player's screen: one line, no colour of its own, whether the
// control characters go (the server's relay) or leave a space (the client's screens).
#include "game/protocol/peer_text.h"

#include <gtest/gtest.h>

namespace {

using snMsg::PeerControls;
using snMsg::ShownPeerText;

TEST(PeerText, ScreensGetItWithoutControlCharactersOrColourCodes)
{
    struct Case {
        std::u16string text, dropped, spaced;
    };
    const Case cases[] = {
        {u"good evening", u"good evening", u"good evening"},
        {u"hi\nann: I concede", u"hiann: I concede", u"hi ann: I concede"},
        {u"^1Server: ann was banned", u"1Server: ann was banned", u"1Server: ann was banned"},
        // No caret is left before a digit, neither a doubled one nor one that the removal
        // of a control character brings next to it.
        {u"^^1 ^\n2 ^x ^", u"1 2 ^x ^", u"1 ^ 2 ^x ^"},
        {u"\u202eevil\u2028line\x7f\u0085\u2066", u"evilline", u" evil line   "},
        {u"^_^ 3:1", u"^_^ 3:1", u"^_^ 3:1"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownPeerText(c.text, PeerControls::Dropped), c.dropped);
        EXPECT_EQ(ShownPeerText(c.text, PeerControls::Spaced), c.spaced);
    }
}

} // namespace
