// The controller's network session: the settings and the up-to-date gate, the search and
// its time-out, the shutdown, and the login against the local game server on loopback.
#include "GameFixture.h"

#include "engine/net/zoSystemMessages.h"
#include "game/app/net/net_session.h"
#include "game/protocol/machine_id.h"
#include "game/protocol/state_graph.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedGameClient.h"
#include "tests/tools/gameserver/ScriptedClient.h"
#include "tools/gameserver/server.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxLabel.h"

#include <fstream>
#include <sstream>
#include <thread>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;
using gametest::Lines;


// Whether the lines hold the wanted ones in this order, others between them allowed.
::testing::AssertionResult InOrder(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    // `next` is the index of the wanted line still to be found. One pass moves it on at each
    // match, so {a, c} is met by a, b, c but not by c, a. An empty list of wanted lines succeeds
    // at once, and a line wanted twice must occur twice.
    size_t next = 0;
    for (const std::string& line : got)
        if (next < want.size() && line == want[next])
            ++next;
    if (next == want.size())
        return ::testing::AssertionSuccess();
    // `next` is below want.size() here, so the named line exists. It is the first one not found
    // after those before it, and it may still stand earlier in the list that is printed.
    auto failure = ::testing::AssertionFailure() << "missing \"" << want[next] << "\" in:\n";
    for (const std::string& line : got)
        failure << "  " << line << "\n";
    return failure;
}

class NetSession : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Port 0 lets the system choose a free port, so runs side by side do not collide;
        // StartServer reads the real number back.
        options.port = 0;
        options.accounts = {{u"Ann", u"annpass", 4}};
        // A fixed time, 12:34:56, and a log that drops its lines keep the server's part the same
        // from run to run.
        options.timeOfDay = [](int16_t& h, int16_t& m, int16_t& s) { h = 12, m = 34, s = 56; };
        options.log = [](const std::string&) {};
    }
    void TearDown() override
    {
        // The game goes first, while the server and the loopback object it was set up with still
        // stand, because closing its client still sends a DisconnectMessage.
        game.reset();
        server.reset();
        loopback.reset();
        GameFixture::TearDown();
    }
    void StartServer()
    {
        server = std::make_unique<gs::Server>(options);
        ASSERT_TRUE(server->Start());
        // The loopback object can be made only after Start, since the port is not known before.
        loopback = std::make_unique<gstest::Loopback>(server->Port());
    }
    // Nothing listens at port 1 on loopback: the search never lists a server.
    void NoServer() { loopback = std::make_unique<gstest::Loopback>(1); }
    std::string Status() const
    {
        auto* status = ui::FindChildAs<ui::GfxLabel>(game->GetCurrentState()->GetMenu(), g::StateObject::kStatusLabelId);
        // A menu without a status label gives an empty text, so a comparison fails instead of the
        // test crashing.
        return status ? test::Narrow(status->text.str) : "";
    }
    static std::string Text(const char16_t* key) { return test::Narrow(g::Lookup(key)); }
    // Frames until the condition holds, a little real time each for the transport's threads.
    bool FramesUntil(const std::function<bool()>& done)
    {
        // Frame runs inside the condition, so each try moves the game on by one frame before
        // `done` is asked. If it does not hold within ten seconds the result is false, which the
        // caller has to check.
        return test::WaitUntil(
            [&] {
                Frame();
                return done();
            },
            std::chrono::seconds(10), std::chrono::milliseconds(2));
    }

    // The server is built from these in StartServer, so a test that wants other options must
    // change them before that call.
    gs::ServerOptions options;
    std::unique_ptr<gs::Server> server;
    std::unique_ptr<gstest::Loopback> loopback;
};

