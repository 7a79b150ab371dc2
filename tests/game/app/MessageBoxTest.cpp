// The message box: its buttons by type, the answer each question sends, what it does
// while it is up and where it stands; the confirmations and the dialogs built with it.
#include "GameFixture.h"

#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "platform/input/pfKeyCodes.h"
#include "script/xScriptVar.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxMultilineText.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

class MessageBoxTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Build();
        ASSERT_NE(game->GetMessageBox(), nullptr);
    }
    void TearDown() override
    {
        // Some answers set this flag, and it must not still be set when the fixture tears down.
        program->quitting = false;
        GameFixture::TearDown();
    }
    // The answer as the dialog gives it, where the state draws no menu of its own to click in.
    void Answer(int32_t which)
    {
        // 0 is OK, 1 is Cancel and any other number is Ignore, the same as in Button, so one loop
        // index serves both. The handler fires while the box is still open; Close has to follow by
        // hand, as no button was pressed.
        ui::GfxDialog* box = game->GetMessageBox();
        (which == 0 ? box->onOk : which == 1 ? box->onCancel : box->onIgnore).Fire(box);
        box->Close();
    }
    ui::GfxButton* Button(int32_t which) const
    {
        // The pointer is borrowed from the dialog's own handle, so the caller must not delete it.
        ui::GfxDialog* box = game->GetMessageBox();
        return (which == 0 ? box->buttonOk : which == 1 ? box->buttonCancel : box->buttonIgnore).GetPtr();
    }
};

