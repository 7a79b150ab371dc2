#include "tools/gameserver/command_line.h"

#include "platform/os/pfUtf8.h"

#include <charconv>

namespace gs {

namespace {

bool Number(const std::string& text, int32_t low, int32_t high, int32_t& value)
{
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failure == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// The server listens on loopback only: passwords are merely scrambled on the wire.
bool IsLoopback(const std::string& address) { return address == "127.0.0.1" || address == "localhost"; }

} // namespace

std::string Usage()
{
    return "gameserver [--port N] [--address 127.0.0.1] [--accounts FILE] [--club NAME]... [--tables N]\n"
           "           [--shot-limit N] [--tournament SPEC] [--log FILE] [--trace FILE] [--transcript FILE]\n"
           "A local game server on 127.0.0.1. The accounts file holds a line a player:\n"
           "name,password,type (type 1 visitor to 4 chairman; an empty password is a visitor).\n"
           "--tournament declares one: \"name,level,format,places,YYYY-MM-DD HH:MM\" (level 1 amateur or\n"
           "2 professional, format 1 one against one or 2 two against two).\n"
           "--trace writes a line of the balls' places after every shot, --transcript a line\n"
           "\"name: message\" for every message sent.\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, ProgramOptions& options, std::string& error)
{
    std::vector<std::u16string> clubs;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (i + 1 >= args.size()) {
            error = "the option " + name + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        int32_t number = 0;
        if (name == "--port" && Number(value, 0, 65535, number)) {
            options.server.port = static_cast<uint16_t>(number);
        } else if (name == "--address") {
            if (!IsLoopback(value)) {
                error = "the server refuses to listen elsewhere than 127.0.0.1: " + value;
                return false;
            }
            options.address = value;
        } else if (name == "--accounts") {
            options.accountsFile = value;
        } else if (name == "--club" && !value.empty() && clubs.size() < 16) {
            clubs.push_back(pf::Utf8ToUtf16(value));
        } else if (name == "--tables" && Number(value, 1, 32, number)) {
            options.server.tablesPerClub = number;
        } else if (name == "--shot-limit" && Number(value, 0, 100000, number)) {
            options.server.frameShotLimit = number;
        } else if (name == "--tournament") {
            Tournament tournament;
            if (options.server.tournaments.size() >= kMaxTournaments || !ParseTournament(value, tournament, error))
                return error += error.empty() ? "too many tournaments" : "", false;
            options.server.tournaments.push_back(std::move(tournament));
        } else if (name == "--log") {
            options.logFile = value;
        } else if (name == "--trace") {
            options.traceFile = value;
        } else if (name == "--transcript") {
            options.transcriptFile = value;
        } else {
            error = "bad option or value: " + name + " " + value;
            return false;
        }
    }
    if (!clubs.empty())
        options.server.clubs = clubs;
    if (!options.accountsFile.empty()) {
        std::vector<std::string> problems;
        options.server.accounts = ReadAccountsFile(options.accountsFile, problems);
        for (const std::string& problem : problems)
            error += problem + "\n";
        if (options.server.accounts.empty()) {
            error += "no accounts in " + options.accountsFile;
            return false;
        }
    }
    return true;
}

} // namespace gs
