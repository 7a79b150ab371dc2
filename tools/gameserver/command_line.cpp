/*
 * Turns the program's arguments into ProgramOptions, refusing the first one that does not fit.
 * Arguments are read in pairs, an option and its value; two tables tell which options exist and
 * which want a number within a range. Values are stored as they are met, while the clubs and the
 * accounts file are dealt with once the loop is through. A refusal returns at once and leaves the
 * options read so far in place, so the result is of use only after true.
 */
#include "tools/gameserver/command_line.h"

#include "platform/os/pfUtf8.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace gs {

namespace {

// The parse must reach the end of the text: "80x" stops at the x and is refused, as are an empty
// text and a leading blank or plus sign. The value may be written even when the answer is false:
// 70000 for a port is parsed first and then found out of range.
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
    // Each option with what it allows, for the message that refuses a value.
    struct Ranged {
        const char* name;
        int32_t low, high;
    };
    // The port's range is that of uint16_t, so the cast below loses nothing.
    static const Ranged kNumbers[] = {{"--port", 0, 65535}, {"--tables", 1, 32}, {"--shot-limit", 0, 100000}};
    static const char* const kTexts[] = {"--address", "--accounts", "--club",     "--tournament",
                                         "--log",     "--trace",    "--transcript"};
    constexpr size_t kMaxClubs = 16;
    std::vector<std::u16string> clubs;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        const Ranged* ranged = nullptr;
        for (const Ranged& r : kNumbers)
            ranged = name == r.name ? &r : ranged;
        const bool text = std::find(std::begin(kTexts), std::end(kTexts), name) != std::end(kTexts);
        if (!ranged && !text) {
            error = "unknown option " + name + "; the options are --port, --address, --accounts, --club, --tables, "
                    "--shot-limit, --tournament, --log, --trace, --transcript and --help";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "the option " + name + " needs a value";
            return false;
        }
        // Whatever follows is the value, even another option's name: "--log --trace" logs to a
        // file named "--trace".
        const std::string& value = args[++i];
        int32_t number = 0;
        if (ranged && !Number(value, ranged->low, ranged->high, number)) {
            error = "bad value for " + name + ": " + value + "; a whole number from " + std::to_string(ranged->low) +
                    " to " + std::to_string(ranged->high);
            return false;
        }
        if (name == "--port") {
            options.server.port = static_cast<uint16_t>(number);
        } else if (name == "--address") {
            if (!IsLoopback(value)) {
                error = "the server refuses to listen elsewhere than 127.0.0.1: " + value;
                return false;
            }
            options.address = value;
        } else if (name == "--accounts") {
            options.accountsFile = value;
        } else if (name == "--club") {
            // Sixteen clubs are taken and the seventeenth is refused.
            if (value.empty() || clubs.size() >= kMaxClubs) {
                error = value.empty() ? "the option --club needs a name"
                                      : "too many clubs: at most " + std::to_string(kMaxClubs);
                return false;
            }
            clubs.push_back(pf::Utf8ToUtf16(value));
        } else if (name == "--tables") {
            options.server.tablesPerClub = number;
        } else if (name == "--shot-limit") {
            options.server.frameShotLimit = number;
        } else if (name == "--tournament") {
            Tournament tournament;
            // At the limit the parser is not called, so the error is still empty and gets the text
            // about too many; a reason the parser wrote stays as it is. The comma makes the answer
            // false after the error is written.
            if (options.server.tournaments.size() >= kMaxTournaments || !ParseTournament(value, tournament, error))
                return error += error.empty() ? "too many tournaments" : "", false;
            options.server.tournaments.push_back(std::move(tournament));
        } else if (name == "--log") {
            options.logFile = value;
        } else if (name == "--trace") {
            options.traceFile = value;
        } else {
            // Only --transcript is left here; a name added to the tables without a branch of its
            // own would be stored as the transcript file.
            options.transcriptFile = value;
        }
    }
    // The clubs given replace the server's list as a whole; without --club that list stays.
    if (!clubs.empty())
        options.server.clubs = clubs;
    // Skipped lines put text in the error although the answer may still be true, so failure is
    // told by the answer and not by the error's being filled.
    if (!options.accountsFile.empty()) {
        std::vector<std::string> problems;
        options.server.accounts = ReadAccountsFile(options.accountsFile, problems);
        for (const std::string& problem : problems)
            error += problem + "\n";
        if (options.server.accounts.empty()) {
            error += "no accounts in " + options.accountsFile + ": it needs a line name,password,type for each player";
            return false;
        }
    }
    return true;
}

} // namespace gs
