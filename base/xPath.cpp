/*
 * Works on paths as plain text: cutting out parts, folding "..\", matching wildcards and judging
 * names; only NativePath hands a path on to the platform layer. The cutting and folding functions
 * split at '\' alone, while CheckDataName and IsPlainDataName split at '/' too. CheckDataName lets
 * ".." pass as long as the name stays inside and logs what it refuses; IsPlainDataName accepts no
 * dot components and answers without logging.
 */
#include "base/xPath.h"

#include "base/xLogOutput.h"
#include "base/xStr.h"
#include "platform/os/pfAsciiCase.h"
#include "platform/os/pfPath.h"

#include <algorithm>

namespace x::file {

namespace {

// Matches unit by unit up to the first '*', then tries the rest of the mask at each later place
// where its next unit fits. For *.tga and a.b.tga, the try at the first dot fails on b against t
// and the one at the second dot succeeds.
bool MatchFrom(const char16_t* mask, const char16_t* name)
{
    for (; *mask != u'*'; ++mask, ++name) {
        if (!*mask)
            return !*name;
        if (*mask == u'?') {
            if (!*name)
                return false;
        } else if (pf::AsciiLower(*mask) != pf::AsciiLower(*name)) {
            return false;
        }
    }
    for (; *mask == u'*' || *mask == u'?'; ++mask) {
        if (*mask == u'?') {
            if (!*name)
                return false;
            ++name;
        }
    }
    if (!*mask)
        return true;
    for (; *name; ++name)
        if (pf::AsciiLower(*name) == pf::AsciiLower(*mask) && MatchFrom(mask, name))
            return true;
    return false;
}

} // namespace

std::u16string GetFileName(const std::u16string& path)
{
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string GetExtension(const std::u16string& path)
{
    const size_t dot = path.rfind(u'.');
    const size_t slash = path.rfind(u'\\');
    // A dot before the last '\' belongs to a folder, so a.b\c has no extension.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && slash > dot))
        return {};
    return path.substr(dot + 1);
}

std::u16string ExtractPath(const std::u16string& path)
{
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

std::u16string NormalizePath(const char16_t* name)
{
    if (!name)
        return {};
    std::u16string_view in(name);
    const size_t semicolon = in.rfind(u';');
    if (semicolon != std::u16string_view::npos)
        in.remove_prefix(semicolon + 1);
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        if (in.compare(i, 3, u"..\\") == 0) {
            if (out.size() > 1 && out.back() == u'\\') {
                const size_t previous = out.rfind(u'\\', out.size() - 2);
                out.resize(previous == std::u16string::npos ? 0 : previous + 1);
            } else {
                out.append(u"..\\");
            }
            i += 3;
        } else {
            out += in[i++];
        }
    }
    return out;
}

bool MatchMask(const char16_t* mask, const char16_t* name)
{
    if (!mask)
        return true;
    if (!name)
        return false;
    // Answered apart because MatchFrom would ask for a real dot, and a name without one, such as
    // readme, would fail.
    if (std::u16string_view(mask) == u"*.*")
        return true;
    return MatchFrom(mask, name);
}

bool IsStemMask(const std::u16string& name)
{
    return name.size() > 2 && name.compare(name.size() - 2, 2, u".*") == 0;
}

namespace {

// A control character has no place in a file name; a NUL would cut it short at the
// system's edge, so the name read is not the file opened.
bool HasControl(const std::u16string& name)
{
    return std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

// The name for a log line: control characters shown as '?'.
std::u16string Shown(std::u16string name)
{
    for (char16_t& c : name)
        if (c < 0x20 || c == 0x7F)
            c = u'?';
    return name;
}

} // namespace

bool CheckDataName(const std::u16string& name)
{
    if (HasControl(name)) {
        LogOutput(u"^1Refused file name with a control character: '" + Shown(name) + u"'\n");
        return false;
    }
    bool inside = !name.empty() && name[0] != u'\\' && name[0] != u'/' &&
                  !(name.size() > 1 && name[1] == u':');
    // Counts how deep the name stands below the root. a\..\b goes 1, 0, 1 and passes; a\..\..\b
    // reaches -1 and is refused at once, whatever follows.
    int32_t depth = 0;
    for (size_t start = 0; inside && start <= name.size();) {
        size_t end = name.find_first_of(u"\\/", start);
        if (end == std::u16string::npos)
            end = name.size();
        const std::u16string_view component(name.data() + start, end - start);
        if (component == u"..")
            inside = --depth >= 0;
        else if (!component.empty() && component != u".")
            ++depth;
        start = end + 1;
    }
    // Control characters were turned away above, so the name can go into the log unchanged.
    if (!inside)
        LogOutput(u"^1Refused file name outside the data folders: '" + name + u"'\n");
    return inside;
}

bool IsPlainDataName(const std::u16string& name)
{
    if (name.empty() || HasControl(name) || (name.size() > 1 && name[1] == u':'))
        return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find_first_of(u"\\/", start);
        if (end == std::u16string::npos)
            end = name.size();
        const std::u16string_view component(name.data() + start, end - start);
        if (component.empty() || component == u"." || component == u"..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string NativePath(const std::u16string& path)
{
    return pf::ResolvePath(path, &ToLower);
}

} // namespace x::file
