// The login screen: the name it keeps across runs, Next and the waiting that follows,
// Escape, offline practice, and the registration page it hands to the browser.
#include "GameFixture.h"

#include "base/xStr.h"
#include "game/app/screens/state_login.h"
#include "platform/input/pfKeyCodes.h"
#include "tests/support/WaitUntil.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxEdit.h"

#include <sys/stat.h>

#include <chrono>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

class LoginStateTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Build();
        // The pointer belongs to this game: after the game is reset and built again it has to be
        // fetched anew, as the restart test does.
        login = dynamic_cast<g::LoginState*>(game->GetState(g::kStateLogin));
        ASSERT_NE(login, nullptr);
        ASSERT_EQ(game->GetCurrentState(), login);
    }
    void TearDown() override
    {
        // Answering Yes to the question about leaving sets this flag, so it is cleared before the
        // fixture's own teardown runs.
        program->quitting = false;
        GameFixture::TearDown();
    }
    ui::GfxEdit* Edit(int32_t id) const { return ui::FindChildAs<ui::GfxEdit>(login->GetMenu(), id); }
    ui::Window* Window(int32_t id) const { return login->GetMenu()->FindChild(id); }
    std::vector<bool> ButtonsEnabled() const
    {
        // The order is Next, Register, Play offline, and the expected lists below rely on it. All
        // three windows must exist, as they are used without a check.
        return {Window(g::LoginState::kNextId)->enabled, Window(g::LoginState::kRegisterId)->enabled,
                Window(g::LoginState::kPlayOfflineId)->enabled};
    }
    // A browser that writes its arguments, one a line, beside the data.
    std::string StandInBrowser()
    {
        const std::string path = folder.Native("xdg-open");
        // The script writes to opened.tmp and then renames it, so `opened` appears only when it is
        // complete and a waiting test does not read half of it. An address split into two
        // arguments would show as two lines.
        folder.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + folder.Native("opened.tmp") + "'\nmv '" +
                                     folder.Native("opened.tmp") + "' '" + folder.Native("opened") + "'\n");
        chmod(path.c_str(), 0755);
        return path;
    }

    g::LoginState* login = nullptr;
};

TEST_F(LoginStateTest, TheNameTypedLastIsThereAtTheNextStart)
{
    ASSERT_NE(Edit(201), nullptr);
    EXPECT_EQ(Edit(201)->GetText(), u"Visitor");
    Edit(201)->SetString(u"Zed");
    // The restart needs this order: the old game goes, Save writes the data, a fresh GlobalData
    // loads it, and only then is the new game built from it.
    game.reset();
    g::g_GlobalData->Save();
    g::g_GlobalData = new g::GlobalData(*program);
    g::g_GlobalData->Load();
    Build();
    login = dynamic_cast<g::LoginState*>(game->GetState(g::kStateLogin));
    EXPECT_EQ(Edit(201)->GetText(), u"Zed");
}

TEST_F(LoginStateTest, NextHandsOverTheNameAndPasswordOnceWhileTheLoginIsPending)
{
    Edit(201)->SetString(u"");
    Edit(202)->SetString(u"secret");
    // Emptied first, so that the list holds only what the click causes.
    sent.clear();
    ClickOn(Window(g::LoginState::kNextId));
    EXPECT_EQ(game->GetLogin(), u"") << "an empty name goes as it is";
    EXPECT_EQ(game->GetPassword(), u"secret");
    EXPECT_EQ(SentOnly("InitNetwork"), std::vector<std::string>{"InitNetwork"});

    game->BeginWait();
    EXPECT_EQ(ButtonsEnabled(), (std::vector<bool>{false, false, false}));
    Edit(201)->SetString(u"Other");
    sent.clear();
    // The command is given straight to the state, past the disabled button, so its own refusal is
    // tested: it returns -1, does not take over "Other" and sends no second InitNetwork.
    EXPECT_EQ(login->OnCommand(g::LoginState::kNextId), -1);
    EXPECT_EQ(game->GetLogin(), u"");
    EXPECT_TRUE(SentOnly("InitNetwork").empty());
}

TEST_F(LoginStateTest, EscapeWhileWaitingClosesTheConnectionAndGivesTheButtonsBackAndElseAsksToLeave)
{
    game->BeginWait();
    sent.clear();
    Tap(pf::kKeyEscape);
    Frame();
    EXPECT_FALSE(login->IsWaiting());
    EXPECT_EQ(ButtonsEnabled(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(sent, std::vector<std::string>{"RequestNetShutdown ''"});
    // -1 means that no question is up: while waiting, Escape only cancels.
    EXPECT_EQ(BoxContext(), -1);

    // The waiting is over now, so the same key asks whether to leave.
    Tap(pf::kKeyEscape);
    Frame();
    EXPECT_EQ(BoxContext(), g::kAskAppExit);
    ClickOn(game->GetMessageBox()->buttonOk.GetPtr());
    EXPECT_TRUE(program->quitting) << "Yes ends the program";
}

TEST_F(LoginStateTest, PlayOfflineGoesToThePracticeTable)
{
    ClickOn(Window(g::LoginState::kPlayOfflineId));
    EXPECT_EQ(game->GetStateId(), g::kStateGame);
    // The state alone does not tell practice from a game on a server, so the flag is checked too.
    EXPECT_TRUE(game->IsOfflinePractice());
}

TEST_F(LoginStateTest, OnlyAWebAddressGoesToTheBrowserAsItsOneArgument)
{
    login->browser = x::ToWide(StandInBrowser().c_str());
    // The refused HTTPS row shows that the scheme is compared with its case. The row with a blank
    // and a semicolon must arrive whole, where a shell would have cut it in pieces.
    struct Case {
        const char16_t* url;
        bool opened;
    } cases[] = {
        {u"file:///etc/passwd", false},
        {u"", false},
        {u"javascript:alert(1)", false},
        {u"HTTPS://example.com/upper", false},
        {u"https://example.com/register?name=a b;touch pwned", true},
        {u"http://example.com/plain", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.url));
        // A file left by the case before would end the wait at once and give the old address.
        std::filesystem::remove(folder.Native("opened"));
        g::g_GlobalData->config->registerURL = c.url;
        program->lines.clear();
        // The command returns 1 whether or not the address is accepted, so the outcome has to be
        // read from the file or from the program's lines.
        EXPECT_EQ(login->OnCommand(g::LoginState::kRegisterId), 1);
        if (c.opened) {
            // The script may finish after OnCommand has returned, hence the wait of up to ten
            // seconds.
            ASSERT_TRUE(test::WaitUntil([&] { return folder.Exists("opened"); }, std::chrono::seconds(10)));
            const std::vector<uint8_t> bytes = folder.Read("opened");
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), test::Narrow(c.url) + "\n");
        } else {
            EXPECT_FALSE(program->Holding(u"registerURL").empty());
        }
    }
    EXPECT_FALSE(folder.Exists("pwned"));
}

} // namespace

#endif
