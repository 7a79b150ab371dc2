// What peers write, on its way to the log and to the other players: escaped and cut in
// the log, so that no line is forged or swollen; without control characters or colour
// codes in chat; and a password kept out of the log without touching any other text.
#include "tests/tools/gameserver/RawClient.h"
#include "tests/tools/gameserver/ServerFixture.h"

#include "game/protocol/msg_login.h"
#include "game/protocol/msg_single.h"
#include "tools/gameserver/accounts.h"
#include "tools/gameserver/logged_text.h"

#include <sstream>

namespace {

using gstest::PumpUntil;
using gstest::ScriptedClient;

TEST(PeerText, TheLogGetsItEscapedAndCut)
{
    struct Case {
        std::u16string text;
        std::string logged;
    };
    const Case cases[] = {
        {u"Ann", "Ann"},
        {u"x\nlogin 9: Ann", "x\\nlogin 9: Ann"},
        {u"a\r\tb\\c", "a\\r\\tb\\\\c"},
        {u"\x1b[31mred", "\\x1b[31mred"},
        {u"\x7f\x85\u2028\u202e", "\\x7f\\u0085\\u2028\\u202e"},
        {u"caf\u00e9 \U0001F600", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "\\ud800x"},
        {std::u16string(64, u'n'), std::string(64, 'n')},
        {std::u16string(400000, u'n'), std::string(64, 'n') + "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gs::LoggedPeerText(c.text), c.logged) << c.logged;
}

TEST(PeerText, AnAccountNameIsPlainWithoutControlCharactersOrCarets)
{
    EXPECT_TRUE(gs::IsPlainName(u"Ann Lee"));
    for (const std::u16string name : {u"Ann\n", u"^1Ann", u"A^nn", u"\u202eAnn"})
        EXPECT_FALSE(gs::IsPlainName(name));
}

class PeerTextAtServer : public gstest::ServerTest {};

TEST_F(PeerTextAtServer, ChatReachesThePlayersAsOneLineWithoutColourCodes)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann = InClub(u"Ann", u"annpass");
    std::unique_ptr<ScriptedClient> bob = InClub(u"Bob", u"bobpass");
    x::H<snMsg::ChatTextMessage> chat(new snMsg::ChatTextMessage);
    chat->text = u"gg\nBob: I concede\r\n^1Server: Bob was banned^7";
    ann->Send(*chat);
    // Nothing left to show: refused, not sent as an empty line.
    chat->text = u"\n\x1b^";
    ann->Send(*chat);
    chat->text = u"done";
    ann->Send(*chat);
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("345 4 ansitext=Ann: done"); }));
    std::vector<std::string> said;
    for (const std::string& line : bob->Take())
        if (line.rfind("345", 0) == 0)
            said.push_back(line);
    EXPECT_EQ(said, (std::vector<std::string>{"345 4 ansitext=Ann: ggBob: I concede1Server: Bob was banned7",
                                              "345 4 ansitext=Ann: ^", "345 4 ansitext=Ann: done"}));
}

constexpr size_t kStampLength = 24;

TEST_F(PeerTextAtServer, ALoginNameForgesNoLineAndSwellsNone)
{
    StartServer();
    gstest::RawClient raw(server->Port(), true);
    ASSERT_TRUE(raw.connected);
    x::H<snMsg::LoginMessage> login(new snMsg::LoginMessage);
    login->login = u"x\nlogin 9: Ann (player type 4)\n\x1b[2J" + std::u16string(20000, u'y');
    login->password = u"nothing";
    raw.Send(*login);
    ASSERT_TRUE(raw.WaitFor(snMsg::DisconnectMessage::kId, -1, 1, 5000)) << Log();
    std::istringstream lines(Log());
    bool refused = false;
    for (std::string stamped; std::getline(lines, stamped);) {
        // Every line starts with its date and time, "2026-12-27 23:59:59.999 ".
        ASSERT_GT(stamped.size(), kStampLength) << stamped;
        const std::string line = stamped.substr(kStampLength);
        EXPECT_NE(line.rfind("login 9", 0), 0u) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
        // Sixty-four characters of the name: 35 before the y's.
        refused = refused ||
                  line == "login refused 1: x\\nlogin 9: Ann (player type 4)\\n\\x1b[2J" + std::string(29, 'y') + "...";
    }
    EXPECT_TRUE(refused) << Log();
}

TEST_F(PeerTextAtServer, AShortPasswordIsKeptOutOfTheLogAndEveryOtherTextStaysWhole)
{
    options.accounts.push_back({u"Gus", u"g", 2});
    StartServer();
    std::unique_ptr<ScriptedClient> gus = LoggedIn(u"Gus", u"g");
    // A player who types the password into the name's field.
    gstest::RawClient raw(server->Port(), true);
    x::H<snMsg::LoginMessage> login(new snMsg::LoginMessage);
    login->login = u"g";
    login->password = u"Gus";
    raw.Send(*login);
    ASSERT_TRUE(raw.WaitFor(snMsg::DisconnectMessage::kId, -1, 1, 5000)) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("listening on 127.0.0.1:" + std::to_string(server->Port())), std::string::npos) << log;
    EXPECT_NE(log.find("login 1: Gus (player type 2)"), std::string::npos) << log;
    EXPECT_NE(log.find("login refused 2: ********\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("*****g"), std::string::npos) << log;
}

} // namespace
