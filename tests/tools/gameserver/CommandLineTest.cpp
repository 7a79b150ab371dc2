// The program's command line: each refusal says what is wrong and what is allowed.
#include "tools/gameserver/command_line.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs the parser over argument lists it must refuse and compares the whole error text, so a
// changed word, range or option list fails here. The account files those cases name are made first
// in a temporary folder. One accepted command line at the end checks values at the edges of their
// ranges and a repeated option.
TEST(GameServerCommandLine, EachRefusalSaysWhatIsWrongAndWhatIsAllowed)
{
    test::TempFolder folder;
    std::filesystem::create_directory(folder.Native("accounts"));
    // Each stream is a temporary, closed at the end of its statement, so the text is on disk
    // before the parser reads it. A comment line is no bad line: this file yields only the closing
    // "no accounts" error.
    std::ofstream(folder.Native("empty.txt")) << "# nobody\n";
    // Three bad lines, one error each: no commas, an escape character in the name, a '^' in the
    // name. None leaves an account, so "no accounts" follows as a fourth line.
    std::ofstream(folder.Native("odd.txt")) << "not an account\nA\x1b[2Jnn,x,2\n^1Red,x,2\n";
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--colour", "red"}, "unknown option --colour; the options are --port, --address, --accounts, --club, "
                              "--tables, --shot-limit, --tournament, --log, --trace, --transcript and --help"},
        {{"--port"}, "the option --port needs a value"},
        {{"--port", "70000"}, "bad value for --port: 70000; a whole number from 0 to 65535"},
        {{"--tables", "0"}, "bad value for --tables: 0; a whole number from 1 to 32"},
        {{"--shot-limit", "x"}, "bad value for --shot-limit: x; a whole number from 0 to 100000"},
        {{"--club", ""}, "the option --club needs a name"},
        {{"--accounts", folder.Native("accounts")},
         "the accounts file " + folder.Native("accounts") + " is a folder, not a file\nno accounts in " +
             folder.Native("accounts") + ": it needs a line name,password,type for each player"},
        {{"--accounts", folder.Native("missing.txt")},
         "cannot read the accounts file " + folder.Native("missing.txt") + ": No such file or directory\nno accounts in " +
             folder.Native("missing.txt") + ": it needs a line name,password,type for each player"},
        {{"--accounts", folder.Native("empty.txt")},
         "no accounts in " + folder.Native("empty.txt") + ": it needs a line name,password,type for each player"},
        {{"--accounts", folder.Native("odd.txt")},
         "accounts line 1: not name,password,type\naccounts line 2: a name with control characters or a '^'\n"
         "accounts line 3: a name with control characters or a '^'\nno accounts in " +
             folder.Native("odd.txt") + ": it needs a line name,password,type for each player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Fresh for each case, so no text or setting from the case before can colour the result.
        gs::ProgramOptions options;
        std::string error;
        EXPECT_FALSE(gs::ParseCommandLine(c.args, options, error));
        EXPECT_EQ(error, c.error);
    }
    gs::ProgramOptions options;
    std::string error;
    // Port 0 and 32 tables are the ends of their ranges and must pass. No accounts file is named,
    // and that is accepted.
    ASSERT_TRUE(gs::ParseCommandLine({"--port", "0", "--tables", "32", "--club", "Bar", "--club", "Hall"}, options, error))
        << error;
    EXPECT_EQ(options.server.port, 0);
    EXPECT_EQ(options.server.tablesPerClub, 32);
    // A second --club adds to the first, in the order given.
    EXPECT_EQ(options.server.clubs, (std::vector<std::u16string>{u"Bar", u"Hall"}));
}

} // namespace
