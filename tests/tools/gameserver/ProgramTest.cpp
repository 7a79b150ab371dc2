// The program as a player starts it: accounts from a file, a log file and a transcript
// file, two clients who log in and chat; the passwords never in its files; an address
// other than loopback refused.
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/tools/gameserver/ScriptedClient.h"

#include "game/protocol/msg_single.h"

#include <fstream>
#include <sstream>

namespace {

using gstest::Matches;
using gstest::PumpUntil;
using gstest::ScriptedClient;

class GameServerProgram : public test::LoopbackPeer {
public:
    GameServerProgram()
    {
        std::ofstream(folder_.Native("accounts.txt")) << "# name,password,type\nAnn,s3cret-ann,4\nBob,s3cret-bob,2\n";
        Start({VK_GAMESERVER, "--port", std::to_string(Port()), "--accounts", folder_.Native("accounts.txt"), "--club",
               "Bar", "--tables", "2", "--log", folder_.Native("server.log"), "--transcript",
               folder_.Native("transcript.txt")});
    }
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
    ASSERT_TRUE(PumpUntil({&ann, &bob}, [&] { return ann.Has("325 5 players=2") && bob.Has("325 5 players=2"); }));
    x::H<snMsg::ChatTextMessage> chat(new snMsg::ChatTextMessage);
    chat->text = u"good evening";
    ann.Send(*chat);
    ASSERT_TRUE(PumpUntil({&ann, &bob}, [&] { return ann.Has("345") && bob.Has("345"); }));
    EXPECT_TRUE(bob.Has("345 4 ansitext=Ann: good evening"));

    const std::string log = program.Log();
    EXPECT_NE(log.find("login 1: Ann (player type 4)"), std::string::npos) << log;
    EXPECT_NE(log.find("login 2: Bob (player type 2)"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    // What it sent, by whom it went to, in the test face's form; the logins' answers
    // without their passwords.
    const std::string sent = program.Log("transcript.txt");
    EXPECT_NE(sent.find("\nBob: 345 4 ansitext=Ann: good evening\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\nAnn: 345 4 ansitext=Ann: good evening\n"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("s3cret"), std::string::npos) << sent;
}

TEST(GameServerProgram, AnAddressOtherThanLoopbackIsRefused)
{
    const std::string out =
        test::CommandOutput(std::string("'") + VK_GAMESERVER + "' --address 0.0.0.0 --port 0 2>&1; echo \"status=$?\"");
    EXPECT_NE(out.find("refuses to listen elsewhere than 127.0.0.1: 0.0.0.0"), std::string::npos) << out;
    EXPECT_NE(out.find("status=2"), std::string::npos) << out;
}

} // namespace
