// The table screen's frame over the default data: the room's population from the game
// variable, the referee's calls and the table's drawing routed by what stands over the
// table and whether a table is in play, and Escape's way out online and offline.
#include "GameFixture.h"

#include "game/app/club/banners.h"
#include "game/app/program/game_environment.h"
#include "game/app/screens/state_game.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/message.h"
#include "engine/devices/zoSeasonAndDayTextureManager.h"
#include "engine/render/zoPipeline.h"
#include "game/table/game_callbacks.h"
#include "platform/input/pfKeyCodes.h"
#include "script/console/zoStringEnumVar.h"
#include "tests/support/RecordingReferee.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifdef VK_CLIENT_DATA_DIR

namespace {

// More frames than any dialog's fade takes.
constexpr int kFadeFrames = 600;

// In front of a scene's own root: writes down the scene's update ("room Update") and its
// batch ("room Draw"), then passes each on.
class RecordingRoot : public zo::Node {
public:
    RecordingRoot(std::string scene, x::H<zo::Node> inner, std::vector<std::string>* log)
        : scene_(std::move(scene)), inner_(std::move(inner)), log_(log)
    {
    }
    void Update() override
    {
        log_->push_back(scene_ + " Update");
        if (inner_)
            inner_->Update();
    }
    void RenderPass() override
    {
        log_->push_back(scene_ + " Draw");
        if (inner_)
            inner_->RenderPass();
    }

private:
    std::string scene_;
    x::H<zo::Node> inner_;
    std::vector<std::string>* log_;
};

// A scene's root, which only the scene and its loaders set.
struct SceneRoot : zo::Scene {
    static x::H<zo::Node>& Of(zo::Scene& scene) { return scene.*(&SceneRoot::node); }
};

// Every entry of the data that the folder lacks, linked; folders it has already are
// filled the same way.
void LinkMissing(const std::filesystem::path& from, const std::filesystem::path& into)
{
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::filesystem::path target = into / entry.path().filename();
        if (!std::filesystem::exists(target))
            std::filesystem::create_symlink(entry.path(), target);
        else if (entry.is_directory() && std::filesystem::is_directory(target) && !std::filesystem::is_symlink(target))
            LinkMissing(entry.path(), target);
    }
}

class GameStateTest : public gametest::GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The table's scenes too, which the controller's other suites leave out, beside
        // the fixture's own club in "scene".
        LinkMissing(VK_CLIENT_DATA_DIR, folder.Native());
        // The game's own variables, "game:snookerEnv" among them.
        zo::SetEnvironment(nullptr);
        environment = new g::Environment;
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        program->active = true;   // an inactive window's frame draws nothing
        savedPipeline_ = x::H<zo::Pipeline>(zo::GetGlobalPipeline());
        zo::SetGlobalPipeline(x::H<zo::Pipeline>(new zo::Pipeline));
        g::GameState::makeReferee = [this] {
            auto made = std::make_unique<test::RecordingReferee>();
            referee = made.get();
            return std::unique_ptr<g::SnookerGameReferee>(std::move(made));
        };
    }
    void TearDown() override
    {
        game.reset();
        g::GameState::makeReferee = nullptr;
        zo::SetGlobalPipeline(savedPipeline_);
        GameFixture::TearDown();
        snMsg::ClearReactions();
    }

    void SetPopulation(const std::u16string& value)
    {
        auto* var = environment->FindVar<zo::StringEnumVar>(u"game:snookerEnv");
        ASSERT_NE(var, nullptr);
        var->Set(value);
    }
    // The controller built, its table screen found and both scenes' roots recorded.
    void BuildTable()
    {
        Build();
        state = dynamic_cast<g::GameState*>(game->GetState(g::kStateGame));
        ASSERT_NE(state, nullptr);
        ASSERT_NE(referee, nullptr);
        for (auto [scene, name] : {std::pair<zo::Scene*, const char*>{state->GetTableScene(), "table"},
                                   {state->GetRoom(), "room"}}) {
            ASSERT_NE(scene, nullptr) << name;
            x::H<zo::Node>& root = SceneRoot::Of(*scene);
            root = new RecordingRoot(name, root, &drawn);
        }
    }
    // One frame of the client; what the scenes and the referee saw of it.
    void TableFrame()
    {
        drawn.clear();
        referee->calls.clear();
        Frame();
    }
    bool Saw(const std::string& call) const
    {
        return std::count(drawn.begin(), drawn.end(), call) + std::count(referee->calls.begin(), referee->calls.end(), call) > 0;
    }

    x::H<zo::Environment> environment;
    g::GameState* state = nullptr;
    test::RecordingReferee* referee = nullptr;   // the table screen's own
    std::vector<std::string> drawn;

private:
    x::H<zo::Pipeline> savedPipeline_;
};

