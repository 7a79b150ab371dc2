/*
 * Checks how the socket client fills its server list from two sources, a lobby page fetched over
 * HTTP and answers to UDP discovery, and how names are escaped on that page. The fixture points
 * the lobby address and port at a local web server; a test publishes a page and then fetches it
 * into the same client, so entries from an earlier fetch remain visible to a later one. Discovery
 * cases use a fresh client and scripted server per row.
 */
#include "engine/net/zoSocketClient.h"
#include "engine/net/zoUrlEscape.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/HttpServerProcess.h"
#include "tests/support/LogCapture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace zo;

TEST(UrlEscape, EscapesAndUnescapesUnitsAsTheServerListCarriesThem)
{
    EXPECT_EQ(UrlEscape(u"a b%c&d/e\\f~"), u"a%20b%25c%26d%2Fe%5Cf~");
    // Units above 0xFF come out with as many hex digits as they need: U+0416 gives %416, while
    // 0x7F passes unchanged.
    EXPECT_EQ(UrlEscape(u"\u00e9\u0416\x7f"), u"%E9%416\x7f");
    // The b after %20 is itself a hex digit, so getting "a b" shows that two digits are taken.
    // Lower-case %2f works, and the malformed %zz and the cut-off %4 stay as text.
    EXPECT_EQ(UrlUnescape(u"a%20b%2f%zz%4"), u"a b/%zz%4");
    EXPECT_EQ(UrlUnescape(UrlEscape(u"Pool & Snooker / 2")), u"Pool & Snooker / 2");
}

class ServerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(http_.Running()) << "python3 -m http.server did not start";
        // This changes a global setting; settings_ saved the old values when the fixture was built
        // and puts them back when it is destroyed.
        GetNetSettings().httpPort = http_.Port();
        console_.SetText(u"net:lobbyServerAddress", u"127.0.0.1");
    }
    void Publish(const std::string& body) { http_.WriteFile("http:/127.0.0.1/serverslist.php", body); }
    std::vector<SocketClient::ServerEntry> Fetch()
    {
        client_->FetchServerList();
        std::vector<SocketClient::ServerEntry> servers;
        client_->GetServers(servers);
        return servers;
    }

    nettest::SettingsScope settings_;
    test::ConsoleValuesTable console_;
    test::HttpServerProcess http_;
    x::H<SocketClient> client_ = new SocketClient;
};

TEST_F(ServerListTest, LinesBecomeServersOneAHost)
{
    // Four lines add nothing: one has no colon, one has port 0, one names an unknown host, and the
    // last lacks its line end. The unknown host must also be logged.
    Publish("First:127.0.0.1:4000\r\n"
            "no colon here\r\n"
            "Zero:127.0.0.2:0\r\n"
            "a%20b:localhost:4001\r\n"
            "Lost:no-such-host.invalid:4002\r\n"
            "Second:127.0.0.3:4003\r\n"
            "Unfinished:127.0.0.4:4004");
    test::LogCapture log;
    const std::vector<SocketClient::ServerEntry> servers = Fetch();
    ASSERT_EQ(servers.size(), 2u);
    // localhost is 127.0.0.1 too: the later line takes the entry over.
    EXPECT_EQ(servers[0].name, u"a b");
    EXPECT_EQ(servers[0].port, 4001);
    EXPECT_EQ(servers[0].address, pf::net::SocketAddress::Make({127, 0, 0, 1}, 0));
    EXPECT_EQ(servers[1].name, u"Second");
    EXPECT_EQ(servers[1].address, pf::net::SocketAddress::Make({127, 0, 0, 3}, 0));
    EXPECT_NE(log.Text().find("no-such-host.invalid"), std::string::npos);
}

TEST_F(ServerListTest, AMissingPageLeavesTheListAsItWas)
{
    Publish("Only:127.0.0.1:4000\r\n");
    ASSERT_EQ(Fetch().size(), 1u);
    std::filesystem::remove(http_.Folder() + "/http:/127.0.0.1/serverslist.php");
    const std::vector<SocketClient::ServerEntry> servers = Fetch();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].name, u"Only");
}

TEST_F(ServerListTest, AnAnswerLargerThanAMebibyteIsRefused)
{
    std::string body;
    // The repeated line is valid by itself, so an empty list can only come from the size limit and
    // not from parsing.
    while (body.size() <= SocketClient::kMaxHttpBody)
        body += "Big:127.0.0.1:4000\r\n";
    Publish(body);
    test::LogCapture log;
    EXPECT_TRUE(Fetch().empty());
    EXPECT_NE(log.Text().find("larger than 1 MiB"), std::string::npos);
}

TEST_F(ServerListTest, DiscoveryAnswersMustNameOurProgramAndEndWithATerminator)
{
    struct Case {
        const char* what;
        std::u16string text;
        bool terminated;
        bool listed;
    };
    // Program line, name and port are separated by blank lines. Every refused row differs from the
    // good one in a single property, so a failure points at one check.
    const Case cases[] = {
        {"good", u"I'm Pellmark server\r\n\r\nLan table\r\n\r\n4100", true, true},
        {"other program", u"I'm Otherware server\r\n\r\nLan table\r\n\r\n4100", true, false},
        {"empty name", u"I'm Pellmark server\r\n\r\n\r\n\r\n4100", true, false},
        {"port 0", u"I'm Pellmark server\r\n\r\nLan table\r\n\r\n0", true, false},
        {"no terminator", u"I'm Pellmark server\r\n\r\nLan table\r\n\r\n4100", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedGameServer::Script script;
        script.onQuery = [&c](const test::ByteString&) {
            test::ByteString answer = test::Utf16Bytes(c.text);
            // The text is UTF-16, so its terminator is two zero bytes.
            if (c.terminated)
                answer.insert(answer.end(), {0, 0});
            return answer;
        };
        test::ScriptedGameServer server(script);
        nettest::PointDiscoveryAt(server);
        x::H<SocketClient> client = new SocketClient;
        console_.SetText(u"net:ipAddress", u"127.0.0.1");
        ASSERT_TRUE(client->Init(u"VelkinSnk", false));
        // Refused answers leave no entry to wait for, so a second query serves as the sign that
        // the round with the first answer is over.
        ASSERT_TRUE(nettest::PumpUntil(*client, [&] { return server.Queries() >= 2; }));
        std::vector<SocketClient::ServerEntry> servers;
        client->GetServers(servers);
        ASSERT_EQ(servers.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_EQ(servers[0].name, u"Lan table");
            EXPECT_EQ(servers[0].port, 4100);
        }
    }
}

} // namespace
