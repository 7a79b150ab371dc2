#pragma once
// The players a server admits, read from an accounts file: one UTF-8 line a player,
// "name,password,type" with the player type 1 (visitor) to 4 (chairman). An empty
// password makes a visitor, who logs in with an empty password. Blank lines and lines
// starting with '#' are skipped.
#include <cstdint>
#include <string>
#include <vector>

namespace gs {

struct Account {
    std::u16string name;
    std::u16string password;
    uint8_t playerType = 1;
};

// Names and passwords longer than this are refused: the client's fields are no longer.
constexpr size_t kMaxAccountText = 64;
// A file larger than this is refused whole.
constexpr size_t kMaxAccountsFile = 1u << 20;

// Whether a name is free of anything a screen would not show as it stands: a control
// character or a '^'.
bool IsPlainName(const std::u16string& name);

// The accounts of the text; a line that is not an account is skipped and its number and
// reason go to the errors (never its password).
std::vector<Account> ParseAccounts(const std::string& text, std::vector<std::string>& errors);
// The same from a file; a file that cannot be read or is too large gives no accounts and
// one error.
std::vector<Account> ReadAccountsFile(const std::string& path, std::vector<std::string>& errors);

} // namespace gs
