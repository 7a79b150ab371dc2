#pragma once
#include <string>
#include <string_view>

namespace x {

// Secrets (login and tournament passwords, the update server's password) never reach a
// log in clear: whoever holds one registers it, and every log write shows each
// registered secret as "********".
void AddSecret(const std::u16string& secret);
void RemoveSecret(const std::u16string& secret);
std::u16string HideSecrets(std::u16string_view text);

} // namespace x