TEST_F(MessageBoxTest, EachTypeShowsItsButtonsWithTheirTexts)
{
    // A null key means that the button is hidden and its text empty; any other key is looked up
    // and must match the text shown.
    struct Case {
        int32_t type;
        const char16_t* ok;
        const char16_t* cancel;
        const char16_t* ignore;
    } cases[] = {
        {g::kBoxOk, u"UI.MessageBox.Ok", nullptr, nullptr},
        {g::kBoxOkCancel, u"UI.MessageBox.Ok", u"UI.MessageBox.Cancel", nullptr},
        {g::kBoxYesNo, u"UI.MessageBox.Yes", u"UI.MessageBox.No", nullptr},
        {g::kBoxYesNoIgnore, u"UI.MessageBox.Yes", u"UI.MessageBox.No", u"UI.MessageBox.Ignore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        game->ShowMessageBox(u"text", c.type, g::kAskNothing);
        // Listed in the order of Button's numbers, so that b picks both the button and its
        // expected key.
        const char16_t* keys[] = {c.ok, c.cancel, c.ignore};
        for (int32_t b = 0; b < 3; ++b) {
            SCOPED_TRACE(b);
            EXPECT_EQ(Button(b)->IsVisible(), keys[b] != nullptr);
            EXPECT_EQ(Button(b)->text.str, keys[b] ? g::Lookup(keys[b]) : u"");
        }
        // The box has to be closed before the next type is shown, because a message that comes
        // while one is up is dropped.
        game->GetMessageBox()->Close();
    }
}

TEST_F(MessageBoxTest, EachQuestionsAnswerGoesToItsSender)
{
    const std::vector<std::string> none;
    // Each row is asked three times, once for each button, and lists the requests expected after
    // OK, Cancel and Ignore. Contexts 1 and 4 stand twice because their answer depends on the
    // state: OK sends SendGameExit in state 4 and nothing in state 1. Context 5 sends 0 for OK and
    // 1 for Cancel, the reverse of context 6. Contexts 11 and 12 differ from 9 and 10 in the last
    // number sent.
    struct Case {
        int32_t context;
        int32_t state;   // the current state while asked
        std::vector<std::string> ok, cancel, ignore;
        bool quitsOnOk;
    } cases[] = {
        {0, 1, none, none, none, false},
        {1, 1, none, none, none, true},
        {1, 4, {"SendGameExit"}, none, none, true},
        {2, 1, {"SendGameExit"}, none, none, false},
        {3, 1, {"SendMissedBookedResponse 1"}, {"SendMissedBookedResponse 0"}, {"SendMissedBookedResponse 2"}, false},
        {4, 1, none, none, none, false},
        {4, 4, {"SendGameExit"}, none, none, false},
        {5, 1, {"SendPlayerDropResponse Bob 0"}, {"SendPlayerDropResponse Bob 1"}, none, false},
        {6, 1, {"SendRerackResponse 1"}, {"SendRerackResponse 0"}, none, false},
        {7, 1, {"SendInviteConfirm 1 0"}, {"SendInviteConfirm 0 0"}, none, false},
        {8, 1, none, none, none, false},
        {9, 1, {"SendTrnLogin '' '' 0 0"}, none, none, false},
        {10, 1, {"SendTrnLogin '' '' 0 0"}, none, none, false},
        {11, 1, {"SendTrnLogin '' '' 0 1"}, none, none, false},
        {12, 1, {"SendTrnLogin '' '' 0 1"}, none, none, false},
        {13, 1, {"SendTrnWithdraw"}, none, none, false},
        {14, 1, none, none, none, false},
        {15, 1, {"SendGameShotTimeEnd 1"}, {"SendGameShotTimeEnd 0"}, none, false},
    };
    // The table's HUD is not among the data here: the box shows over a plain menu.
    game->GetState(g::kStateGame)->SetMenu(new ui::Window);
    for (const Case& c : cases) {
        const std::vector<std::string>* answers[] = {&c.ok, &c.cancel, &c.ignore};
        for (int32_t b = 0; b < 3; ++b) {
            SCOPED_TRACE(testing::Message() << "context " << c.context << " in state " << c.state << ", button " << b);
            // Set again for every button, so that whatever the last answer did to the state does
            // not carry over.
            game->SetState(c.state);
            if (c.context == g::kAskDropPlayer)
                game->ConfirmDropPlayer(u"Bob");
            else
                game->ShowMessageBox(u"question", g::kBoxYesNoIgnore, c.context);
            // The drop question goes through ConfirmDropPlayer because its answer has to carry the
            // player's name, as in "SendPlayerDropResponse Bob 0".
            ASSERT_EQ(BoxContext(), c.context);
            // ConfirmDropPlayer takes no box type, so the buttons are set afterwards to let the
            // loop press the third one here as well.
            if (c.context == g::kAskDropPlayer)
                game->GetMessageBox()->ShowButtons(7);
            // Emptied only after the box is up, so that requests from the change of state or from
            // the asking do not count as the answer's.
            sent.clear();
            if (c.state == g::kStateGame)
                Answer(b);
            else
                ClickOn(Button(b));
            EXPECT_EQ(BoxContext(), -1) << "closed by the answer";
            EXPECT_EQ(SentOnly("Send"), *answers[b]);
            // Only OK may quit, and only in the rows that say so. The flag is cleared straight
            // after, or the next button would find it still set.
            EXPECT_EQ(program->quitting, c.quitsOnOk && b == 0);
            program->quitting = false;
        }
    }
}

TEST_F(MessageBoxTest, ASecondMessageWhileOneIsUpIsDropped)
{
    game->ShowMessageBox(u"first", g::kBoxYesNo, g::kAskRerack);
    game->ShowMessageBox(u"second", g::kBoxOk, g::kAskNothing);
    // Text and context must both stay those of the first message; otherwise the player would read
    // one question and answer another.
    EXPECT_EQ(BoxText(), "first");
    EXPECT_EQ(BoxContext(), g::kAskRerack);
}

// Shown over a screen whose edit box holds the focus, the box takes the keys: Return
// answers it with its first button, Escape cancels it, and the edit box gets neither.
TEST_F(MessageBoxTest, ReturnOrEscapeClosesTheBoxAndNoKeyReachesTheScreenBelow)
{
    ui::Window* menu = game->GetCurrentState()->GetMenu();
    ASSERT_NE(menu, nullptr);
    auto* edit = ui::FindChildAs<ui::GfxEdit>(menu, 201);
    ASSERT_NE(edit, nullptr);
    // The box is of the type with OK alone, so this also shows that Escape closes a box that has
    // no Cancel button.
    for (int32_t key : {pf::kKeyEnter, pf::kKeyEscape}) {
        SCOPED_TRACE(key);
        edit->SetString(u"Zed");
        // The focus is given back in each round, because the box shown in the round before took
        // the keys away from the edit box.
        ASSERT_TRUE(edit->SetFocus());
        game->ShowMessageBox(u"notice", g::kBoxOk, g::kAskNothing);
        ASSERT_EQ(BoxContext(), g::kAskNothing);
        Tap(key);
        Frame();
        // One frame more than the key needs, so that a key passed on late would still show in the
        // edit box.
        Frame();
        EXPECT_EQ(BoxContext(), -1) << "the box is still up";
        EXPECT_EQ(edit->GetText(), u"Zed");
    }
    EXPECT_FALSE(program->quitting);
}

TEST_F(MessageBoxTest, WhileUpThePointerMovesAtTheUsersSpeedAndClosingRestoresItAndShowsReady)
{
    // Two different speeds are used, 0.75 as the user's setting and 2.5 as the speed in force, so
    // that each check tells which of them applies.
    environment->FindVar<x::script::RealVar>(u"mouse:sens")->Set(0.75);
    zo::GetMouse()->sensitivity = 2.5f;
    // This text is there only to be replaced: closing the box must put the Ready text in its
    // place.
    game->GetCurrentState()->SetStatusText(u"busy");
    game->ShowMessageBox(u"notice", g::kBoxOk, g::kAskNothing);
    EXPECT_FLOAT_EQ(zo::GetMouse()->sensitivity, 0.75f);
    ClickOn(Button(0));
    EXPECT_EQ(BoxContext(), -1);
    EXPECT_FLOAT_EQ(zo::GetMouse()->sensitivity, 2.5f);
    auto* status = ui::FindChildAs<ui::GfxLabel>(game->GetCurrentState()->GetMenu(), g::StateObject::kStatusLabelId);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text.str, g::Lookup(u"UI.Messages.Ready"));
    EXPECT_TRUE(SentOnly("Send").empty());
}

