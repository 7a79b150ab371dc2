/*
 * Turns text written by a peer into a form fit for its destination. LoggedPeerText escapes and
 * cuts it for a log line, and LoggedLogin puts a check for account passwords in front of that.
 * ShownPeerText drops characters instead of escaping them, and IsPlainName tests a name by
 * comparing it with that result.
 */
#include "tools/gameserver/peer_text.h"

#include "platform/os/pfUtf8.h"

#include <cstdio>

namespace gs {

namespace {

bool IsControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

} // namespace

std::string LoggedPeerText(const std::u16string& text)
{
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Tested before a character is added, so a text of exactly 64 ends without dots and a 65th
        // brings them. An escape counts as one character however long it is written.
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
            out += "\\\\";
        } else if (c < 0x80 && IsControl(c)) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
            out += escaped;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Both halves of a surrogate pair are converted together and count as one character.
            out += pf::Utf16ToUtf8(text.substr(i, 2));
            ++i;
        } else if (IsControl(c) || (c >= 0xD800 && c <= 0xDFFF)) {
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
    // An empty password is skipped, since it would be found in every name.
    for (const Account& account : accounts)
        if (!account.password.empty() && name.find(account.password) != name.npos)
            return "********";
    return LoggedPeerText(name);
}

std::u16string ShownPeerText(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    // In "^^11" both carets are kept until the first digit comes, which removes them one after the
    // other and leaves "11".
    for (const char16_t c : text) {
        if (IsControl(c))
            continue;
        // The caret goes when a digit comes to stand behind it, whatever stood between.
        while (IsDigit(c) && !out.empty() && out.back() == u'^')
            out.pop_back();
        out += c;
    }
    return out;
}

bool IsPlainName(const std::u16string& name) { return ShownPeerText(name) == name && name.find(u'^') == name.npos; }

} // namespace gs
