// The chat panel in a screen of its own: what Send and Enter hand to the server and what
// they leave, Clear history, the captions and the wrapping it sets up, the registry that
// the controller writes through, its clones and its windows that are gone.
#include "ChatLayout.h"
#include "GameFixture.h"

#include "game/app/windows/wnd_chat.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxMultilineText.h"
#include "ui/uiLayout.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

// Works a chat panel through mouse, key and direct calls, then compares the messages recorded in
// front->sent with the panel's history and entry line. SetUp brings the game online and loads the
// screen, so each test starts with a live panel. The screen handle keeps the window tree, while
// chat only points into it and must be renewed or dropped with it. Registry tests get the panel's
// index by scanning, because lines from outside are addressed by index and not by pointer.
constexpr uint32_t kChatTextId = 345;
// More entries than this test process ever has chat windows at once.
constexpr int32_t kRegistryScan = 64;

class ChatWindowTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Goes before Build, so that the game is not built over a params.xml left in the folder.
        std::filesystem::remove(folder.Native("params.xml"));
        Build();
        game->SetUpToDate(true);
        // A fatal assertion inside a helper only leaves that helper. The wrapper makes SetUp stop
        // too, instead of loading a panel into a game that never came online.
        ASSERT_NO_FATAL_FAILURE(Online());
        Load(gametest::ChatLayout());
    }
    void TearDown() override
    {
        // Lets go of the windows while the game they belong to still stands. The base TearDown
        // must come last.
        screen = nullptr;
        GameFixture::TearDown();
    }
    void Load(const std::string& layout)
    {
        folder.Write(gametest::kChatLayoutFile, layout);
        // The new layout is read before the assignment lets go of the earlier screen, so on a
        // second Load both panels exist for a moment. A test that wants the old index used again
        // must drop the screen first.
        screen = ui::LoadLayout(x::ToWide(gametest::kChatLayoutFile));
        ASSERT_NE(screen, nullptr);
        chat = ui::FindChildAs<g::WndChat>(screen.GetPtr(), gametest::kChatPanelId);
        ASSERT_NE(chat, nullptr);
    }
    ui::GfxEdit* Entry() const { return chat->GetEntry(); }
    ui::GfxMultilineText* History() const { return chat->GetHistory(); }
    ui::Window* Child(int32_t index) const { return chat->GetChild(index); }
    // Gives the first index below kRegistryScan that leads to this very window, or -1 when none
    // does, as for a clone.
    static int32_t IndexOf(const g::WndChat* window)
    {
        for (int32_t i = 0; i < kRegistryScan; ++i)
            if (g::WndChat::GetChat(i) == window)
                return i;
        return -1;
    }
    // One frame of the screen; what reached its owner.
    ui::EventList Update()
    {
        ui::EventList events;
        screen->Update(events);
        return events;
    }
    void MouseTo(ui::Window* window)
    {
        // The middle of the window, cut to whole pixels: edges at 20 and 160 put the mouse at 90.
        const ui::Rect r = window->GetScreenRect();
        zo::GetMouse()->x = int32_t((r.left + r.right) / 2);
        zo::GetMouse()->y = int32_t((r.top + r.bottom) / 2);
    }
    // A click on the window, as the player makes it; the events its owner saw.
    ui::EventList ClickOnChild(ui::Window* window)
    {
        Step();
        MouseTo(window);
        // This frame shows the screen the mouse over the window before the click is made. Its
        // events are thrown away; the caller gets only those of the last Update.
        Update();
        Click();
        Step();
        MouseTo(window);
        return Update();
    }
    ui::EventList PressEnter()
    {
        Press(pf::kKeyEnter);
        Step();
        ui::EventList events = Update();
        // The key is let go and one more frame run, so that the next case starts with Enter up.
        // The events returned are those of the frame in which it was down.
        Release(pf::kKeyEnter);
        Step();
        Update();
        return events;
    }
    std::vector<std::string> ChatSent() const
    {
        std::vector<std::string> out;
        // Keeps only the chat messages, so other traffic recorded in the meantime does not disturb
        // the comparison.
        for (const auto& s : front->sent)
            if (s.id == kChatTextId)
                out.push_back(s.fields);
        return out;
    }
    // Whether a click of one of the panel's own controls reached the screen's owner.
    bool OwnerSawAClickOfThePanel(const ui::EventList& events) const
    {
        // Senders are compared by address and not by id, since the panel's children share their
        // ids with commands of a screen.
        for (const ui::Event& e : events)
            for (int32_t i = 0; i < chat->GetChildCount(); ++i)
                if (e.code == ui::kEventClick && e.sender == static_cast<ui::BaseObject*>(Child(i)))
                    return true;
        return false;
    }

    x::H<ui::Window> screen;
    g::WndChat* chat = nullptr;
};

