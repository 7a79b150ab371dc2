// The reactions that put chat and private messages on the screen and turn the server's
// questions into the message box's: where each line goes, which question is asked with
// which buttons and context, what its answer sends, and the game log's lines.
#include "ReactionsFixture.h"

#include "game/app/program/text_table.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_tournament.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxMultilineText.h"

#include <functional>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::ReactionsFixture;
using Strings = std::vector<std::string>;

// Each case delivers hand-made messages straight to their reactions and reads the effect back from
// the chat lines, the message box, the recorded sends and the log. The helpers press the box's
// buttons and read its captions, and UseTexts swaps the global text table for a small one, which
// TearDown puts back. Expected wording is looked up through the current table where the text
// itself is not what is tested.
class ReactionsChat : public ReactionsFixture {
protected:
    void TearDown() override
    {
        // The handle is set only by UseTexts, so a test that kept the shipped texts restores
        // nothing. The table goes back before the base's teardown, so any lookup made there finds
        // the full texts again.
        if (shipped_)
            g::g_Text = shipped_;
        ReactionsFixture::TearDown();
    }
    // A text table of the test's own for the keys the case needs.
    void UseTexts(const std::string& xml)
    {
        folder.Write("texts.xml", xml);
        // The old table is held here while the global points at the test's. Call UseTexts at most
        // once in a test: a second call would store the first test table, and TearDown would then
        // restore that instead of the shipped one.
        shipped_ = g::g_Text;
        g::g_Text = new g::Text(u"texts.xml");
    }
    // Without a box or a Yes button this gives an empty string, so a question that never appeared
    // fails the comparison instead of crashing the test.
    std::string YesCaption() const
    {
        ui::GfxDialog* box = game->GetMessageBox();
        return box && box->buttonOk ? test::Narrow(box->buttonOk->text.str) : "";
    }
    // Also false when there is no box at all, so a check that Ignore is hidden means something
    // only next to a check of BoxContext.
    bool IgnoreShown() const
    {
        ui::GfxDialog* box = game->GetMessageBox();
        return box && box->buttonIgnore && box->buttonIgnore->IsVisible();
    }
    // Runs the handler of the button: 0 is Yes, 1 is No, any other number is Ignore.
    void Answer(int32_t which)
    {
        ui::GfxDialog* box = game->GetMessageBox();
        // A failed ASSERT returns from this helper only; the calling test goes on and fails at its
        // next check of what was sent.
        ASSERT_TRUE(box && box->IsActiveModal());
        (which == 0 ? box->onOk : which == 1 ? box->onCancel : box->onIgnore).Fire(box);
        // The handler is fired directly instead of through a click, so the box is closed by hand
        // before the next question is delivered.
        box->Close();
    }
    static std::string T(const char16_t* key) { return test::Narrow(g::Lookup(key)); }

private:
    x::H<g::Text> shipped_;
};

