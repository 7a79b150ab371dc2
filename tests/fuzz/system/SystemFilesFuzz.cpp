// Random bytes as the local files another program may write: the user's registry store
// and the machine's (read as the base library's registry keys read them, the keys
// named by the file's own sections and the program's), and the XDG user-dirs file that
// names the documents folder. A folder found must be absolute and end in the title.
#include "base/xException.h"
#include "base/xRegistry.h"
#include "platform/os/pfRegistry.h"
#include "platform/os/pfUserFolders.h"
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

// The section names of the text, at most a few, and the program's own key.
std::vector<std::u16string> Keys(std::string_view text)
{
    std::vector<std::u16string> keys{u"Software\\Velkin"};
    size_t at = 0;
    while (keys.size() < 6 && (at = text.find('[', at)) != std::string_view::npos) {
        const size_t end = text.find(']', at);
        if (end == std::string_view::npos)
            break;
        keys.push_back(pf::Utf8ToUtf16(text.substr(at + 1, end - at - 1)));
        at = end;
    }
    return keys;
}

void ReadKeys(pf::RegistryRoot root, std::string_view text)
{
    for (const std::u16string& key : Keys(text)) {
        pf::RegistryValues values;
        if (pf::ReadRegistryKey(root, key, values) != 0)
            continue;
        x::RegistryKey opened(root);
        try {
            opened.Open(key);
        } catch (const x::Exception&) {
            continue;
        }
        for (const auto& [name, value] : values) {
            try {
                (void)opened.ReadString(name);
            } catch (const x::Exception&) {
            }
        }
    }
}

void CheckFolder(const std::u16string& folder)
{
    const std::u16string end = u"/velkin/";
    if (folder.empty() || folder[0] != u'/' || folder.size() < end.size() ||
        folder.compare(folder.size() - end.size(), end.size(), end) != 0) {
        std::fprintf(stderr, "a user folder that is not the program's: %s\n", pf::Utf16ToUtf8(folder).c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        const std::string& folder = fuzz::DataFolder();
        pf::SetRegistryFile(pf::RegistryRoot::CurrentUser, {folder + "user/registry", false});
        pf::SetRegistryFile(pf::RegistryRoot::LocalMachine, {folder + "machine/registry", true});
        ::setenv("HOME", (folder + "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder + "config").c_str(), 1);
        ::setenv("VELKIN_FUZZ", "expanded", 1);
        return true;
    }();
    (void)ready;
    if (size > 1 << 16)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile("user/registry", data, size);
    fuzz::WriteFile("machine/registry", data, size);
    ::chmod((fuzz::DataFolder() + "machine/registry").c_str(), 0644);
    ReadKeys(pf::RegistryRoot::CurrentUser, text);
    ReadKeys(pf::RegistryRoot::LocalMachine, text);

    fuzz::WriteFile("config/user-dirs.dirs", data, size);
    CheckFolder(pf::DocumentsFolder(u"velkin"));
    CheckFolder(pf::UserConfigFolder(u"velkin"));
    CheckFolder(pf::UserDataFolder(u"velkin"));
    return 0;
}
