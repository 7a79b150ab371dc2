#pragma once
#include <string>
#include <string_view>

namespace pf {

// The per-user folders of a program with the given title, as the system's paths with a
// closing '/': the local application data folder ($XDG_DATA_HOME/<title>/), the
// documents folder (the XDG documents folder, then <title>/) and the configuration
// folder ($XDG_CONFIG_HOME/<title>/). Unset or relative XDG variables fall back to the
// defaults under the home folder. Nothing is created.
std::u16string UserDataFolder(std::u16string_view title);
std::u16string DocumentsFolder(std::u16string_view title);
std::u16string UserConfigFolder(std::u16string_view title);

} // namespace pf