TEST_F(MessageBoxTest, LeavingTheStateItIsShownInClosesItAndGivesThePointersSpeedBack)
{
    environment->FindVar<x::script::RealVar>(u"mouse:sens")->Set(0.75);
    zo::GetMouse()->sensitivity = 2.5f;
    game->ShowMessageBox(u"notice", g::kBoxOk, g::kAskNothing);
    // The state changes without an answer, so the closing and the restored speed come from leaving
    // the state and not from a button.
    game->SetState(g::kStateExit);
    EXPECT_EQ(BoxContext(), -1);
    EXPECT_FLOAT_EQ(zo::GetMouse()->sensitivity, 2.5f);
    // If the first box had not given the speed back, this one would save 0.75 as the player's and
    // restore that.
    game->ShowMessageBox(u"again", g::kBoxOk, g::kAskNothing);
    game->SetState(g::kStateLogin);
    EXPECT_FLOAT_EQ(zo::GetMouse()->sensitivity, 2.5f) << "the speed saved is the player's, not the box's";
}

TEST_F(MessageBoxTest, CentredInAMenuSmallerThanItselfItIsMovedIntoTheScreen)
{
    ui::Window* menu = game->GetCurrentState()->GetMenu();
    menu->size.SetOffset({100, 80});
    game->ShowMessageBox(u"a message wider than the menu", g::kBoxOk, g::kAskNothing);
    ui::GfxDialog* box = game->GetMessageBox();
    const ui::Window::V2 size = box->size.GetValue();
    // The test needs a box wider than the menu, so that centring alone would give a negative x.
    ASSERT_GT(size.x, 100);
    // Centred in the menu and then moved by 320 and 240. A box of 300 by 120 would stand at (100 -
    // 300) / 2 + 320 = 220 and (80 - 120) / 2 + 240 = 220.
    EXPECT_EQ(box->GetPos(), (ui::Window::V2{(100 - size.x) / 2 + 320, (80 - size.y) / 2 + 240}));
    EXPECT_FALSE(box->parentRelative);
}

TEST_F(MessageBoxTest, AnOpenPopupMenuIsClosedFirst)
{
    ui::Window* menu = game->GetCurrentState()->GetMenu();
    x::H<ui::GfxContextMenu> popup(new ui::GfxContextMenu);
    x::H<ui::GfxContextMenu::Node> item(new ui::GfxContextMenu::Node);
    item->SetText(u"item");
    popup->AddNode(item.GetPtr(), true);
    popup->Popup(menu, {10, 10, 110, 60}, false, false);
    // The popup must really be the menu's modal child first, or the checks below would prove
    // nothing. Unlike a message box that is already up, it gives way to the new message.
    ASSERT_EQ(menu->modalChild.GetPtr(), popup.GetPtr());
    game->ShowMessageBox(u"notice", g::kBoxOk, g::kAskNothing);
    EXPECT_EQ(BoxContext(), g::kAskNothing);
    EXPECT_EQ(menu->modalChild.GetPtr(), game->GetMessageBox());
}