TEST_F(ReactionsChat, AChatLineGoesToTheTablesWindowInTheGameElseToTheClubs)
{
    // The number after AddChatLine is the window: 1 for the table's, 0 for the club's. The "%s" in
    // the text must come out as it went in, since a peer's line is never read as a format.
    struct Case {
        int32_t state;
        std::string line;
    } cases[] = {{g::kStateGame, "AddChatLine 1 hi %s"}, {g::kStateLogin, "AddChatLine 0 hi %s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Enter also marks everything afresh, so the chat list below holds this round's line
        // alone.
        ASSERT_TRUE(Enter(c.state));
        auto m = Make<snMsg::ChatTextMessage>();
        m->text = u"hi %s";
        Deliver(*m);
        EXPECT_EQ(chat, Strings{c.line});
        // A context of -1 stands for no box being up.
        EXPECT_EQ(BoxContext(), -1);
    }
}

TEST_F(ReactionsChat, ASystemChatLineFillsItsKeysTextLiterally)
{
    // The state is entered before the texts are swapped, because the test's own table holds
    // nothing but a few UI.Chat keys.
    ASSERT_TRUE(Enter(g::kStateGame));
    // "%%" becomes a single percent sign. In "a%xb%" the percent before an unknown letter is
    // dropped and the letter kept, and the lone one at the end vanishes, which leaves "axb".
    UseTexts("<strings><UI><Chat Two=\"%s beat %s!\" Percent=\"100%% %s\" Many=\"%s, %s and %s\" "
             "Odd=\"a%xb%\"/></UI></strings>");
    struct Case {
        const char16_t* key;
        std::vector<std::u16string> arguments;
        std::string line;   // empty: nothing shown
    } cases[] = {
        {u"UI.Chat.Two", {u"Ann", u"Bob"}, "Ann beat Bob!"},
        {u"UI.Chat.Percent", {u"sure"}, "100% sure"},
        {u"UI.Chat.Many", {u"Ann"}, "Ann,  and "},   // more "%s" than arguments: empty
        {u"UI.Chat.Two", {u"%s", u"%d"}, "%s beat %d!"},   // arguments are never formats
        {u"UI.Chat.Odd", {}, "axb"},
        {u"UI.Chat.Missing", {u"x"}, ""},   // a key our texts lack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.key));
        // The state is entered once for the whole table, so each round has to empty the chat
        // itself.
        chat.clear();
        auto m = Make<snMsg::ChatSystemMessage>();
        m->ansitext = c.key;
        m->arguments = c.arguments;
        Deliver(*m);
        // An empty expected line means that no chat call was made, not a call with empty text.
        EXPECT_EQ(chat, c.line.empty() ? Strings{} : Strings{"AddChatLine 1 " + c.line});
    }
    // The case with the missing key has to stay last in the table, since this looks at the last
    // line of the log.
    EXPECT_EQ(LogSince().back(), "system chat dropped: Can't find string with name = UI.Chat.Missing");
}

TEST_F(ReactionsChat, APrivateMessageShowsInTheChatAtATableElseInTheBox)
{
    // At a table or in the club there is a chat window to take the line; elsewhere it goes to the
    // box. The "^0" codes around the name are put there by the reaction, and percent signs in name
    // and text stay as typed.
    struct Case {
        int32_t state;
        std::string chat;   // empty: in the box
    } cases[] = {
        {g::kStateGame, "AddChatLine 1 ^0[Ann %s^0]^0: meet at 5 %d"},
        {g::kStateClub, "AddChatLine 0 ^0[Ann %s^0]^0: meet at 5 %d"},
        {g::kStateLobby, ""},
        {g::kStateLogin, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The lobby's message leaves a box up, which would otherwise still be there in the next
        // round.
        CloseBox();
        if (!Enter(c.state))
            continue;   // the screen is not in this tree
        auto m = Make<snMsg::PrivateMessage>();
        m->player = u"Ann %s";
        m->message = u"meet at 5 %d";
        Deliver(*m);
        if (c.chat.empty()) {
            EXPECT_TRUE(chat.empty());
            // The box here only tells something, so its context is the one that asks nothing.
            EXPECT_EQ(BoxContext(), g::kAskNothing);
            EXPECT_EQ(BoxText(), "^0[Ann %s^0]^0: meet at 5 %d");
        } else {
            EXPECT_EQ(chat, Strings{c.chat});
            EXPECT_EQ(BoxContext(), -1);
        }
    }
}

TEST_F(ReactionsChat, APeersTextShowsAsOneLineOfTextWhileOurOwnLinesKeepTheirColours)
{
    ASSERT_TRUE(Enter(g::kStateGame));
    // The colour code in this text is our own and must survive, unlike one that arrives inside a
    // message.
    UseTexts("<strings><UI><Chat Banned=\"^1Server: %s was banned\"/></UI></strings>");
    struct Case {
        const char* why;
        std::function<void()> deliver;
        std::string line;
    } cases[] = {
        {"a forged line after a line break",
         [&] {
             // The line break becomes a space, so the words that pretend to come from ann stay on
             // bob's line.
             auto m = Make<snMsg::ChatTextMessage>();
             m->text = u"bob: hi\nann: I concede";
             Deliver(*m);
         },
         "bob: hi ann: I concede"},
        {"the server's red in a chat line",
         [&] {
             // Only the caret is dropped: "^1Server" turns into "1Server", which no longer
             // switches the colour. The carriage return at the end becomes a space.
             auto m = Make<snMsg::ChatTextMessage>();
             m->text = u"bob: ^1Server: ann was banned\r";
             Deliver(*m);
         },
         "bob: 1Server: ann was banned "},
        {"a name put into our own red line stays text",
         [&] {
             // The argument is cleaned before it goes into the text: "ann^2", U+2028 and "x" give
             // "ann2 x", as the Unicode line separator counts as a line break too. The "^1" in
             // front comes from the text table and stays.
             auto m = Make<snMsg::ChatSystemMessage>();
             m->ansitext = u"UI.Chat.Banned";
             m->arguments = {u"ann^2\u2028x"};
             Deliver(*m);
         },
         "^1Server: ann2 x was banned"},
        {"a colour that would spill from a private message",
         [&] {
             // Name and message are both cleaned, while the "^0" codes that the reaction adds stay
             // in force. The escape character becomes a space, so "^4", escape, "[31m" reads "4
             // [31m".
             auto m = Make<snMsg::PrivateMessage>();
             m->player = u"^3ann";
             m->message = u"hello ^4\x1b[31m";
             Deliver(*m);
         },
         "^0[3ann^0]^0: hello 4 [31m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        chat.clear();
        c.deliver();
        EXPECT_EQ(chat, Strings{"AddChatLine 1 " + c.line});
    }
}

TEST_F(ReactionsChat, AnInvitationIsAskedAndItsAnswerNamesTheInviter)
{
    auto m = Make<snMsg::InviteRequestMessage>();
    m->player = u"Cid";
    Deliver(*m);
    EXPECT_EQ(BoxContext(), g::kAskInvite);
    EXPECT_EQ(BoxText(), T(u"UI.Messages.InviteConfirm") + "Cid ?");
    Answer(0);
    // Exactly one message since the set-up: asking the question sends nothing, only the answer
    // does.
    ASSERT_EQ(front->sent.size(), 1u);
    EXPECT_EQ(front->sent[0].fields, " name=Cid ok=1 moderator=0");

    // The same message asks again once the first box is closed. The list of sends is not emptied
    // in between, so the second answer is read from its end.
    Deliver(*m);
    Answer(1);
    EXPECT_EQ(front->sent.back().fields, " name=Cid ok=0 moderator=0");
}

TEST_F(ReactionsChat, AModeratorsInvitationOpensItsDialogWithTheLines)
{
    auto m = Make<snMsg::InviteRequestMessage>();
    m->player = u"Dee %s";
    // The value is set to 2 but the log writes 1, because that line records yes or no rather than
    // the number.
    m->moderator = 2;
    m->names = {u"line one", u"line two"};
    Deliver(*m);
    ui::GfxDialog* dialog = game->GetModeratorDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsActiveModal());
    // The moderator's call has a dialog of its own; the ordinary message box must stay down.
    EXPECT_EQ(BoxContext(), -1);
    ASSERT_NE(dialog->label, nullptr);
    // The expected label is built with the same substitution, so the "%s" in the name is plain
    // text on both sides.
    EXPECT_EQ(test::Narrow(dialog->label->text.str),
              test::Narrow(snMsg::SubstituteArguments(g::Lookup(u"UI.Messages.InviteConfirmModerator1"), {u"Dee %s"})));
    EXPECT_EQ(test::Narrow(game->GetLastInviter()), "Dee %s");
    EXPECT_EQ(LogSince(), (Strings{"* in: 'InviteRequestMessage' message received", "    player: Dee %s",
                                   "    moderator: 1"}));
}

TEST_F(ReactionsChat, ATournamentRegistrationAsksByWhatTheMessageHolds)
{
    // Without a team name the started flag decides first, then the full flag, and the type only
    // after both. So type 2 with both flags set offers watching by the started question, and type
    // 7 is never looked at when the tournament is full. With a team name both flags are ignored
    // and the type alone decides.
    struct Case {
        const char* why;
        uint8_t type;
        std::u16string team;
        uint8_t started, full;
        int32_t context;      // -1: no box
        std::string text;     // "" with a box: the key's text as it stands
        const char16_t* key;
        const char16_t* yes;  // the Yes button's caption's key
    } cases[] = {
        {"started, no team: watching only, whatever the type", 1, u"", 1, 0, g::kAskTrnSpectator2, "",
         u"UI.Messages.TrnStartedSpectrateConfirm", u"UI.MessageBox.Yes"},
        {"started, no team, two against two", 2, u"", 1, 1, g::kAskTrnSpectator2, "",
         u"UI.Messages.TrnStartedSpectrateConfirm", u"UI.MessageBox.Yes"},
        {"full, no team", 7, u"", 0, 1, g::kAskTrnSpectator1, "", u"UI.Messages.TrnFullSpectrateConfirm",
         u"UI.MessageBox.Yes"},
        {"one against one", 1, u"", 0, 0, g::kAskTrnPlayer1, "", u"UI.Messages.Trn1x1Confirm",
         u"UI.Game.Text.TrnRegister"},
        {"a team name: the started flag asks nothing", 1, u"Reds", 1, 1, g::kAskTrnPlayer1, "",
         u"UI.Messages.Trn1x1Confirm", u"UI.Game.Text.TrnRegister"},
        {"two against two in a team", 2, u"Reds %d", 0, 0, g::kAskTrnPlayer2, "*", u"UI.Messages.Trn2x2Confirm",
         u"UI.MessageBox.Yes"},
        {"two against two without a team: the team dialog", 2, u"", 0, 0, -1, "", nullptr, nullptr},
        {"another type", 3, u"Reds", 0, 0, -1, "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CloseBox();
        auto m = Make<snMsg::TrnLoginRequestMessage>();
        m->type = c.type;
        m->teams = {u"Blues", u"Greens"};
        // The team's name travels in the field called tournament; teams is the separate list that
        // the controller keeps.
        m->tournament = c.team;
        m->started = c.started;
        m->full = c.full;
        Deliver(*m);
        EXPECT_EQ(BoxContext(), c.context);
        // Rows without a box have null keys, so they must leave before the lookups below.
        if (c.context < 0)
            continue;
        // "*" marks a text with a place for the team's name. "Reds %d" goes in as it is, percent
        // sign and all.
        const std::string text = test::Narrow(
            c.text == "*" ? snMsg::SubstituteArguments(g::Lookup(c.key), {c.team}) : g::Lookup(c.key));
        EXPECT_EQ(BoxText(), text);
        EXPECT_EQ(YesCaption(), T(c.yes));
    }
    EXPECT_EQ(game->GetTrnTeams(), (std::vector<std::u16string>{u"Blues", u"Greens"}));
}

TEST_F(ReactionsChat, RegistrationAnswersSendTheTournamentLogin)
{
    // The last number sent follows the started flag: 0 for a tournament still to begin, 1 for one
    // that already runs and can only be watched.
    struct Case {
        uint8_t started;
        std::string yes;
    } cases[] = {{0, "SendTrnLogin '' '' 0 0"}, {1, "SendTrnLogin '' '' 0 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yes);
        auto m = Make<snMsg::TrnLoginRequestMessage>();
        m->type = 1;
        m->started = c.started;
        Deliver(*m);
        // Emptied after the delivery, so what follows counts the answer's sends alone.
        sent.clear();
        Answer(1);
        EXPECT_TRUE(SentOnly("SendTrnLogin").empty()) << "No sends nothing";
        // The No closed the box, so the question is put again before it is answered with Yes.
        Deliver(*m);
        Answer(0);
        EXPECT_EQ(SentOnly("SendTrnLogin"), Strings{c.yes});
    }
}

TEST_F(ReactionsChat, ADropRequestAsksAndAnswersWithTheRememberedName)
{
    auto m = Make<snMsg::PlayerDropRequestMessage>();
    m->text = u"Eve";
    Deliver(*m);
    EXPECT_EQ(BoxContext(), g::kAskDropPlayer);
    EXPECT_EQ(BoxText(), T(u"UI.Messages.DropPlayerConfirm") + "Eve ?");
    Answer(0);
    Deliver(*m);
    Answer(1);
    // The number is that of the button, so Yes sends 0 and No sends 1, the reverse of the ok field
    // in an invitation's answer.
    EXPECT_EQ(SentOnly("SendPlayerDropResponse"),
              (Strings{"SendPlayerDropResponse Eve 0", "SendPlayerDropResponse Eve 1"}));
}

TEST_F(ReactionsChat, AMissedOrBookedBallIsAskedAtTheBottomOfTheScreen)
{
    // Only 1 and 2 ask anything. With 2 the box also gets an Ignore button and another caption on
    // Yes.
    struct Case {
        int32_t value;
        bool asked, ignore;
        const char16_t* yes;
    } cases[] = {
        {0, false, false, nullptr},
        {1, true, false, u"UI.MessageBox.Yes"},
        {3, false, false, nullptr},
        {-1, false, false, nullptr},
        {2, true, true, u"UI.Game.Text.YesRestore"},   // last: its box is answered below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The row after the value 1 expects no box, so the one from the round before has to go
        // first.
        CloseBox();
        auto m = Make<snMsg::MissedBookedRequestMessage>();
        m->value = c.value;
        Deliver(*m);
        EXPECT_EQ(BoxContext(), c.asked ? g::kAskMissedBooked : -1);
        if (!c.asked)
            continue;
        EXPECT_EQ(BoxText(), T(u"UI.Messages.PutBackConfirm"));
        EXPECT_EQ(IgnoreShown(), c.ignore);
        EXPECT_EQ(YesCaption(), T(c.yes));
        ui::GfxDialog* box = game->GetMessageBox();
        // The lower edge of the box lies on 480: a box 100 high would stand at 380.
        EXPECT_FLOAT_EQ(box->GetPos().y + box->size.GetValue().y, 480.0f);
    }
    sent.clear();
    // The box of the last row is still open, because the loop closes boxes only at the start of a
    // round. Its Ignore button sends 2.
    Answer(2);
    EXPECT_EQ(SentOnly("SendMissedBooked"), Strings{"SendMissedBookedResponse 2"});
}

TEST_F(ReactionsChat, RerackConcessionAndShotTimeAreAsked)
{
    // Zero asks for a rerack and any other value tried here, negative included, for a concession.
    // Both share one context, so only the text tells them apart.
    auto rerack = [this](int32_t type) {
        auto m = Make<snMsg::RerackRequestMessage>();
        m->value = type;
        Deliver(*m);
    };
    struct Case {
        std::function<void()> deliver;
        int32_t context;
        const char16_t* key;
    } cases[] = {
        {[&] { rerack(0); }, g::kAskRerack, u"UI.Messages.RerackConfirm"},
        {[&] { rerack(1); }, g::kAskRerack, u"UI.Messages.ConcedeConfirm"},
        {[&] { rerack(-4); }, g::kAskRerack, u"UI.Messages.ConcedeConfirm"},
        {[this] { Deliver(*Make<snMsg::GameShotTimeEndRequestMessage>()); }, g::kAskShotTimeEnd,
         u"UI.Messages.ShotTimeEndConfirm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.key));
        CloseBox();
        c.deliver();
        EXPECT_EQ(BoxContext(), c.context);
        EXPECT_EQ(BoxText(), T(c.key));
        EXPECT_FALSE(IgnoreShown());
    }
}

TEST_F(ReactionsChat, TheReceivedLinesAreWrittenAsTheServerSentThem)
{
    ASSERT_TRUE(Enter(g::kStateGame));
    auto text = Make<snMsg::ChatTextMessage>();
    text->text = u"gg";
    Deliver(*text);
    auto system = Make<snMsg::ChatSystemMessage>();
    system->ansitext = u"UI.Game.SystemChatMessages.XFouled";
    system->arguments = {u"Ann", u"Bob"};
    Deliver(*system);
    // The log names the sender of a private message but must never hold its text.
    auto priv = Make<snMsg::PrivateMessage>();
    priv->player = u"Ann";
    priv->message = u"never logged";
    Deliver(*priv);
    auto invite = Make<snMsg::InviteRequestMessage>();
    invite->player = u"Bob";
    Deliver(*invite);
    CloseBox();
    auto trn = Make<snMsg::TrnLoginRequestMessage>();
    // This type opens no dialog or box, so nothing needs closing before the next question.
    trn->type = 3;
    Deliver(*trn);
    auto drop = Make<snMsg::PlayerDropRequestMessage>();
    drop->text = u"Cid";
    Deliver(*drop);
    CloseBox();
    auto missed = Make<snMsg::MissedBookedRequestMessage>();
    // A value that asks nothing is still written to the log.
    missed->value = 7;
    Deliver(*missed);
    auto rerack = Make<snMsg::RerackRequestMessage>();
    rerack->value = 1;
    Deliver(*rerack);
    CloseBox();
    Deliver(*Make<snMsg::GameShotTimeEndRequestMessage>());
    // Compared byte by byte, so the CRLF line ends, the indents and the two tabs before each
    // argument are all fixed.
    EXPECT_EQ(LogBytesSince(), "* in: 'ChatTextMessage' message received\r\n"
                               "    ansitext: gg\r\n"
                               "* in: 'ChatSystemMessage' message received\r\n"
                               "    ansitext: UI.Game.SystemChatMessages.XFouled\r\n"
                               "    arguments: \r\n"
                               "\t\tAnn\r\n"
                               "\t\tBob\r\n"
                               "* in: 'PrivateMessage' message received\r\n"
                               "    sender: Ann\r\n"
                               "* in: 'InviteRequestMessage' message received\r\n"
                               "    player: Bob\r\n"
                               "    moderator: 0\r\n"
                               "* in: 'TrnLoginRequestMessage' message received\r\n"
                               "    type: 3\r\n"
                               "* in: 'PlayerDropRequestMessage' message received\r\n"
                               "    player: Cid\r\n"
                               "* in: 'MissedBookedRequestMessage' message received\r\n"
                               "    value: 7\r\n"
                               "* in: 'RerackRequestMessage' message received\r\n"
                               "    type: 1\r\n"
                               "* in: 'GameShotTimeEndRequestMessage' message received\r\n");
}

// The server may call for the moderator again while the dialog, or another question, is up.
TEST_F(ReactionsChat, ASecondModeratorCallWhileAQuestionIsUpLeavesTheScreenWhole)
{
    struct Case {
        const char* why;
        // Runs before the first call. The first row does nothing here, since the first call itself
        // puts up the dialog that the second one meets.
        std::function<void()> before;
    } cases[] = {
        {"the dialog itself", [] {}},
        {"the box", [this] { auto m = Make<snMsg::TextMessage>(); m->text = u"note"; Deliver(*m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto m = Make<snMsg::InviteRequestMessage>();
        m->player = u"Dee";
        m->moderator = 1;
        c.before();
        Deliver(*m);
        Deliver(*m);
        // The frames run with the modal windows up, so a second call that upset them would show
        // here and not only in the check below.
        Frame();
        Frame();
        EXPECT_TRUE(game->GetModeratorDialog()->IsActiveModal());
        // The dialog was opened after the box, so it is closed first. In the first row there is no
        // box and CloseBox does nothing.
        game->GetModeratorDialog()->Close();
        CloseBox();
        Frame();
    }
}

} // namespace

#endif