TEST_F(GameStateTest, ThePopulationChoosesTheRoomsDensityAndNoneNeitherUpdatesNorDrawsIt)
{
    struct Case {
        const char16_t* population;
        bool room;       // updated and drawn
        float density;   // what the room was given, when it was
    } cases[] = {
        {u"", true, 0.0f},   // nothing chosen yet: an empty room
        {u"None", false, 0},
        {u"Empty", true, 0.0f},
        {u"Medium population", true, 0.4f},
        {u"Full population", true, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.population));
        if (*c.population)
            SetPopulation(c.population);
        ASSERT_NO_FATAL_FAILURE(BuildTable());
        const float loaded = state->GetRoom()->GetPopulation();
        game->StartOfflineGame(true);
        TableFrame();
        EXPECT_EQ(Saw("room Update"), c.room);
        EXPECT_EQ(Saw("room Draw"), c.room);
        EXPECT_TRUE(Saw("table Update"));
        EXPECT_TRUE(Saw("table Draw"));
        EXPECT_FLOAT_EQ(state->GetRoom()->GetPopulation(), c.room ? c.density : loaded);
        game.reset();
        referee = nullptr;
    }
}

TEST_F(GameStateTest, FullPopulationChosenDuringAGameFillsTheRoomAtTheNextFrame)
{
    SetPopulation(u"None");
    ASSERT_NO_FATAL_FAILURE(BuildTable());
    game->StartOfflineGame(true);
    TableFrame();
    EXPECT_FALSE(Saw("room Update"));
    EXPECT_FALSE(Saw("room Draw"));

    SetPopulation(u"Full population");
    TableFrame();
    EXPECT_TRUE(Saw("room Update"));
    EXPECT_TRUE(Saw("room Draw"));
    EXPECT_FLOAT_EQ(state->GetRoom()->GetPopulation(), 0.8f);
}

TEST_F(GameStateTest, WhileADialogIsOpenTheRefereeGetsNoFrameAndTheTableStillUpdates)
{
    ASSERT_NO_FATAL_FAILURE(BuildTable());
    game->StartOfflineGame(true);
    TableFrame();
    EXPECT_EQ(referee->calls, (std::vector<std::string>{"CheckCameraKey", "Update", "UpdateCamera", "DrawOverlay"}));

    game->ShowMessageBox(u"over the table", g::kBoxOk, g::kAskNothing);
    ASSERT_TRUE(state->GetMenu()->modalChild);
    TableFrame();
    EXPECT_EQ(referee->calls, (std::vector<std::string>{"UpdateCamera", "DrawOverlay"}));
    EXPECT_TRUE(Saw("table Update"));
    EXPECT_TRUE(Saw("table Draw"));

    ASSERT_TRUE(game->CloseMessageBox(g::kAskNothing));
    // The box lets go of the screen once it has faded out.
    for (int i = 0; i < kFadeFrames && state->GetMenu()->modalChild; ++i)
        Frame();
    ASSERT_FALSE(state->GetMenu()->modalChild);
    TableFrame();
    EXPECT_TRUE(Saw("CheckCameraKey"));
    EXPECT_TRUE(Saw("Update"));
}

