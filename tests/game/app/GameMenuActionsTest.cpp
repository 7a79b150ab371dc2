// The referee's way into the application: filled by the controller, every entry inert
// once the controller is gone.
#include "GameFixture.h"

#include "game/app/net/senders.h"
#include "game/table/game_callbacks.h"
#include "tests/support/ScriptedGameClient.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

using GameCallbacks = GameFixture;

// Every entry called once with plain arguments, as the referee would.
void CallEvery(const g::GameCallbackTable& c)
{
    g::SnookerShotData shot;
    c.systemChat(0, u"UI.Messages.Ready", {});
    c.help();
    c.buddyList();
    c.playersOnline();
    c.concede();
    c.reportAbuse();
    c.pageModerator();
    c.invite();
    c.kick();
    c.standUp();
    c.startGame();
    c.joinGame(1);
    c.rerackRequest(0);
    c.movedBall(0, 1, 2, 3);
    c.tableTap(u"tap");
    c.cueData(0, 1, 2);
    c.shotData(shot);
    c.leaveGame();
    c.finishedPlayshot();
}

TEST_F(GameCallbacks, NullBeforeTheControllerFilledByItAndInertAfterIt)
{
    // The table is global and keeps its entries after a controller is gone, so an earlier test in
    // this process could have filled it; without this the null check would depend on the test
    // order.
    g::GameCallbacks = {};
    // Throttles left over from earlier tests could hold back the sends listed below.
    g::ResetSendThrottles();
    EXPECT_EQ(g::GameCallbacks.startGame, nullptr);
    Build();
    // A reference, so the checks after the controller's end look at the live table and not at a
    // copy.
    const g::GameCallbackTable& c = g::GameCallbacks;
    // The casts give function pointers of different types one element type for the list. A new
    // entry of the table belongs both here and in CallEvery.
    for (const void* entry : {(void*)c.systemChat, (void*)c.help, (void*)c.buddyList, (void*)c.playersOnline,
                              (void*)c.concede, (void*)c.reportAbuse, (void*)c.pageModerator, (void*)c.invite,
                              (void*)c.kick, (void*)c.standUp, (void*)c.startGame, (void*)c.joinGame,
                              (void*)c.rerackRequest, (void*)c.movedBall, (void*)c.tableTap, (void*)c.cueData,
                              (void*)c.shotData, (void*)c.leaveGame, (void*)c.finishedPlayshot})
        EXPECT_NE(entry, nullptr);

    game->SetUpToDate(true);
    Online(false);
    c.concede();
    EXPECT_TRUE(front->sent.empty()) << "conceding goes nowhere";
    c.startGame();
    c.standUp();
    c.pageModerator();
    std::vector<uint32_t> ids;
    for (const auto& sent : front->sent)
        ids.push_back(sent.id);
    // The ids stand in the order of the calls: 330 for startGame, 394 for standUp, 368 for
    // pageModerator.
    EXPECT_EQ(ids, (std::vector<uint32_t>{330, 394, 368}));

    game.reset();
    // A caller can't tell from the pointer that the controller is gone; each entry has to find
    // that out itself.
    EXPECT_NE(c.startGame, nullptr) << "never cleared";
    CallEvery(c);   // nothing to reach: each returns at once
}

TEST_F(GameCallbacks, OfflineTheTableOnlyGetsItsChatLineAndTheLeaveQuestion)
{
    Build();
    // Build ends in the login state, so without this switch the last check of the test would hold
    // even if leaveGame did nothing.
    game->SetState(g::kStateGame);
    const g::GameCallbackTable& c = g::GameCallbacks;
    // Taken after the switch of state, which writes a line of its own.
    const size_t before = LogText().size();
    std::vector<std::u16string> chat;
    game->onChat = [&chat](const std::u16string& line) { chat.push_back(line); };
    c.systemChat(7, u"UI.Messages.Ready", {});
    EXPECT_EQ(chat, std::vector<std::u16string>{u"AddChatLine 1 " + g::Lookup(u"UI.Messages.Ready")});
    c.startGame();
    c.cueData(0, 1, 2);
    c.kick();
    // Has to come before leaveGame, whose change of state is logged.
    EXPECT_EQ(LogText().size(), before) << "offline nothing is sent or logged";
    c.leaveGame();
    EXPECT_EQ(game->GetStateId(), g::kStateLogin) << "offline leaving is at once";
}

} // namespace

#endif
