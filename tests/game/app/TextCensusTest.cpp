// Every text the screens and dialogs of the controller show comes from the text table,
// and every key they ask for is in the shipped English file: with a table whose every
// value is its own key in brackets, each caption shown is such a marker.
#include "ChatLayout.h"
#include "GameFixture.h"

#include "base/xPackFile.h"
#include "base/xml/xXmlDocument.h"
#include "game/app/club/club_sub_state.h"
#include "game/app/windows/options_dialog.h"
#include "game/app/screens/state_club.h"
#include "game/app/windows/wnd_buddy_list.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiLayout.h"

#include <regex>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

// The shipped table with each value replaced by "[key]".
std::string Markers(const x::xml::Tag& tag, const std::string& prefix)
{
    std::string out = "<" + test::Narrow(tag.name);
    for (const x::xml::Attribute& attribute : tag.attributes)
        out += " " + test::Narrow(attribute.name) + "=\"[" + prefix + test::Narrow(attribute.name) + "]\"";
    out += ">";
    for (const x::H<x::xml::Tag>& child : tag.children)
        if (child)
            out += Markers(*child, prefix + test::Narrow(child->name) + ".");
    return out + "</" + test::Narrow(tag.name) + ">";
}

class TextCensus : public GameFixture {
protected:
    std::u16string TextFile() override
    {
        x::xml::Document shipped;
        shipped.Parse(x::file::ReadText(u"language\\english\\strings.xml"));
        folder.Write("markers.xml", Markers(shipped.root, ""));
        return u"markers.xml";
    }

    // The captions of the tree, with the window that shows each.
    static void Collect(ui::Window* window, std::vector<std::pair<std::string, std::string>>& out)
    {
        if (!window)
            return;
        auto add = [&](ui::Window* w, const std::u16string& text) {
            if (!text.empty())
                out.push_back({test::Narrow(w->name), test::Narrow(text)});
        };
        // What an edit holds is the player's, not a caption.
        if (auto* label = x::DynamicCast<ui::GfxLabel>(window); label && !x::DynamicCast<ui::GfxEdit>(window))
            add(window, label->text.str);
        if (auto* button = x::DynamicCast<ui::GfxButton>(window))
            add(window, button->text.str);
        if (auto* dialog = x::DynamicCast<ui::GfxDialog>(window))
            for (ui::Window* part : {(ui::Window*)dialog->label.GetPtr(), (ui::Window*)dialog->buttonOk.GetPtr(),
                                     (ui::Window*)dialog->buttonCancel.GetPtr(),
                                     (ui::Window*)dialog->buttonIgnore.GetPtr()})
                Collect(part, out);
        for (const x::H<ui::Window>& child : window->childs)
            Collect(child.GetPtr(), out);
    }
};

TEST_F(TextCensus, EveryCaptionOfTheScreensAndDialogsIsATextOfTheTable)
{
    Build();   // a key missing from the shipped file would end the construction
    game->ShowModeratorInvitation(u"Ann", {u"a line"});
    game->GetModeratorDialog()->Close();
    game->ShowMessageBox(u"", g::kBoxYesNoIgnore, g::kAskNothing);
    std::vector<std::pair<std::string, std::string>> captions;
    for (int32_t id : {g::kStateStart, g::kStateLogin, g::kStateLobby, g::kStateExit})
        Collect(game->GetState(id)->GetMenu(), captions);
    // The club's menu and the panels of its places, whether in the menu or not.
    auto* club = dynamic_cast<g::ClubState*>(game->GetState(g::kStateClub));
    ASSERT_NE(club, nullptr);
    Collect(club->GetMenu(), captions);
    for (int32_t mode = 0; mode < g::kClubModeCount; ++mode)
        Collect(club->GetSubState(mode), captions);
    // The chat panel's captions, from a screen that holds one.
    folder.Write(gametest::kChatLayoutFile, gametest::ChatLayout());
    const x::H<ui::Window> chatScreen = ui::LoadLayout(x::ToWide(gametest::kChatLayoutFile));
    ASSERT_NE(chatScreen, nullptr);
    Collect(chatScreen.GetPtr(), captions);
    // The warnings page takes its captions when it is shown.
    game->ShowPlayerWarnings();
    game->GetPlayerWarningsDialog()->Close();
    for (ui::GfxDialog* dialog : {game->GetMessageBox(), game->GetHelpDialog(), game->GetModeratorDialog(),
                                  game->GetPlayerInfoDialog(), game->GetPlayerWarningsDialog(),
                                  game->GetTournamentSchedule(), game->GetTournamentLadder(), game->GetTeamLogin()}) {
        ASSERT_NE(dialog, nullptr);
        Collect(dialog, captions);
    }
    // The player dialogs with their lists' headers, and the add-buddy dialog as it opens.
    for (ui::GfxDialog* dialog : {game->GetPlayersOnlineDialog(), game->GetBuddyListDialog(),
                                  game->GetRegisteredPlayersDialog(), game->GetPrivateMessageDialog(),
                                  game->GetKickDialog(), game->GetInviteDialog()}) {
        ASSERT_NE(dialog, nullptr);
        Collect(dialog, captions);
    }
    auto* buddies = x::DynamicCast<g::WndBuddyList>(game->GetBuddyListDialog());
    ASSERT_NE(buddies, nullptr);
    buddies->ShowAddDialog();
    Collect(buddies->GetAddDialog(), captions);
    // The table screen's options.
    const g::OptionsDialog options;
    ASSERT_NE(options.GetDialog(), nullptr);
    Collect(options.GetDialog(), captions);
    // The loading screen adds its dots to the waiting text.
    const std::regex marker(R"(\[[A-Za-z0-9.]+\]\.{0,3})");
    for (const auto& [window, text] : captions) {
        SCOPED_TRACE(window);
        EXPECT_TRUE(std::regex_match(text, marker)) << text;
    }
    EXPECT_GE(captions.size(), 90u) << "the census saw the screens";
}

} // namespace

#endif
