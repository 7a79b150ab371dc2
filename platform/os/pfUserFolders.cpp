/*
 * Works out a user's folders from the environment, the account entry and the user-dirs file. Each
 * public function picks a base folder through XdgFolder or Documents and passes it to WithTitle,
 * which converts it to UTF-16 and adds the title.
 */
#include "platform/os/pfUserFolders.h"

#include "platform/os/pfUtf8.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace pf {

namespace {

std::string Home()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/";
}

std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return Home() + "/" + fallback;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in the user-dirs file; the home folder itself
// means there is none.
std::string Documents()
{
    std::ifstream in(XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        // A line that ends right after the opening quote also ends in a quote; the size check
        // refuses it, as the length taken below would wrap around.
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With a home of /home/me, "$HOME/Docs" becomes "/home/me/Docs".
        if (value.compare(0, 5, "$HOME") == 0)
            value = Home() + value.substr(5);
        if (!value.empty() && value[0] == '/' && value != Home() && value != Home() + "/")
            return value;
    }
    return Home() + "/Documents";
}

std::u16string WithTitle(std::string folder, std::u16string_view title)
{
    // "/data//" becomes "/data", while a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return Utf8ToUtf16(folder) + u"/" + std::u16string(title) + u"/";
}

} // namespace

std::u16string UserDataFolder(std::u16string_view title)
{
    return WithTitle(XdgFolder("XDG_DATA_HOME", ".local/share"), title);
}

std::u16string DocumentsFolder(std::u16string_view title)
{
    return WithTitle(Documents(), title);
}

std::u16string UserConfigFolder(std::u16string_view title)
{
    return WithTitle(XdgFolder("XDG_CONFIG_HOME", ".config"), title);
}

} // namespace pf