TEST_F(MessageBoxTest, TheConfirmationsAskTheirQuestionsAndLeavingTheTableOfflineAsksNothing)
{
    game->ConfirmDropPlayer(u"Bob");
    EXPECT_EQ(BoxText(), test::Narrow(g::Lookup(u"UI.Messages.DropPlayerConfirm")) + "Bob ?");
    EXPECT_EQ(BoxContext(), g::kAskDropPlayer);
    game->GetMessageBox()->Close();

    game->ConfirmAppExit();
    EXPECT_EQ(BoxText(), test::Narrow(g::Lookup(u"UI.Messages.AppExitConfirm")));
    EXPECT_EQ(BoxContext(), g::kAskAppExit);
    game->GetMessageBox()->Close();

    game->ConfirmDisconnect();
    EXPECT_EQ(BoxContext(), -1) << "no server to leave";

    game->SetState(g::kStateExit);
    sent.clear();
    // Offline this acts at once: it sends SendGameExit and goes to the login without a question.
    game->ConfirmGameExit();
    EXPECT_EQ(BoxContext(), -1);
    EXPECT_EQ(SentOnly("Send"), std::vector<std::string>{"SendGameExit"});
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);

    // An empty text returns to the login without a box, while the call below with a text shows it.
    game->ReturnToLogin(u"");
    EXPECT_EQ(BoxContext(), -1);
    game->ReturnToLogin(u"The server has gone.");
    EXPECT_EQ(BoxText(), "The server has gone.");
    EXPECT_EQ(BoxContext(), g::kAskNothing);
}

TEST_F(MessageBoxTest, TheHelpShowsTheHelpFileOfTheData)
{
    ui::GfxDialog* help = game->GetHelpDialog();
    ASSERT_NE(help, nullptr);
    auto* text = ui::FindChildAs<ui::GfxMultilineText>(help, 101);
    ASSERT_NE(text, nullptr);
    // The first line is read next, so an empty help ends the test here.
    ASSERT_FALSE(text->lines.empty());
    EXPECT_NE(text->lines[0].find(u"Snooker club help"), std::u16string::npos);
    EXPECT_EQ(help->label->text.str, g::Lookup(u"UI.Menu.Club.Help.TextTitle"));
    game->ShowHelp();
    EXPECT_TRUE(help->IsActiveModal());
    ASSERT_TRUE(help->buttonOk);
    EXPECT_EQ(help->buttonOk->text.str, g::Lookup(u"UI.MessageBox.Ok"));
    // The whole text in the box at once, without a scroll.
    EXPECT_LE(float(text->lines.size()) * text->LineHeight(), text->size.GetValue().y) << text->lines.size();
    // It tells the controls the table has, the camera's and the cue's elevation among
    // them, and none it lacks.
    std::u16string all;
    // The lines are joined with blanks, so that a phrase broken over two lines, such as "power
    // bar", is still found.
    for (const std::u16string& line : text->lines)
        all += line + u" ";
    for (const char16_t* told : {u"elevation", u"power bar", u"Alt", u"Ctrl", u"wheel", u"Tab", u"nominate"})
        EXPECT_NE(all.find(told), std::u16string::npos) << x::ToNarrow(told);
    for (const char16_t* untrue : {u"pull back", u"right button turns"})
        EXPECT_EQ(all.find(untrue), std::u16string::npos) << x::ToNarrow(untrue);
}

TEST_F(MessageBoxTest, TheModeratorsCallTakesTheInvitersNameAsItStandsAndAnswersAsModerator)
{
    ui::GfxDialog* dialog = game->GetModeratorDialog();
    ASSERT_NE(dialog, nullptr);
    // The name holds format marks on purpose: it has to be put in as plain text and never read as
    // a format.
    game->ShowModeratorInvitation(u"50%s %d%n", {u"line one", u"line two"});
    ASSERT_TRUE(dialog->IsActiveModal());
    std::u16string expected = g::Lookup(u"UI.Messages.InviteConfirmModerator1");
    // Only the two characters of the first "%s" are replaced; the one inside the name is left as
    // it stands.
    expected.replace(expected.find(u"%s"), 2, u"50%s %d%n");
    EXPECT_EQ(dialog->label->text.str, expected);
    auto* lines = ui::FindChildAs<ui::GfxMultilineText>(dialog, 101);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->lines.size(), 2u);
    EXPECT_EQ(ui::FindChildAs<ui::GfxLabel>(dialog, 102)->text.str, g::Lookup(u"UI.Messages.InviteConfirmModerator2"));
    ClickOn(dialog->buttonOk.GetPtr());
    // The last number tells the dialogs apart: the ordinary invitation in the message box answers
    // "SendInviteConfirm 1 0", the moderator's ends in 1.
    EXPECT_EQ(SentOnly("Send"), std::vector<std::string>{"SendInviteConfirm 1 1"});
    EXPECT_FALSE(dialog->IsActiveModal());

    sent.clear();
    // An empty list of lines is accepted as well, and Cancel turns the first number into 0.
    game->ShowModeratorInvitation(u"Ann", {});
    ClickOn(dialog->buttonCancel.GetPtr());
    EXPECT_EQ(SentOnly("Send"), std::vector<std::string>{"SendInviteConfirm 0 1"});
}

} // namespace

#endif
