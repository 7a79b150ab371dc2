#include "updater/update_server_info.h"

#include "base/xLogOutput.h"
#include "updater/base_seam.h"

#include <map>

bool LoadServerSettings(const std::u16string& file, UpdateServerInfo& info)
{
    info = UpdateServerInfo{};
    std::u16string className;
    std::map<std::u16string, std::u16string> attributes;
    switch (seam::LoadTag(file, className, attributes)) {
    case seam::TagLoad::Missing:
        seam::SaveTag(file, u"UpdateServerInfoLoader",
                      {{u"address", u""}, {u"login", u""}, {u"password", u""}, {u"dir", u""}}, true);
        return true;
    case seam::TagLoad::Unreadable:
        // Kept as it is: the player or an installer may mend it by hand.
        x::LogOutput(u"^1" + file + u" cannot be read; the update server is unknown");
        return true;
    case seam::TagLoad::Loaded:
        break;
    }
    if (className != u"UpdateServerInfoLoader") {
        x::LogOutput(u"^1" + file + u" holds '" + className + u"', not the update server settings");
        return false;
    }
    auto take = [&](const char16_t* name, std::u16string& value) {
        auto it = attributes.find(name);
        if (it != attributes.end())
            value = it->second;
    };
    take(u"address", info.address);
    take(u"login", info.login);
    take(u"password", info.password);
    take(u"dir", info.dir);
    return true;
}
