#include "base/xSecrets.h"

#include "base/xStr.h"
#include "platform/os/pfAsciiCase.h"

#include <algorithm>
#include <vector>

namespace x {

namespace {

constexpr char16_t kStars[] = u"********";

// Never destroyed: objects that outlive the exit's destructors (the program) still log.
std::vector<std::u16string>& Secrets()
{
    static auto* secrets = new std::vector<std::u16string>;
    return *secrets;
}

std::vector<std::u16string>& SecretNames()
{
    static auto* names = new std::vector<std::u16string>;
    return *names;
}

bool IsNameUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u':';
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Where the quoted value that opens at `quote` ends: at the quote that closes it, which
// stands behind as many backslashes as the opening one (a value escaped inside another
// script's text is opened by \" and closed by \"), or at the end of the line.
size_t ClosingQuote(const std::u16string& text, size_t quote, size_t slashes)
{
    for (size_t i = quote + 1; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            return i;
        if (text[i] != u'"')
            continue;
        size_t run = 0;
        while (run < i - quote - 1 && text[i - 1 - run] == u'\\')
            ++run;
        if (run == slashes)
            return i - slashes;
    }
    return text.size();
}

// Stars the value that the text gives the name ending before `at`, if it gives one;
// answers where to look on.
size_t StarValue(std::u16string& text, size_t at)
{
    size_t i = at;
    if (i < text.size() && IsNameUnit(text[i]))
        return at;   // a longer name
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i >= text.size() || text[i] != u'=' || (i + 1 < text.size() && text[i + 1] == u'='))
        return at;
    ++i;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    size_t slashes = 0;
    while (i + slashes < text.size() && text[i + slashes] == u'\\')
        ++slashes;
    size_t from = i, to = i;
    if (i + slashes < text.size() && text[i + slashes] == u'"') {
        from = i + slashes + 1;
        to = ClosingQuote(text, i + slashes, slashes);
    } else {
        while (to < text.size() && !IsBlank(text[to]) && text[to] != u';' && text[to] != u',' && text[to] != u')' &&
               text[to] != u'\r' && text[to] != u'\n')
            ++to;
        if (to == from)
            return i;
    }
    text.replace(from, to - from, kStars);
    return from + std::char_traits<char16_t>::length(kStars);
}

void StarNamedValues(std::u16string& text)
{
    for (const std::u16string& name : SecretNames()) {
        std::u16string lower = pf::AsciiLower(text);
        size_t from = 0;
        for (size_t found; (found = lower.find(name, from)) != std::u16string::npos;) {
            const size_t after = found + name.size();
            from = StarValue(text, after);
            if (from != after)
                lower = pf::AsciiLower(text);   // starring moves what follows
        }
    }
}

} // namespace

void AddSecret(const std::u16string& secret)
{
    if (!secret.empty())
        Secrets().push_back(secret);
}

void RemoveSecret(const std::u16string& secret)
{
    auto& secrets = Secrets();
    const auto it = std::find(secrets.begin(), secrets.end(), secret);
    if (it != secrets.end())
        secrets.erase(it);
}

void AddSecretName(const std::u16string& name)
{
    const std::u16string lower = pf::AsciiLower(name);
    auto& names = SecretNames();
    if (!lower.empty() && std::find(names.begin(), names.end(), lower) == names.end())
        names.push_back(lower);
}

void RemoveSecretName(const std::u16string& name)
{
    auto& names = SecretNames();
    names.erase(std::remove(names.begin(), names.end(), pf::AsciiLower(name)), names.end());
}

std::u16string HideSecrets(std::u16string_view text)
{
    std::u16string out(text);
    StarNamedValues(out);
    if (Secrets().empty())
        return out;
    // Longest first, so that a secret holding a shorter one is hidden whole.
    std::vector<std::u16string> secrets = Secrets();
    std::sort(secrets.begin(), secrets.end(),
              [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
    for (const std::u16string& secret : secrets)
        ReplaceAll(out, secret, kStars);
    return out;
}

} // namespace x
