/*
 * Fills chat text templates in one left-to-right pass, so inserted arguments are never scanned for
 * placeholders.
 */
#include "game/protocol/msg_players.h"

namespace snMsg {

std::u16string SubstituteArguments(const std::u16string& text, const std::vector<std::u16string>& arguments)
{
    std::u16string result;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            result += text[i];
            continue;
        }
        // Steps onto the character after the percent sign; a lone one at the end is dropped. "%%s"
        // gives "%s" and uses no argument.
        if (++i == text.size())
            break;
        if (text[i] == u's') {
            if (next < arguments.size())
                result += arguments[next];
            ++next;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::u16string ChatSystemMessage::Compose(const std::u16string& lookedUp) const
{
    return SubstituteArguments(lookedUp, arguments);
}

} // namespace snMsg