// Offline settings take the login straight to the lobby's screen.
TEST_F(NetSession, TheGateAndTheSettingsDecideWhetherAClientIsMade)
{
    const std::string notUpToDate = Text(u"UI.Messages.AppIsNotUpToDate");
    // Offline settings lead to the lobby even when the program is not up to date, though the box
    // is shown as well. Settings that are missing, broken or of another class count as online, so
    // these rows make a client if the gate lets them. `state` stands last with a default, so rows
    // that stay at the login leave it out.
    struct Case {
        const char* why;
        bool upToDate;
        const char* params;   // the file's text, null for none
        bool client;
        std::string box;      // empty: none
        const char* logged;   // a line the log must hold after "initializing net...", null for none
        int32_t state = g::kStateLogin;   // where the screen is afterwards
    } cases[] = {
        {"not up to date, online wanted: the box, and the login stays", false, nullptr, false, notUpToDate,
         "program version is not up-to-date"},
        {"not up to date, offline settings: the box over the lobby", false, "<NetParams netEnabled='0'/>",
         false, notUpToDate, nullptr, g::kStateLobby},
        {"up to date, offline settings: the lobby at once", true, "<NetParams netEnabled='0'/>", false, "", nullptr,
         g::kStateLobby},
        {"another class: the defaults, so a client", true, "<ConfigData lastLogin='x'/>", true, "",
         "params.xml holds no NetParams, defaults used"},
        {"broken settings: the defaults, so a client", true, "<NetParams netEnabled='0'", true, "", nullptr},
        {"up to date, no settings: a client", true, nullptr, true, "", "creating DirectPlay client..."},
    };
    NoServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The folder is the same for all rows, so a row without settings has to remove the file
        // that the row before it wrote.
        if (c.params)
            folder.Write("params.xml", c.params);
        else
            std::filesystem::remove(folder.Native("params.xml"));
        Build();
        game->SetUpToDate(c.upToDate);
        // Made after Build, so that it holds only what the network start writes to the run log.
        test::LogCapture runLog;
        game->InitNetwork();
        EXPECT_EQ(game->HasClient(), c.client);
        EXPECT_EQ(game->GetStateId(), c.state);
        EXPECT_EQ(BoxMessage(), c.box);
        const std::vector<std::string> lines = Lines(LogText());
        if (c.logged)
            EXPECT_TRUE(InOrder(lines, {"initializing net...", c.logged}));
        // InOrder serves as a plain question here, since its result converts to bool; a missing
        // line is no failure by itself.
        const bool warned = InOrder(lines, {"program version is not up-to-date"});
        // True for the first row alone. The second is not up to date either and shows the same
        // box, but its offline settings keep this line out of the log.
        EXPECT_EQ(warned, !c.upToDate && !c.params);
        EXPECT_EQ(c.client, bool(InOrder(lines, {"creating DirectPlay client..."})));
        if (c.client)
            EXPECT_TRUE(game->GetCurrentState()->IsWaiting());
        // Only the cut-off text "<NetParams netEnabled='0'" does not end in '>', so this picks the
        // broken row. A null `params` is ruled out before the text is made from it.
        const bool broken = c.params && std::string(c.params).back() != '>';
        EXPECT_EQ(Status() == Text(u"UI.Messages.NetParamsLoadFailed"), broken);
        // Not the status line alone: the run log names the file and why.
        EXPECT_EQ(runLog.Text().find("^1params.xml: ") != std::string::npos, broken) << runLog.Text();
        game.reset();
    }
}

// The search is timed by the frames' durations; a time equal to the limit goes on.
TEST_F(NetSession, TheSearchEndsOnlyPastItsTimeOut)
{
    NoServer();
    Build();
    game->SetUpToDate(true);
    game->InitNetwork();
    ASSERT_TRUE(game->HasClient());
    // 2.5 and 2.5 add up to 5.0 without rounding, so the limit is met exactly; the 0.001 that
    // follows is the first time past it.
    zo::FrameTime = 2.5f;
    game->UpdateNet();
    EXPECT_EQ(Status(), Text(u"UI.Messages.Connecting") + "...");
    game->UpdateNet();
    EXPECT_FLOAT_EQ(game->GetConnectTime(), 5.0f);
    EXPECT_TRUE(game->HasClient()) << "exactly the limit is not past it";
    zo::FrameTime = 0.001f;
    game->UpdateNet();
    EXPECT_FALSE(game->HasClient());
    EXPECT_EQ(Status(), Text(u"UI.Messages.ConnectTimeout"));
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);
    EXPECT_FALSE(game->GetCurrentState()->IsWaiting());
    // The time-out is told on the status line alone, without a box.
    EXPECT_EQ(BoxText(), "");
    EXPECT_TRUE(InOrder(Lines(LogText()), {"connect timeout elapsed", "deinitializing net...",
                                           "* out: 'DisconnectMessage' message sent", "deleting DirectPlay client..."}));
    EXPECT_TRUE(g::ServerList().empty());
}

