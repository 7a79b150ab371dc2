#pragma once
#include "base/xClassBuilder.h"

#include <string>

namespace updater {

// The coordinates of the FTP update server, kept in "updateserver.xml" in the current
// folder as an object file of this class: its tag's attributes are the four texts.
class UpdateServerInfoLoader : public x::ImplementType<UpdateServerInfoLoader> {
public:
    static void DescribeClass(x::StdClass& cls);

    std::u16string address;    // a host, optionally "ftp://" before it and ":port" after it
    std::u16string login;
    std::u16string password;
    std::u16string dir;        // the server folder that holds "list.dat"; empty: the first one
};

inline constexpr char16_t kServerSettingsFile[] = u"updateserver.xml";

// The settings of this run. A missing file is written with empty values (readable by its
// owner only) and the empty values are used; a file that cannot be read is left as it is
// and also gives empty values. Null when the file holds an object of another class: the
// settings are unusable. A failure to write the default file throws.
x::H<UpdateServerInfoLoader> LoadServerSettings(const std::u16string& file = kServerSettingsFile);

} // namespace updater