TEST_F(ChatWindowTest, LoadingEmptiesTheEntryCaptionsTheButtonsAndWrapsTheHistory)
{
    EXPECT_EQ(Entry()->GetText(), u"");
    EXPECT_EQ(x::DynamicCast<ui::GfxButton>(Child(g::WndChat::kSend))->text.str, g::Lookup(u"UI.Menu.Club.Bar.BtnSend"));
    EXPECT_EQ(x::DynamicCast<ui::GfxButton>(Child(g::WndChat::kClearHistory))->text.str,
              g::Lookup(u"UI.Menu.Club.Bar.BtnClearHistory"));
    EXPECT_TRUE(History()->GetWrapText()) << "the layout said no; the panel always wraps";
    EXPECT_GE(IndexOf(chat), 0) << "a panel from a layout is in the registry";
}

TEST_F(ChatWindowTest, SendAndEnterHandTheLineOnUnchangedAndEmptyIt)
{
    struct Case {
        const char* why;
        const char16_t* typed;
        bool byEnter;
        std::vector<std::string> sent;
    } cases[] = {
        {"Enter on an empty line", u"", true, {}},
        {"Send on an empty line", u"", false, {}},
        {"Enter", u"hello all", true, {" ansitext=hello all"}},
        {"Send", u"good shot", false, {" ansitext=good shot"}},
        {"blanks are text", u"  ", false, {" ansitext=  "}},
        {"no format is applied", u"100%s %d", true, {" ansitext=100%s %d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case counts only its own messages, not those of the case before.
        front->sent.clear();
        Entry()->SetString(c.typed);
        ui::EventList seen;
        if (c.byEnter) {
            // Enter is meant for the focused line. Without this check, the empty-line case would
            // pass even if the key had reached nothing.
            ASSERT_TRUE(Entry()->SetFocus());
            seen = PressEnter();
        } else {
            seen = ClickOnChild(Child(g::WndChat::kSend));
        }
        EXPECT_EQ(ChatSent(), c.sent);
        EXPECT_EQ(Entry()->GetText(), u"");
        EXPECT_TRUE(History()->lines.empty()) << "what is sent shows when the server sends it back";
        EXPECT_FALSE(OwnerSawAClickOfThePanel(seen)) << "the panel's ids are no commands of the screen";
    }
}

TEST_F(ChatWindowTest, ClearHistoryEmptiesOnlyTheHistory)
{
    const int32_t index = IndexOf(chat);
    ASSERT_GE(index, 0);
    g::WndChat::AddChatLine(index, u"first");
    g::WndChat::AddChatLine(index, u"second\nthird");
    // The line break splits the second call in two: one line from the first call and two from the
    // second make three.
    ASSERT_EQ(History()->lines.size(), 3u);
    Entry()->SetString(u"not sent yet");
    front->sent.clear();
    ClickOnChild(Child(g::WndChat::kClearHistory));
    EXPECT_TRUE(History()->lines.empty());
    EXPECT_EQ(Entry()->GetText(), u"not sent yet");
    EXPECT_TRUE(ChatSent().empty());
    EXPECT_EQ(IndexOf(chat), index) << "the panel keeps its entry";
    // Uses the index taken before the click, which proves that clearing left the panel reachable
    // through it.
    g::WndChat::AddChatLine(index, u"fourth");
    EXPECT_EQ(History()->lines.size(), 1u);
}

TEST_F(ChatWindowTest, ClearChatEmptiesTheHistoryAndTheEntry)
{
    const int32_t index = IndexOf(chat);
    g::WndChat::AddChatLine(index, u"a line");
    Entry()->SetString(u"typed");
    // Unlike the Clear history button, this call also wipes what is typed but not yet sent.
    g::WndChat::ClearChat(index);
    EXPECT_TRUE(History()->lines.empty());
    EXPECT_EQ(Entry()->GetText(), u"");
}

TEST_F(ChatWindowTest, AClonedPanelReceivesNothingButWorksOnItsOwn)
{
    const int32_t index = IndexOf(chat);
    // The handle keeps the copy alive for the test; clone below is only a typed view of the same
    // window.
    x::H<ui::Window> copy(chat->Clone());
    auto* clone = x::DynamicCast<g::WndChat>(copy.GetPtr());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(IndexOf(clone), -1);
    g::WndChat::AddChatLine(index, u"to the original");
    EXPECT_EQ(History()->lines.size(), 1u);
    ASSERT_NE(clone->GetHistory(), nullptr);
    EXPECT_TRUE(clone->GetHistory()->lines.empty());

    // The copy's buttons are its own: its Clear history leaves the original's lines.
    clone->GetHistory()->AddText(u"the copy's", true);
    auto* clear = x::DynamicCast<ui::GfxButton>(clone->GetChild(g::WndChat::kClearHistory));
    ASSERT_NE(clear, nullptr);
    // The copy is in no screen, so no mouse click can reach its button. The handler is fired
    // directly.
    clear->onClick.Fire(clear);
    EXPECT_TRUE(clone->GetHistory()->lines.empty());
    EXPECT_EQ(History()->lines.size(), 1u);
}

TEST_F(ChatWindowTest, LinesForAPanelThatIsGoneOrAnIndexOutsideAreDropped)
{
    const int32_t index = IndexOf(chat);
    ASSERT_GE(index, 0);
    screen = nullptr;
    chat = nullptr;
    EXPECT_EQ(g::WndChat::GetChat(index), nullptr);
    // The stale index, both neighbours of the valid range, 64000 and the extremes of the type.
    // There is nothing left to compare, so the check is that every call returns.
    for (int32_t i : {index, -1, kRegistryScan * 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(i);
        g::WndChat::AddChatLine(i, u"nobody reads this");
        g::WndChat::ClearChat(i);
    }
    // A screen made again gets the place of the one that went, so the controller's
    // indices keep their meaning.
    Load(gametest::ChatLayout());
    EXPECT_EQ(IndexOf(chat), index);
    EXPECT_TRUE(History()->lines.empty());
}

TEST_F(ChatWindowTest, APanelWithoutItsEntryLineSendsNothing)
{
    // Replaces the screen from SetUp, and chat with it, by one whose second child is a label.
    // GetEntry must then give null and not the label.
    Load(gametest::ChatLayout(false));
    EXPECT_EQ(chat->GetEntry(), nullptr);
    front->sent.clear();
    ClickOnChild(Child(g::WndChat::kSend));
    // The button and the direct call are separate ways into sending, and both must cope with a
    // null entry.
    chat->Send();
    EXPECT_TRUE(ChatSent().empty());
    g::WndChat::AddChatLine(IndexOf(chat), u"still shown");
    EXPECT_EQ(History()->lines.size(), 1u);
}

TEST_F(ChatWindowTest, APressOnTheHistoryOrTheEntryGivesItTheFocus)
{
    // The entry comes twice so that the focus is seen to move in both directions.
    for (int32_t index : {g::WndChat::kEntry, g::WndChat::kHistory, g::WndChat::kEntry}) {
        SCOPED_TRACE(index);
        ClickOnChild(Child(index));
        EXPECT_EQ(ui::FocusWindow, Child(index));
    }
}

} // namespace

#endif