TEST_F(NetSession, TwoShutdownRequestsKeepTheFirstText)
{
    NoServer();
    Build();
    game->SetUpToDate(true);
    // With no client there is nothing to shut down: the request is dropped and its text must not
    // turn up later.
    game->RequestNetShutdown(u"before any client");
    EXPECT_FALSE(game->IsShutdownPending());
    game->InitNetwork();
    game->RequestNetShutdown(u"first");
    game->RequestNetShutdown(u"second");
    // A request is only noted; the shutdown itself happens in the next frame.
    EXPECT_TRUE(game->IsShutdownPending());
    Frame();
    EXPECT_FALSE(game->HasClient());
    EXPECT_EQ(BoxText(), "first");
    EXPECT_EQ(Status(), Text(u"UI.Messages.Ready"));
}

TEST_F(NetSession, LogsInAtTheLocalServerAndItsStateChangeBringsTheLobby)
{
    StartServer();
    Build();
    game->SetUpToDate(true);
    // The name and password have to be in place before the network starts, because the login goes
    // out by itself once the connection stands.
    game->SetCredentials(u"Ann", u"annpass");
    testing::internal::CaptureStdout();
    game->InitNetwork();
    const bool changed = FramesUntil([&] {
        // The server gives 0 for a name it has no player for, so the transcript is read only once
        // Ann is in.
        const uint32_t ann = server->PlayerOf(u"Ann");
        if (!ann)
            return false;
        // A transcript line begins with the message's number, and the blank after it keeps 302
        // apart from a longer number such as 3020.
        for (const std::string& line : server->Transcript(ann))
            if (line.rfind("302 ", 0) == 0)
                return true;
        return false;
    });
    // Sent is not yet read: a few frames more bring it in.
    for (int i = 0; i < 20 && changed; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The capture ends before the assertion, so that a failed test does not leave the output
    // captured for the tests after it.
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(changed);
    EXPECT_NE(out.find("Recieved message 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Recieved message 302\n"), std::string::npos) << out;
    const std::vector<std::string> lines = Lines(LogText());
    EXPECT_TRUE(InOrder(lines, {"initializing net...", "creating DirectPlay client...", "connected to remote host",
                                "* out: 'ResetClientMessage' message sent", "* out: 'LoginMessage' message sent",
                                "    login:     Ann"}));
    // The log names the login but must not hold the password.
    EXPECT_EQ(LogText().find("annpass"), std::string::npos);
    EXPECT_EQ(game->GetPassword(), u"") << "our copy goes once the login is out";
    EXPECT_TRUE(game->HasPassword()) << "what it came with is still known";
    // The server's state change brings the lobby's screen, and its clubs follow.
    EXPECT_EQ(game->GetStateId(), g::kStateLobby);
    EXPECT_FALSE(game->GetCurrentState()->IsWaiting());
    EXPECT_EQ(Status(), Text(u"UI.Messages.Updated"));
}

TEST_F(NetSession, ALostConnectionInAGameEndsAtTheLoginWithOneBox)
{
    StartServer();
    Build();
    game->SetUpToDate(true);
    game->SetCredentials(u"Ann", u"annpass");
    testing::internal::CaptureStdout();
    game->InitNetwork();
    ASSERT_TRUE(FramesUntil([&] { return server->PlayerOf(u"Ann") != 0; }));
    // The state is set by hand, so that the loss of the connection finds the player at the table
    // and not in the lobby.
    game->SetState(g::kStateGame);
    // Destroying the server is what breaks the connection; the frames that follow have to notice
    // it.
    server.reset();
    const bool back = FramesUntil([&] { return !game->HasClient(); });
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(back);
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);
    EXPECT_EQ(BoxText(), Text(u"UI.Messages.ConnectionLost"));
    const std::vector<std::string> lines = Lines(LogText());
    EXPECT_TRUE(InOrder(lines, {"connection error: " + Text(u"UI.Messages.ConnectionLost"), "program state changed to 1",
                                "deinitializing net...", "* out: 'DisconnectMessage' message sent",
                                "deleting DirectPlay client..."}));
    // InOrder lets a line occur more often than wanted, so the single report is counted here.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "connection error: " + Text(u"UI.Messages.ConnectionLost")), 1);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(BoxContext(), g::kAskNothing) << "the one box is still up, no second came";
}

