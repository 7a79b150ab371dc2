#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pf {

// The registry as a small read-only store of text files. Machine-wide keys come from a
// system file that root owns and nobody else may write (/etc/velkin/registry); the
// user's keys from the user's configuration folder (~/.config/velkin/registry). The
// file is UTF-8, one key a section, names and key paths without regard to ASCII case:
//
//     ; comment
//     [Software\Velkin]
//     "StartupOptions"="/debuginfo"
//     "Folder"=expand:"%HOME%\games"        a text with environment references
//     "Count"=dword:0000000a                a number
//     @="the key's default value"
//
// In quoted texts \\ stands for \ and \" for ". Lines that fit none of these are skipped.

enum class RegistryRoot { LocalMachine, CurrentUser };
enum class RegistryType : uint32_t { String = 1, ExpandString = 2, Number = 4 };   // the system's numbers

struct RegistryValue {
    RegistryType type = RegistryType::String;
    std::u16string text;
    uint32_t number = 0;
};
// By name in ASCII lower case; the default value is named "".
using RegistryValues = std::map<std::u16string, RegistryValue>;
const RegistryValue* FindRegistryValue(const RegistryValues& values, std::u16string_view name);

struct RegistryFile {
    std::string path;
    bool rootOwned = false;   // refuse a file that is not root's alone
};
RegistryFile GetRegistryFile(RegistryRoot root);
void SetRegistryFile(RegistryRoot root, RegistryFile file);   // other installs, tests

// The values of one key: 0; ENOENT when there is no such key or no store; EPERM when
// the machine-wide store may be written by others than root; EFBIG beyond 1 MiB; or
// the errno value of reading the file.
int ReadRegistryKey(RegistryRoot root, std::u16string_view key, RegistryValues& values);
// The same over the text of a store; false when the key is not in it.
bool ParseRegistryKey(std::string_view text, std::u16string_view key, RegistryValues& values);

} // namespace pf
