// The start screen and its loading screen, and the closing screen.
#include "GameFixture.h"

#include "engine/devices/zoKeyboard.h"
#include "game/app/program/splash_screen.h"
#include "game/app/screens/state_exit.h"
#include "game/app/screens/state_start.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiFindChildAs.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

TEST_F(GameFixture, TheLoadingScreenDrawsTheWaitingTextWithOneTwoThreeAndNoDotsInTurn)
{
    Build();
    g::SplashScreen* splash = g::GetSplashScreen();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->GetProgressBar(), nullptr);
    g::StateObject* start = game->GetState(g::kStateStart);
    EXPECT_EQ(splash->GetBackground(), start->GetMenu());
    ui::GfxLabel* label = splash->GetWaitLabel();
    ASSERT_NE(label, nullptr);
    const std::u16string wait = g::Lookup(u"UI.Menu.Start.TextWait");
    std::vector<std::u16string> shown;
    // Eight draws go through the turn of four twice, so the step from three dots back to none is
    // seen wherever the first draw falls.
    for (int i = 0; i < 8; ++i) {
        splash->OnRenderMenu();
        shown.push_back(label->text.str);
    }
    // The loading drew some frames already: the turn starts anywhere.
    const size_t dots = shown[0].size() - wait.size();
    // The expected text is counted from the first one seen: with two dots in shown[0] the eight
    // draws must show 2, 3, 0, 1, 2, 3, 0, 1.
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i], wait + std::u16string((dots + i) % 4, u'.'));
    }
    EXPECT_FALSE(start->DrawsCursor());
    EXPECT_TRUE(std::filesystem::exists(test::Narrow(program->GetAppDataFolder()) + "all.xml"))
        << "the loading's timings are kept for the next run";
    // This ends the controller with its states, so start must not be used below. The splash screen
    // outlives them and must have let go of the menu it drew behind.
    game.reset();
    EXPECT_EQ(splash->GetBackground(), nullptr) << "the start screen went with the controller";
}

TEST_F(GameFixture, EscapeInTheStartScreenAsksToLeave)
{
    Build();
    g::StateObject* start = game->GetState(g::kStateStart);
    const ui::Event escape{0, 0, ui::kEventEscape, nullptr};
    // The event goes straight to the state, without a frame; -1 is the verdict that drops whatever
    // else the frame reported.
    EXPECT_EQ(start->OnUIEvent(escape), -1);
    EXPECT_EQ(BoxContext(), g::kAskAppExit);
}

class ExitStateTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Build();
        game->SetState(g::kStateExit);
        ASSERT_NE(dynamic_cast<g::ExitState*>(game->GetCurrentState()), nullptr);
        EXPECT_FALSE(game->GetCurrentState()->DrawsCursor());
    }
};

TEST_F(ExitStateTest, AClickAndAKeyInOneFrameAskOnceAndTheKeyStaysPending)
{
    // The click and the key both come before the one frame, so the state meets them together.
    Click();
    Tap(pf::kKeyA);
    Frame();
    EXPECT_EQ(BoxContext(), g::kAskAppExit);
    EXPECT_TRUE(zo::GetKeyboard()->GetAnyKey().WasPressed(false));
}

TEST_F(ExitStateTest, EscapeIsAKeyLikeAnyOther)
{
    Tap(pf::kKeyEscape);
    Frame();
    EXPECT_EQ(BoxContext(), g::kAskAppExit);
}

TEST_F(ExitStateTest, NothingPressedAsksNothing)
{
    // The second frame shows that staying in the state asks nothing either; -1 stands for no
    // question.
    Frame();
    Frame();
    EXPECT_EQ(BoxContext(), -1);
}

} // namespace

#endif
