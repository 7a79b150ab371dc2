#pragma once
#include <string>
#include <string_view>

namespace x {

// Secrets (login and tournament passwords, the update server's password) never reach a
// log in clear: whoever holds one registers it, and every log write shows each
// registered secret as "********".
void AddSecret(const std::u16string& secret);
void RemoveSecret(const std::u16string& secret);

// A name whose values are secret before anybody holds them: wherever a text gives it a
// value as a script line does (the name, '=' and the value), the value is starred, so
// that a command line, a bound script or a line that failed to compile shows
// `net:password = "********";`. A quoted value keeps its quotes, also when it stands
// escaped inside another script's text. The name's last part ("password") is what is
// registered: shortened names reach the variable too.
void AddSecretName(const std::u16string& name);
void RemoveSecretName(const std::u16string& name);

// The text with the values of the secret names and every registered secret starred.
std::u16string HideSecrets(std::u16string_view text);

} // namespace x
