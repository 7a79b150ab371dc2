/*
 * Turns a text list of accounts, one "name,password,type" to a line, into Account records. A bad
 * line is reported and skipped, so one mistake does not lose the rest. Messages are added to the
 * caller's list, which is not cleared first, and an empty result alone does not tell a failure
 * from an empty file.
 */
#include "tools/gameserver/accounts.h"

#include "game/protocol/peer_text.h"
#include "platform/os/pfUtf8.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>

namespace gs {

namespace {

// The carriage return is among the trimmed characters because the file is read in binary, where
// lines ending in CR LF keep it.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

bool IsPlainName(const std::u16string& name)
{
    return snMsg::ShownPeerText(name, snMsg::PeerControls::Dropped) == name && name.find(u'^') == name.npos;
}

std::vector<Account> ParseAccounts(const std::string& text, std::vector<std::string>& errors)
{
    std::vector<Account> accounts;
    std::unordered_set<std::u16string> names;   // a large file must not cost its square
    std::istringstream lines(text);
    std::string line;
    // The count steps in the loop's header, so skipped lines count too and messages give the
    // line's real number in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = "accounts line " + std::to_string(number) + ": ";
        const size_t first = line.find(',');
        const size_t second = first == std::string::npos ? first : line.find(',', first + 1);
        if (second == std::string::npos) {
            errors.push_back(where + "not name,password,type");
            continue;
        }
        Account account;
        account.name = pf::Utf8ToUtf16(Trimmed(line.substr(0, first)));
        // Not trimmed, unlike the name and type: "bob, pw ,2" gives a password with both its
        // spaces. It cannot hold a comma, since the second one ends it.
        account.password = pf::Utf8ToUtf16(line.substr(first + 1, second - first - 1));
        const std::string type = Trimmed(line.substr(second + 1));
        if (account.name.empty() || account.name.size() > kMaxAccountText || account.password.size() > kMaxAccountText) {
            errors.push_back(where + "name or password empty or too long");
            continue;
        }
        // Names reach every player's screen and the log.
        if (!IsPlainName(account.name)) {
            errors.push_back(where + "a name with control characters or a '^'");
            continue;
        }
        if (type.size() != 1 || type[0] < '1' || type[0] > '4') {
            errors.push_back(where + "player type not 1 to 4");
            continue;
        }
        // Without a password the type is 1 whatever the line says: "guest,,4" gives 1.
        account.playerType = account.password.empty() ? 1 : static_cast<uint8_t>(type[0] - '0');
        // Comes after the other checks, so a refused line does not take up its name; of two good
        // lines the first wins.
        if (!names.insert(account.name).second) {
            errors.push_back(where + "name already listed");
            continue;
        }
        accounts.push_back(std::move(account));
    }
    return accounts;
}

std::vector<Account> ReadAccountsFile(const std::string& path, std::vector<std::string>& errors)
{
    std::error_code failure;
    if (std::filesystem::is_directory(path, failure)) {
        errors.push_back("the accounts file " + path + " is a folder, not a file");
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back("cannot read the accounts file " + path + ": " + std::strerror(errno));
        return {};
    }
    std::string text;
    char block[4096];
    // The last, short block makes read fail yet still holds data, hence the count: 5000 bytes come
    // as 4096 and then 904.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxAccountsFile) {
            errors.push_back("the accounts file " + path + " is too large");
            return {};
        }
    }
    return ParseAccounts(text, errors);
}

} // namespace gs
