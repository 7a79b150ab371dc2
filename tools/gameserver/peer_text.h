#pragma once
// What a peer writes, made safe for the two places it goes: the log, where it is escaped
// and cut so that it can neither forge lines nor swell one, and the other players'
// screens, where it goes without control characters or colour codes.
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

// The text without control characters (C0, DEL, C1, line and paragraph separators, the
// direction overrides) and without the '^' of any colour code ("^" and a digit), also
// one that the removal of others would make.
std::u16string ShownPeerText(const std::u16string& text);

// Whether a name holds anything ShownPeerText would take out.
bool IsPlainName(const std::u16string& name);

} // namespace gs
