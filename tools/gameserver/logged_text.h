#pragma once
// What a peer writes as the log holds it: escaped and cut, so that it can neither forge
// lines nor swell one.
#include "tools/gameserver/accounts.h"

#include <cstddef>
#include <string>
#include <vector>

namespace gs {

// Peer text longer than this is cut in a log line.
constexpr size_t kMaxLoggedPeerText = 64;

// The text as one log line holds it: UTF-8, control characters and backslashes escaped
// as "\n", "\x1b", "\u2028", "\\", cut at kMaxLoggedPeerText characters with "...".
std::string LoggedPeerText(const std::u16string& text);

// A login name as the log shows it: as LoggedPeerText, or "********" when it holds an
// account's password (a player who typed the password into the name's field).
std::string LoggedLogin(const std::u16string& name, const std::vector<Account>& accounts);

} // namespace gs
