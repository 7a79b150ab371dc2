/*
 * Makes peer text fit for one log line, by escaping and cutting it or, for a login name that holds
 * a password, by masking it whole.
 */
#include "tools/gameserver/logged_text.h"

#include "game/protocol/peer_text.h"
#include "platform/os/pfUtf8.h"

#include <cstdio>

namespace gs {

std::string LoggedPeerText(const std::u16string& text)
{
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Counts characters of the text, not of the output: an escape or a surrogate pair is one.
        // Tested before the next character, so a text of exactly 64 gets no dots and one of 65
        // does.
        if (shown == kMaxLoggedPeerText) {
            out += "...";
            break;
        }
        const char16_t c = text[i];
        char escaped[16] = {};
        if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c == u'\\') {
            // Doubled, so that a typed backslash and n differ from a real line break.
            out += "\\\\";
        } else if (c < 0x80 && snMsg::IsPeerControl(c)) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
            out += escaped;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Both halves are converted together, as neither is valid alone; the second is then
            // skipped.
            out += pf::Utf16ToUtf8(text.substr(i, 2));
            ++i;
        } else if (snMsg::IsPeerControl(c) || (c >= 0xD800 && c <= 0xDFFF)) {
            // A lone surrogate too: it would make the line's UTF-8 invalid.
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += pf::Utf16ToUtf8(std::u16string(1, c));
        }
        ++shown;
    }
    return out;
}

std::string LoggedLogin(const std::u16string& name, const std::vector<Account>& accounts)
{
    // Every account's password is looked for, in the name before it is cut. An empty one must be
    // passed over: it is found in any name and would mask them all.
    for (const Account& account : accounts)
        if (!account.password.empty() && name.find(account.password) != name.npos)
            return "********";
    return LoggedPeerText(name);
}

} // namespace gs
