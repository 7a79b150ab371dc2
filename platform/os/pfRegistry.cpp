/*
 * Reads the values of one key from a text file, afresh on each call. ReadRegistryKey picks the
 * file of the root, checks it once opened, loads it whole and hands the text to ParseRegistryKey,
 * which goes line by line and leaves the value lines of the wanted section to ParseValue. Names
 * are folded when stored and again in FindRegistryValue, so a direct search of the map needs a
 * lower-case name. Between calls only the two file locations in File are kept.
 */
#include "platform/os/pfRegistry.h"

#include "platform/os/pfAsciiCase.h"
#include "platform/os/pfUserFolders.h"
#include "platform/os/pfUtf8.h"
#include "platform/os/pfTrim.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

// 1,048,576 bytes; a file of exactly this size is still read.
constexpr off_t kMaxStoreBytes = 1 << 20;

// A quoted text at the start of s; s moves past it. False when it is not closed.
bool TakeQuoted(std::string_view& s, std::string& out)
{
    if (s.empty() || s[0] != '"')
        return false;
    out.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        // A backslash before any other character stands for itself, so "%HOME%\games" needs no
        // doubling, while "a\\b" gives a\b.
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out += s[++i];
        } else if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return true;
        } else {
            out += s[i];
        }
    }
    return false;
}

// On false, name and value may be half filled, so the caller must drop them. The type prefixes are
// matched in lower case only.
bool ParseValue(std::string_view line, std::u16string& name, RegistryValue& value)
{
    std::string text;
    if (!line.empty() && line[0] == '@') {
        line.remove_prefix(1);
        name.clear();
    } else if (TakeQuoted(line, text)) {
        name = AsciiLower(Utf8ToUtf16(text));
    } else {
        return false;
    }
    line = TrimBlanks(line);
    if (line.empty() || line[0] != '=')
        return false;
    line = TrimBlanks(line.substr(1));
    value = RegistryValue();
    if (line.compare(0, 6, "dword:") == 0) {
        const std::string_view digits = TrimBlanks(line.substr(6));
        // Eight hexadecimal digits are 32 bits, so the sum below cannot overflow; 0000000a gives
        // 10.
        if (digits.empty() || digits.size() > 8)
            return false;
        for (char c : digits) {
            const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0)
                return false;
            value.number = value.number * 16 + static_cast<uint32_t>(d);
        }
        value.type = RegistryType::Number;
        return true;
    }
    if (line.compare(0, 7, "expand:") == 0) {
        value.type = RegistryType::ExpandString;
        line.remove_prefix(7);
    }
    if (!TakeQuoted(line, text) || !TrimBlanks(line).empty())
        return false;
    value.text = Utf8ToUtf16(text);
    return true;
}

RegistryFile& File(RegistryRoot root)
{
    // Both locations are set up on the first call for either root. The reference returned lets
    // SetRegistryFile replace them in place.
    static RegistryFile machine{"/etc/velkin/registry", true};
    static RegistryFile user{Utf16ToUtf8(UserConfigFolder(u"velkin")) + "registry", false};
    return root == RegistryRoot::LocalMachine ? machine : user;
}

} // namespace

const RegistryValue* FindRegistryValue(const RegistryValues& values, std::u16string_view name)
{
    const auto it = values.find(AsciiLower(name));
    return it == values.end() ? nullptr : &it->second;
}

RegistryFile GetRegistryFile(RegistryRoot root) { return File(root); }
void SetRegistryFile(RegistryRoot root, RegistryFile file) { File(root) = std::move(file); }

bool ParseRegistryKey(std::string_view text, std::u16string_view key, RegistryValues& values)
{
    values.clear();
    const std::u16string wanted = AsciiLower(key);
    bool inKey = false, found = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = TrimBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // A section that appears twice is merged, and a later value replaces an earlier one of
            // the same name. An empty section still counts as found.
            inKey = line.back() == ']' && AsciiLower(Utf8ToUtf16(line.substr(1, line.size() - 2))) == wanted;
            found = found || inKey;
            continue;
        }
        std::u16string name;
        RegistryValue value;
        if (inKey && ParseValue(line, name, value))
            values[name] = std::move(value);
    }
    return found;
}

int ReadRegistryKey(RegistryRoot root, std::u16string_view key, RegistryValues& values)
{
    values.clear();
    const RegistryFile file = File(root);
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = ENOENT;
    else if (file.rootOwned && (st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH))))
        error = EPERM;   // anybody could have put machine-wide options there
    else if (st.st_size > kMaxStoreBytes)
        error = EFBIG;
    // The checks above used the open descriptor, so they hold for the very file read here.
    std::string text;
    if (!error) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t r = ::read(fd, text.data() + got, text.size() - got);
            if (r < 0 && errno == EINTR)
                continue;
            // A file that ends early is no error: r is 0, and the text is cut to what arrived.
            if (r <= 0) {
                error = r < 0 ? errno : 0;
                break;
            }
            got += static_cast<size_t>(r);
        }
        text.resize(got);
    }
    ::close(fd);
    if (error)
        return error;
    return ParseRegistryKey(text, key, values) ? 0 : ENOENT;
}

} // namespace pf
