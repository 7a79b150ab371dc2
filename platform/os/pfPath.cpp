/*
 * Turns a program path into one that exists on a case-sensitive file system. ResolvePath first
 * tries the whole path with its slashes turned, and only when that fails walks it component by
 * component, asking FindFolded to search a folder for each name that EntryExists does not find.
 */
#include "platform/os/pfPath.h"

#include "platform/os/pfAsciiCase.h"
#include "platform/os/pfUtf8.h"

#include <dirent.h>
#include <sys/stat.h>

namespace pf {

namespace {

// lstat does not follow a link, so a link whose target is gone still counts as existing and keeps
// its spelling.
bool EntryExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of the folder that equals the name once both are folded; of several, the
// first in byte order, so that every run picks the same one.
std::string FindFolded(const std::string& folder, const std::string& name, FoldFunc fold)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    const std::u16string wanted = fold(Utf8ToUtf16(name));
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if (fold(Utf8ToUtf16(candidate)) == wanted && (best.empty() || candidate < best))
            best = candidate;
    }
    ::closedir(dir);
    return best;
}

} // namespace

std::string ResolvePath(std::u16string_view path, FoldFunc fold)
{
    if (!fold)
        fold = &AsciiLower;
    std::u16string slashed(path);
    for (char16_t& c : slashed)
        if (c == u'\\')
            c = u'/';
    const std::string s = Utf16ToUtf8(slashed);
    if (s.empty() || EntryExists(s))
        return s;

    std::string out;
    size_t pos = 0;
    if (s[0] == '/') {
        out = "/";
        pos = 1;
    }
    for (;;) {
        size_t end = s.find('/', pos);
        if (end == std::string::npos)
            end = s.size();
        std::string component = s.substr(pos, end - pos);
        // An exact name wins before any folding; empty, "." and ".." components pass through as
        // they are.
        if (!component.empty() && component != "." && component != ".." &&
            !EntryExists(out + component)) {
            std::string match = FindFolded(out.empty() ? "." : out, component, fold);
            // With only a folder "data" present, Data\New.txt becomes "data/New.txt": the matched
            // part is kept, the rest is not searched.
            if (match.empty())
                return out + s.substr(pos);
            component = std::move(match);
        }
        out += component;
        if (end == s.size())
            return out;
        out += '/';
        pos = end + 1;
    }
}

} // namespace pf
