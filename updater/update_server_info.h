#pragma once
#include <string>

// The coordinates of the FTP update server, kept in "updateserver.xml" beside the
// installation: one tag "UpdateServerInfoLoader" whose attributes are "address",
// "login", "password" and "dir".
// SEAM: becomes the reflected class UpdateServerInfoLoader (x::ImplementType with four
// string properties, read by x::LoadObject and written by SaveToFile) once the
// reflection's property templates and XML object files land.
struct UpdateServerInfo {
    std::u16string address;
    std::u16string login;
    std::u16string password;
    std::u16string dir;
};

inline constexpr char16_t kServerSettingsFile[] = u"updateserver.xml";

// The settings of this run. A missing file is written with empty values (readable by its
// owner only) and the empty values are used; a file that cannot be read is left as it is
// and also gives empty values. False when the file holds an object of another class:
// the settings are unusable. A failure to write the default file throws.
bool LoadServerSettings(const std::u16string& file, UpdateServerInfo& info);
