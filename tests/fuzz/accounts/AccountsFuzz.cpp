// Random bytes as the game server's accounts file. Every account read has a name and a
// password within the bounds, a player type of 1 to 4 (1 without a password) and a name
// of its own; every line refused says which.
#include "tools/gameserver/accounts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

[[noreturn]] void AccountsFault(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > gs::kMaxAccountsFile)
        return 0;
    std::vector<std::string> errors;
    const std::vector<gs::Account> accounts =
        gs::ParseAccounts(std::string(reinterpret_cast<const char*>(data), size), errors);
    std::set<std::u16string> names;
    for (const gs::Account& a : accounts) {
        if (a.name.empty() || a.name.size() > gs::kMaxAccountText || a.password.size() > gs::kMaxAccountText)
            AccountsFault("an account out of bounds was read");
        if (a.playerType < 1 || a.playerType > 4 || (a.password.empty() && a.playerType != 1))
            AccountsFault("an account with a player type it cannot have was read");
        if (!names.insert(a.name).second)
            AccountsFault("a name was read twice");
    }
    for (const std::string& e : errors)
        if (e.rfind("accounts line ", 0) != 0)
            AccountsFault("a refused line does not say which");
    return 0;
}