TEST_F(GameStateTest, NothingIsDrawnInTheScenePhaseUntilATableIsInPlay)
{
    struct Case {
        const char* what;
        bool online;   // the server's settings set the table up, else practice does
    } cases[] = {{"practice", false}, {"the server's table", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(BuildTable());
        game->SetState(g::kStateGame);
        TableFrame();
        EXPECT_FALSE(Saw("UpdateCamera"));
        EXPECT_FALSE(Saw("table Draw"));
        EXPECT_FALSE(Saw("room Draw"));
        EXPECT_TRUE(Saw("table Update")) << "the scene runs on, only unseen";

        if (c.online)
            game->ApplyGameSettings(snMsg::GameRecord{});
        else
            game->StartOfflineGame(true);
        TableFrame();
        EXPECT_TRUE(Saw("UpdateCamera"));
        EXPECT_TRUE(Saw("table Draw"));
        EXPECT_TRUE(Saw("room Draw"));
        game.reset();
        referee = nullptr;
    }
}

TEST_F(GameStateTest, EscapeAsksBeforeLeavingOnlyASeatAtAServersTable)
{
    struct Case {
        const char* what;
        bool online;
        bool seated;   // the own player took a seat after the settings came
        bool asks;
    } cases[] = {
        {"offline", false, false, false},
        {"online, watching", true, false, false},
        {"online, seated", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(BuildTable());
        if (c.online) {
            game->SetUpToDate(true);
            game->SetCredentials(u"ann", u"pw");
            ASSERT_NO_FATAL_FAILURE(Online());
        }
        game->SetState(g::kStateGame);
        game->ApplyGameSettings(snMsg::GameRecord{});
        if (c.seated)
            game->SeatPlayer(u"ann", 0, 0);
        sent.clear();
        Tap(pf::kKeyEscape);
        Frame();
        EXPECT_EQ(BoxContext(), c.asks ? g::kAskGameExit : -1);
        EXPECT_EQ(SentOnly("SendGameExit").size(), c.asks ? 0u : 1u);
        if (!c.online)
            EXPECT_EQ(game->GetStateId(), g::kStateLogin) << "offline the table is left at once";
        game.reset();
        referee = nullptr;
        front = nullptr;
        snMsg::ClearReactions();
    }
}

TEST_F(GameStateTest, TheFirstEscapeTypedInTheChatLineAsksToLeave)
{
    ASSERT_NO_FATAL_FAILURE(BuildTable());
    game->SetUpToDate(true);
    game->SetCredentials(u"ann", u"pw");
    ASSERT_NO_FATAL_FAILURE(Online());
    game->SetState(g::kStateGame);
    game->ApplyGameSettings(snMsg::GameRecord{});
    game->SeatPlayer(u"ann", 0, 0);
    // The table's referee gives the chat line the keys, as a seated player finds it.
    ui::Window* chat = state->GetMenu()->FindChild(g::SnookerGameReferee::kHudChat);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->SetFocus());
    Frame();
    Tap(pf::kKeyEscape);
    Frame();
    EXPECT_EQ(BoxContext(), g::kAskGameExit);
    EXPECT_TRUE(SentOnly("SendGameExit").empty());
}

TEST_F(GameStateTest, EveryWayOffTheTableEndsTheFrameForItsAutosave)
{
    struct Case {
        const char* what;
        bool byEscape;   // else the program closes at the table
    } cases[] = {{"Escape offline", true}, {"the program closed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(BuildTable());
        game->SetState(g::kStateGame);
        TableFrame();
        std::vector<std::string> seen;
        referee->onCall = [&seen](const std::string& call) { seen.push_back(call); };
        if (c.byEscape) {
            Tap(pf::kKeyEscape);
            Frame();
            EXPECT_EQ(game->GetStateId(), g::kStateLogin);
        } else {
            game.reset();
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "OnFrameEnd"), 1);
        game.reset();
        referee = nullptr;
        snMsg::ClearReactions();
    }
}

TEST_F(GameStateTest, APressOnAColourIconReachesTheRefereeAndOneOnAButtonDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(BuildTable());
    game->SetState(g::kStateGame);
    TableFrame();
    ui::Window* hud = state->GetMenu();
    struct Case {
        int32_t id;
        bool reaches;
    } cases[] = {
        {g::SnookerGameReferee::kHudFirstIcon + 3, true},    // the brown's icon
        {g::SnookerGameReferee::kHudFirstIcon + 6, true},    // the black's
        {g::SnookerGameReferee::kHudChalkButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ui::Window* window = hud->FindChild(c.id);
        ASSERT_NE(window, nullptr);
        window->SetVisible(true);
        bool pressed = false;
        referee->onCall = [&pressed](const std::string& call) {
            if (call == "Update")
                pressed |= zo::GetMouse()->GetKey(0).WasPressed(false);
        };
        ClickOn(window);
        referee->onCall = nullptr;
        EXPECT_EQ(pressed, c.reaches);
    }
}

TEST_F(GameStateTest, ChatLinesShowAsTheHintOnlyWhileTheChatPanelIsHidden)
{
    ASSERT_NO_FATAL_FAILURE(BuildTable());
    game->StartOfflineGame(true);
    ASSERT_NE(state->GetHint(), nullptr);
    for (bool panel : {false, true}) {
        SCOPED_TRACE(panel);
        state->GetHint()->SetVisible(false);
        referee->ChatPanelShow = panel;
        state->ShowHint(u"ann: well played");
        EXPECT_EQ(state->GetHint()->IsVisible(), !panel);
    }
}

TEST_F(GameStateTest, TheOptionsOpenerIsSetAndLeavingTheTableGivesThePointerItsSensitivity)
{
    ASSERT_NO_FATAL_FAILURE(BuildTable());
    EXPECT_NE(g::GameCallbacks.options, nullptr);

    environment->FindVar<x::script::RealVar>(u"mouse:sens")->Set(2.5);
    game->StartOfflineGame(true);
    zo::GetMouse()->SetSensitivity(0.03f);   // as the aim leaves it
    game->SetState(g::kStateLogin);
    EXPECT_FLOAT_EQ(zo::GetMouse()->sensitivity, 2.5f);
}

TEST_F(GameStateTest, TheClubFoldersOfTheDataGetTheirSlotsWithTheStatesAndAClubsNameSelectsIt)
{
    ASSERT_NO_FATAL_FAILURE(BuildTable());
    const g::BannersManager& banners = *game->GetBanners();
    // The disk gives the folders in its own order; each has its slot.
    ASSERT_EQ(banners.GetFolders().size(), 2u);
    const int32_t bar = banners.GetFolders().at(u"bar"), riverside = banners.GetFolders().at(u"riverside");
    EXPECT_EQ(std::min(bar, riverside), 1);
    EXPECT_EQ(std::max(bar, riverside), 2);
    struct Case {
        const char16_t* club;
        int32_t index;
    } cases[] = {{u"Bar", bar}, {u"RIVERSIDE", riverside}, {u"Crucible", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.club));
        game->SelectBanners(c.club);
        EXPECT_EQ(zo::GetTextureIndex(), c.index);
    }
    zo::SetTextureIndex(0);
}

} // namespace

#endif
