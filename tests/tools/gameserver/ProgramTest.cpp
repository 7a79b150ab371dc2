// The program as a player starts it: accounts from a file, a log file and a transcript
// file, two clients who log in and chat; the passwords never in its files; an address
// other than loopback refused.
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/tools/gameserver/ScriptedClient.h"

#include "game/protocol/msg_single.h"

#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using gstest::Matches;
using gstest::PumpUntil;
using gstest::ScriptedClient;

// Not a gtest fixture despite sharing the suite's name: TEST never derives from it, so a test
// builds one itself, and building it launches the server with its accounts, log and transcript in
// one folder.
class GameServerProgram : public test::LoopbackPeer {
public:
    GameServerProgram()
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Start launches the process that reads it.
        std::ofstream(folder_.Native("accounts.txt")) << "# name,password,type\nAnn,s3cret-ann,4\nBob,s3cret-bob,2\n";
        Start({VK_GAMESERVER, "--port", std::to_string(Port()), "--accounts", folder_.Native("accounts.txt"), "--club",
               "Bar", "--tables", "2", "--log", folder_.Native("server.log"), "--transcript",
               folder_.Native("transcript.txt")});
    }
    // Reads the whole file afresh on each call, so it shows what the running server has written so
    // far; a file that can't be opened gives an empty string.
    std::string Log(const char* name = "server.log") const
    {
        std::ifstream in(folder_.Native(name));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST(GameServerProgram, TwoPlayersLogInFromTheAccountsFileAndChatAndNoPasswordReachesTheLog)
{
    GameServerProgram program;
    ASSERT_TRUE(program.Running());
    // Must exist before the clients connect, since it sets the address and port they use, and is
    // declared before them so that it restores the transport settings only after they are
    // destroyed.
    gstest::Loopback loopback(program.Port());
    ScriptedClient ann, bob;
    ann.Connect();
    bob.Connect();
    ann.LogIn(u"Ann", u"s3cret-ann");
    bob.LogIn(u"Bob", u"s3cret-bob");
    x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
    proceed->text = u"Bar";
    ann.Send(*proceed);
    bob.Send(*proceed);
    // Both must see two players before Ann speaks, or the chat could go out while Bob is not yet
    // in the club. Has matches line prefixes: id 325, target state 5, then the first field.
    ASSERT_TRUE(PumpUntil({&ann, &bob}, [&] { return ann.Has("325 5 players=2") && bob.Has("325 5 players=2"); }));
    x::H<snMsg::ChatTextMessage> chat(new snMsg::ChatTextMessage);
    chat->text = u"good evening";
    ann.Send(*chat);
    // Waits for the bare id, so a wrong text fails at once in the next check, with no wait for the
    // time-out.
    ASSERT_TRUE(PumpUntil({&ann, &bob}, [&] { return ann.Has("345") && bob.Has("345"); }));
    EXPECT_TRUE(bob.Has("345 4 ansitext=Ann: good evening"));

    const std::string log = program.Log();
    EXPECT_NE(log.find("login 1: Ann (player type 4)"), std::string::npos) << log;
    EXPECT_NE(log.find("login 2: Bob (player type 2)"), std::string::npos) << log;
    // Both passwords begin with "s3cret", so one search covers them. The login lines found above
    // show that the log was really read, as an empty text would pass this too.
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    // What it sent, by whom it went to, in the test face's form; the logins' answers
    // without their passwords.
    const std::string sent = program.Log("transcript.txt");
    // The newlines at both ends pin a whole line: recipient, message and nothing after it.
    EXPECT_NE(sent.find("\nBob: 345 4 ansitext=Ann: good evening\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\nAnn: 345 4 ansitext=Ann: good evening\n"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("s3cret"), std::string::npos) << sent;
}

// The start-up line says where it listens and what it serves; every line of the server
// starts with the date and time.
TEST(GameServerProgram, ItsLogIsStampedAndItsFirstLineNamesThePortTheClubsAndTheTournament)
{
    test::TempFolder folder;
    std::ofstream(folder.Native("accounts.txt")) << "Ann,s3cret-ann,4\n";
    test::ChildProcess program;
    const uint16_t port = test::UnusedLoopbackPort();
    program.Start({VK_GAMESERVER, "--port", std::to_string(port), "--accounts", folder.Native("accounts.txt"), "--club",
                   "Bar", "--club", "Hall", "--tournament", "Spring Cup,1,1,8,2027-03-20 18:30", "--log",
                   folder.Native("server.log")});
    ASSERT_TRUE(test::ChildProcess::WaitAccepting(port, 20000));
    std::string log;
    // An accepting port doesn't prove that the line has reached the file, so the file is read
    // again every 20 ms for up to ten seconds; `log` keeps the last reading.
    ASSERT_TRUE(test::WaitUntil([&] {
        std::ifstream in(folder.Native("server.log"));
        std::stringstream text;
        text << in.rdbuf();
        log = text.str();
        return log.find("listening") != std::string::npos;
    }, std::chrono::seconds(10), std::chrono::milliseconds(20)));
    const std::string first = log.substr(0, log.find('\n'));
    // regex_match must cover the entire line, so extra text at the end fails. No --tables was
    // given, hence 4 is the default shown.
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} listening on 127\.0\.0\.1:)" +
                                                   std::to_string(port) +
                                                   " with 1 accounts, clubs: Bar, Hall \\(4 tables each\\), tournament: Spring Cup")))
        << first;
    // A bad declaration is refused before anything listens.
    const std::string out = test::CommandOutput(std::string("'") + VK_GAMESERVER +
                                                "' --port 0 --tournament 'Cup,9,1,8,2027-03-20 18:30' 2>&1; echo \"status=$?\"");
    // The second field is 9 where the accepted declaration above has 1. The shell merges stderr
    // into the output and appends the exit status, so both can be searched in one string.
    EXPECT_NE(out.find("a tournament is"), std::string::npos) << out;
    EXPECT_NE(out.find("status=2"), std::string::npos) << out;
}

TEST(GameServerProgram, AnAddressOtherThanLoopbackIsRefused)
{
    const std::string out =
        test::CommandOutput(std::string("'") + VK_GAMESERVER + "' --address 0.0.0.0 --port 0 2>&1; echo \"status=$?\"");
    EXPECT_NE(out.find("refuses to listen elsewhere than 127.0.0.1: 0.0.0.0"), std::string::npos) << out;
    EXPECT_NE(out.find("status=2"), std::string::npos) << out;
}

} // namespace