// The session over a scripted front: the connection events and the transport's failures
// arrive as the test queues them.
class ScriptedSession : public NetSession {
protected:
    // Needed before `front` is used. Removing the settings file makes the defaults apply, which
    // are online. It builds a new game, so a loop that calls it resets the old one at the end of
    // each round.
    void Start()
    {
        std::filesystem::remove(folder.Native("params.xml"));
        Build();
        game->SetUpToDate(true);
        game->SetCredentials(u"Ann", u"annpass");
        Online(false);
    }
};

TEST_F(ScriptedSession, AListedServerThatNeverAnswersIsNoTimeOut)
{
    Start();
    // One server is listed but never connected. Ten frames of 3.0 make 30, far past the limit of
    // 5, yet the search time stops at 3.0 with the frame that found the server.
    front->servers = 1;
    zo::FrameTime = 3.0f;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 10; ++i)
        game->UpdateNet();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(game->HasClient());
    EXPECT_EQ(front->connectedTo, std::vector<uint32_t>{0}) << "the first server, once";
    EXPECT_FLOAT_EQ(game->GetConnectTime(), 3.0f) << "only the frame that found it counts";
    EXPECT_TRUE(InOrder(Lines(LogText()), {"connected to remote host"}));
}

TEST_F(ScriptedSession, ConnectionEventsByCase)
{
    // The events are made with the table, and each passes into a handle when its row queues it. A
    // row without a box text is the one where the connection succeeds.
    struct Case {
        const char* why;
                zo::NetMsg::Message* event;
        const char16_t* box;    // null: the login goes out instead
    } cases[] = {
        {"connected: the login", new zo::NetMsg::ClientConnectComplete, nullptr},
        {"refused", new zo::NetMsg::ClientConnectError,
         u"UI.Messages.ConnectionError"},
        {"full", new zo::NetMsg::ServerIsFull, u"UI.Messages.ConnectionError"},
        {"lost", new zo::NetMsg::ConnectionLost, u"UI.Messages.ConnectionLost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Start();
        front->connected = true;
        front->queue.push_back(x::H<zo::NetMsg::Message>(c.event));
        testing::internal::CaptureStdout();
        Frame();
        Frame();
        testing::internal::GetCapturedStdout();
        if (c.box) {
            EXPECT_FALSE(game->HasClient());
            EXPECT_EQ(BoxText(), Text(c.box));
            EXPECT_TRUE(InOrder(Lines(LogText()), {"connection error: " + Text(c.box), "deinitializing net..."}));
        } else {
            ASSERT_TRUE(game->HasClient());
            ASSERT_EQ(front->sent.size(), 2u);
            // 301 is the reset and 305 the login, as the log lines in StateRequestsByPair name
            // them; the reset has to go out first.
            EXPECT_EQ(front->sent[0].id, 301u);
            EXPECT_EQ(front->sent[1].id, 305u);
            // The whole text of the fields is compared, so an extra or missing field fails. The
            // machine number is computed here too instead of being written out.
            EXPECT_EQ(front->sent[1].fields, " first=0 second=1020 login=Ann machine id=" +
                                                 std::to_string(snMsg::ComputeMachineId()));
            EXPECT_EQ(Status(), Text(u"UI.Messages.Connected") + ".");
            EXPECT_TRUE(game->GetCurrentState()->IsWaiting());
        }
        game.reset();
    }
}

TEST_F(ScriptedSession, ALoginAnswerThatNeverComesEndsInTheConnectionTimeOut)
{
    struct Case {
        const char* why;
        bool answered;   // the server's state change into the lobby arrives
    } cases[] = {{"no answer: the session ends past the time-out", false}, {"answered: the session stays", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Start();
        front->connected = true;
        // The finished connection sends the login, and only then does the wait for an answer
        // begin.
        front->queue.push_back(x::H<zo::NetMsg::Message>(new zo::NetMsg::ClientConnectComplete));
        testing::internal::CaptureStdout();
        Frame();
        ASSERT_TRUE(game->GetCurrentState()->IsWaiting()) << "the login is out";
        // The state change is entered directly, not queued as a message. It has to come after the
        // login is out and before the time below runs.
        if (c.answered)
            snMsg::EnterLinkedState(1);
        // The answer has the same limit as the search: twice 2.5 is exactly at it, and the further
        // 0.001 is past it.
        zo::FrameTime = 2.5f;
        game->UpdateNet();
        game->UpdateNet();
        EXPECT_TRUE(game->HasClient()) << "exactly the limit is not past it";
        zo::FrameTime = 0.001f;
        game->UpdateNet();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(game->HasClient(), c.answered);
        if (!c.answered) {
            EXPECT_EQ(game->GetStateId(), g::kStateLogin);
            EXPECT_FALSE(game->GetCurrentState()->IsWaiting());
            EXPECT_EQ(Status(), Text(u"UI.Messages.ConnectTimeout"));
            EXPECT_TRUE(InOrder(Lines(LogText()), {"* out: 'LoginMessage' message sent", "login answer timeout elapsed",
                                                   "deinitializing net...", "deleting DirectPlay client..."}));
        }
        game.reset();
    }
}

TEST_F(ScriptedSession, AnExceptionInTheUpdateEndsTheSession)
{
    Start();
    front->connected = true;
    // The exception starts inside the client's update. It must not leave Frame, but end the
    // session like a connection error, with the box and the return to the login.
    front->onUpdate = [] { throw x::Exception(u"reaction failed"); };
    Frame();
    EXPECT_FALSE(game->HasClient());
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);
    EXPECT_EQ(BoxText(), Text(u"UI.Messages.ConnectionError"));
    EXPECT_TRUE(InOrder(Lines(LogText()), {"unhandled exception while updating net client", "deinitializing net..."}));
    // The protocol's state must go with the session, or the next one would start from a state that
    // belongs to the old.
    EXPECT_EQ(snMsg::currentState, nullptr);
}

// Online a request goes to the server and the screen waits, or, where the request went
// out as another message, only waits; other pairs switch at once. (The club has no screen
// in this build, so the pairs from it are not reached here.)
TEST_F(ScriptedSession, StateRequestsByPair)
{
    struct Case {
        int32_t from, to;
        std::vector<std::string> log;   // what the request logs
        std::vector<uint32_t> ids;
        bool waits;                     // else switched at once
    } cases[] = {
        {g::kStateLogin, g::kStateLobby,
         {"* out: 'ResetClientMessage' message sent", "* out: 'LoginMessage' message sent", "    login:     Ann"},
         {301, 305}, true},
        {g::kStateLobby, g::kStateLogin, {"* out: 'Return2LoginMessage' message sent"}, {312}, true},
        {g::kStateGame, g::kStateClub, {}, {}, true},
        {g::kStateGame, g::kStateLogin, {"program state changed to 1"}, {}, false},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // SetState moves the screen without asking the server. Ending the wait and emptying `sent`
        // remove what the row before left, so the checks see only what RequestState does.
        game->SetState(c.from);
        game->EndWait();
        front->sent.clear();
        // The log is one growing text, so its length before the request marks where the new lines
        // begin.
        const size_t mark = LogText().size();
        g::StateRequest request;
        // Every pair gets the same request with the name and password, although only the login
        // logs the name.
        request.text = u"Ann";
        request.text2 = u"annpass";
        game->RequestState(c.to, &request);
        EXPECT_EQ(Lines(LogText().substr(mark)), c.log);
        std::vector<uint32_t> ids;
        for (const auto& sent : front->sent)
            ids.push_back(sent.id);
        EXPECT_EQ(ids, c.ids);
        // A pair that waits stays where it was until the server answers; the others have already
        // arrived.
        EXPECT_EQ(game->GetStateId(), c.waits ? c.from : c.to);
        EXPECT_EQ(game->GetCurrentState()->IsWaiting(), c.waits);
    }
}

// Neither password may rest anywhere the game writes: the game log, the settings, the
// dumps, in either of the forms a file could hold it.
TEST_F(ScriptedSession, NoPasswordIsWrittenToAnyFile)
{
    Start();
    front->connected = true;
    front->queue.push_back(x::H<zo::NetMsg::Message>(new zo::NetMsg::ClientConnectComplete));
    testing::internal::CaptureStdout();
    Frame();
    // Brings in a second secret, the tournament's password, which takes another way through the
    // program than the login's.
    game->SendTrnLogin(u"team1", u"trnsecret", 1, 0);
    x::file::Log dump(folder.Path(u"dump.log"));
    game->Dump(dump);
    // The password is put into this line on purpose, so the search below also covers text that the
    // log itself has to strike out.
    dump.WriteLine(u"a line that holds annpass by mistake");
    dump.Close();
    // The game is let go and the global data saved before the search, so that what they write at
    // the end is searched as well.
    game.reset();
    g::g_GlobalData->Save();
    testing::internal::GetCapturedStdout();
    std::vector<std::string> forms;
    for (const std::u16string secret : {u"annpass", u"trnsecret"}) {
        forms.push_back(test::Narrow(secret));
        std::string wide;
        // The second form is the little-endian UTF-16 one, low byte first: "an" becomes 61 00 6E
        // 00. A search for plain bytes would miss it.
        for (char16_t unit : secret)
            wide += {char(unit & 0xFF), char(unit >> 8)};
        forms.push_back(wide);
    }
    std::vector<std::filesystem::path> roots = {folder.Native(), test::Narrow(program->GetAppDataFolder()),
                                                test::Narrow(program->GetDocumentsFolder())};
    int32_t files = 0;
    for (const std::filesystem::path& root : roots) {
        // A folder may not have been made in this run, and the iterator throws on a path that does
        // not exist.
        if (!std::filesystem::exists(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            // is_regular_file follows links, so a link to a file would pass it; the second test
            // keeps links out.
            if (!entry.is_regular_file() || entry.is_symlink())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ++files;
            for (const std::string& form : forms)
                EXPECT_EQ(bytes.find(form), std::string::npos) << entry.path();
        }
    }
    // Without this count the test would also pass if no file had been searched at all.
    EXPECT_GE(files, 2) << "at least the game log and the dump";
}

TEST_F(NetSession, AConnectionEventWithNoControllerEndsTheRunWithOne)
{
    struct Case {
        zo::NetMsg::Message* event;
        bool quits;
    } cases[] = {
        {new zo::NetMsg::ClientConnectComplete, false},
        {new zo::NetMsg::ConnectionLost, true},
        {new zo::NetMsg::ClientConnectError, true},
        {new zo::NetMsg::ServerIsFull, true},
    };
    // Build is not called in this test, so OnNetMessage finds no controller to pass the event to.
    ASSERT_EQ(g::GetGame(), nullptr);
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        // The handle keeps the event alive through the whole round, as its type is read again
        // after the call.
        x::H<zo::NetMsg::Message> event(c.event);
        SCOPED_TRACE(event->GetType());
        // Flag and exit code are both set back for each event, so a value left by the row before
        // cannot pass for this row's result.
        program->quitting = false;
        g::NetExitCode() = 0;
        EXPECT_EQ(g::OnNetMessage(event.GetPtr()), int32_t(event->GetType()));
        EXPECT_EQ(program->quitting, c.quits);
        EXPECT_EQ(g::NetExitCode(), c.quits ? 1 : 0);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // The numbers follow the table's rows: 2 for the finished connection, 6 for the lost one, 3
    // for the error and 4 for the full server. The text is compared letter by letter, so its
    // spelling matters.
    EXPECT_EQ(out, "Recieved message 2\nRecieved message 6\nRecieved message 3\nRecieved message 4\n");
    // Both values outlive the loop, and the last row has set them, so they are cleared before the
    // test ends.
    program->quitting = false;
    g::NetExitCode() = 0;
}

} // namespace

#endif
