/*
 * Fills the rows of the player lists and runs the popup menu opened on a row. SetPlayer turns a
 * player record and the list's mode into labels, colours and icons, and drops the remembered
 * source. RememberSource stores the values a row depends on, and Shows compares them with a
 * record, which tells whether the row is still up to date. The row types set different role tables
 * and inherit the rest. A context press builds the menu and leaves the name in one process-wide
 * target, which later passes the choice to the game.
 */
#include "game/app/windows/player_list.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "base/xStr.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/frame/zoProgram.h"
#include "game/app/controller/game.h"
#include "game/app/net/net_session.h"
#include "game/protocol/peer_text.h"
#include "ui/uiGfxContextMenu.h"

#include <map>

namespace g {

namespace {

constexpr char16_t kPopupLayout[] = u"ui\\PopupMenu.xml";
constexpr char16_t kCutMark[] = u"...";
constexpr char16_t kOffline[] = u"offline";
const x::Vector4_<float> kIconRect{0, 0, 15, 12};
const x::Color4_<float> kNoPicture{0, 0, 0, 0};
const x::Color4_<float> kMenuTextColour{0, 0, 0, 1};
const x::Color4_<float> kMenuDisabledColour{0.5f, 0.5f, 0.5f, 1};

//                                       icon   name  club  team  ranking  status  table
constexpr std::array<int32_t, 7> kPlayerRoles{0,    1,    -1,   -1,   2,       3,      4};
// An entry of -1 marks a part this kind of row does not have, and the others count up from 0
// without gaps. Giving the buddy row a club at 2 therefore moves ranking, status and table from 2,
// 3, 4 to 3, 4, 5.
constexpr std::array<int32_t, 7> kBuddyRoles{0,     1,    2,    -1,   3,       4,      5};
constexpr std::array<int32_t, 7> kRegRoles{0,       1,    -1,   2,    3,       4,      5};


// Clears the colour along with the picture, so a row that is filled again keeps nothing of the
// former player's icon.
void RemovePicture(ui::GfxImage* image)
{
    if (!image)
        return;
    image->image = nullptr;
    image->color.SetOffset(kNoPicture);
}

// The six icons are looked up once a process and shared by every row: finding a file by
// its pattern in the packs costs more than the rest of a row.
x::H<zo::Image> IconPicture(const char16_t* fileName)
{
    // A lookup that failed leaves an empty handle in the map, so the next row that wants the icon
    // tries to load it again.
    static std::map<std::u16string, x::H<zo::Image>> pictures;
    x::H<zo::Image>& picture = pictures[fileName];
    if (!picture)
        picture = ui::LoadInterfaceImage(fileName, kIconRect);
    return picture;
}

// A picture that is missing or does not read leaves the icon plain; a row never fails.
void ShowPicture(ui::GfxImage* image, const char16_t* fileName)
{
    if (!image)
        return;
    image->image = IconPicture(fileName);
    image->color.SetOffset({1, 1, 1, 1});
    image->stretchImage = false;
}

void SetLabel(ui::GfxLabel* label, const std::u16string& text)
{
    if (label)
        label->SetText(text);
}

bool ModeIn(int32_t mode, std::initializer_list<int32_t> modes)
{
    for (int32_t m : modes)
        if (m == mode)
            return true;
    return false;
}

// Tables count from 0 in the record and from 1 on screen, and a negative one means no table. Table
// 4 with a nonzero smallValue reads "5 *".
std::u16string TableText(const PlayerInfo& record)
{
    if (record.table < 0)
        return Lookup(u"UI.Game.Text.NA");
    return x::IntToStr(record.table + 1) + (record.smallValue != 0 ? u" *" : u"");
}

// The popup's choice comes after the row may have been rebuilt away: the menu tells one
// receiver that outlives every row, with the name it was opened for.
struct PopupTarget {
    std::u16string name;
    void OnChosen(int32_t id);
};

PopupTarget& Target()
{
    // There is one target for the whole process, so opening another popup replaces the name held
    // for the one before.
    static PopupTarget target;
    return target;
}

enum PopupItem : int32_t { kViewInfo = 1, kAddBuddy = 2, kPrivateMessage = 3, kKick = 4, kInvite = 5 };

struct PopupEntry {
    int32_t id;
    const char16_t* key;
    bool separator;   // a line below it
};
const PopupEntry kPopupEntries[] = {
//    id                text key                                 separator after
    { kViewInfo,        u"UI.Game.Text.ViewPlayerInfo",          false },
    { kAddBuddy,        u"UI.Game.Text.AddToBuddyList",          true  },
    { kPrivateMessage,  u"UI.Game.Text.SendPrivateMessage",      false },
    { kKick,            u"UI.Game.Text.KickPlayer",              true  },
    { kInvite,          u"UI.Game.Text.InvitePlayer",            false },
};

// The information page asks the server for the player; the page shows what comes back.
void ViewPlayerInfo(Game& game, const std::u16string& name) { game.ShowPlayerInfo(name); }

// Decides whether an entry is enabled or greyed out when the menu is built. OnChosen does not ask
// again, so the answer is as old as the menu.
bool Selectable(Game& game, int32_t id, const std::u16string& name)
{
    const bool self = name == game.GetLogin();
    switch (id) {
    case kViewInfo: return game.FindPlayer(name) != nullptr;
    case kAddBuddy: return !self && !game.IsBuddy(name);
    case kPrivateMessage: return !self && game.FindPlayer(name) != nullptr;
    // Kick and invite share this rule: the player is someone else, the game is in kStateGame, and
    // the user's own record exists with a nonzero smallValue.
    default: {
        const PlayerInfo* own = game.FindPlayer(game.GetLogin());
        return !self && game.GetStateId() == kStateGame && own && own->smallValue != 0;
    }
    }
}

// Fetches the game anew, because the choice arrives some time after the menu was built and there
// may be no game by then.
void PopupTarget::OnChosen(int32_t id)
{
    Game* game = GetGame();
    if (!game)
        return;
    switch (id) {
    case kViewInfo: ViewPlayerInfo(*game, name); break;
    case kAddBuddy: game->SendAddBuddy(name); break;
    case kPrivateMessage: game->ShowPrivateMessageDialog(name); break;
    case kKick: game->SendKickPlayer(name); break;
    case kInvite: game->SendGameInvite(name); break;
    default: break;
    }
}

} // namespace

// Returns null for type 0 and for unknown types. SetPlayer relies on that to remove the icon
// instead of asking for a file.
const char16_t* MembershipIcon(int32_t playerType)
{
    switch (playerType) {
    case 1: return u"ui\\menu\\img_player_visitor.*";
    case 2: return u"ui\\menu\\img_player_member.*";
    case 3: return u"ui\\menu\\img_player_director.*";
    case 4: return u"ui\\menu\\img_player_chairman.*";
    default: return nullptr;
    }
}

// --- rows ---------------------------------------------------------------------------------

void PlayerListNode::DescribeClass(x::StdClass& cls) { cls.Register(u"PlayerListNode", &x::NewObject<PlayerListNode>); }

PlayerListNode::PlayerListNode() : roles_(kPlayerRoles) {}

// The remembered source goes along with the copy, so Shows answers for the copy just as it does
// for the original.
PlayerListNode::PlayerListNode(const PlayerListNode& other)
    : x::ImplementType<PlayerListNode, ui::GfxList::Node>(other), roles_(other.roles_), source_(other.source_)
{
}

void BuddyListNode::DescribeClass(x::StdClass& cls) { cls.Register(u"BuddyListNode", &x::NewObject<BuddyListNode>); }

// The base constructor has already set the player roles, so this assignment in the body replaces
// them. The copy constructors need no such line, since the base copies roles_.
BuddyListNode::BuddyListNode() { roles_ = kBuddyRoles; }

BuddyListNode::BuddyListNode(const BuddyListNode& other) : x::ImplementType<BuddyListNode, PlayerListNode>(other) {}

void RegPlayersNode::DescribeClass(x::StdClass& cls) { cls.Register(u"RegPlayersNode", &x::NewObject<RegPlayersNode>); }

RegPlayersNode::RegPlayersNode() { roles_ = kRegRoles; }

RegPlayersNode::RegPlayersNode(const RegPlayersNode& other) : x::ImplementType<RegPlayersNode, BuddyListNode>(other) {}

// The result is a colour in three bits, which SetPlayer unpacks: bit 0 is red, bit 1 green, bit 2
// blue. Visitors get 0, black, whatever their rating. A rating of 1500 gives 5, red and blue; 2201
// gives 3, red and green. Each upper bound belongs to the lower class, so 1400 is still 2.
int32_t PlayerListNode::RatingClass(int32_t rating, bool visitor)
{
    if (visitor)
        return 0;
    if (rating <= 999)
        return 1;
    if (rating <= 1400)
        return 2;
    if (rating <= 1800)
        return 5;
    if (rating <= 2200)
        return 6;
    return 3;
}

// Returns the name whole when it fits or when there is no font to measure with; otherwise cuts it
// and adds the mark.
std::u16string PlayerListNode::FitName(const ui::GfxLabel& label, const std::u16string& name, float width)
{
    const zo::Font* font = label.text.font.GetPtr();
    if (!font)
        return name;
    const float scale = const_cast<ui::GfxLabel&>(label).text.scale.GetValue();
    if (font->GetTextWidth(name.c_str(), scale) <= width)
        return name;
    size_t fits = 0;
    float used = 0;
    // Adds up the widths of single characters until the next one would pass the limit; fits ends
    // as the number that stayed within it.
    for (; fits < name.size(); ++fits) {
        const char16_t one[2] = {name[fits], 0};
        used += font->GetTextWidth(one, scale);
        if (used > width)
            break;
    }
    // The last three fitting characters make room for the three dots: with 10 fitting, 7 remain
    // and the mark follows. With two or fewer the subtraction would wrap below zero, so the name
    // is returned uncut.
    if (fits <= 2)
        return name;
    return name.substr(0, fits - 3) + kCutMark;
}

// Must run after SetPlayer, which resets source_; called before it, the record would be forgotten
// and Shows would answer false.
void PlayerListNode::RememberSource(const PlayerInfo& record, int32_t mode, float width)
{
    const Game* game = GetGame();
    // The initialisers follow the order of Source's members. The last two hold the club facts that
    // SetPlayer takes from the game and not from the record, since a change in them alters the row
    // too.
    source_ = Source{record.name,
                     record.firstText,
                     record.secondText,
                     record.playerType,
                     record.rating,
                     record.thirdInteger,
                     record.table,
                     record.smallValue,
                     mode,
                     width,
                     game,
                     game && game->GetClubType() != 0,
                     game && record.firstText == game->GetClubName()};
}

// Compares everything SetPlayer draws from, so a value newly used there has to be added here and
// in RememberSource, or a row could be taken as current when it is not. The width is compared
// exactly, because it decides where the name is cut.
bool PlayerListNode::Shows(const PlayerInfo& record, int32_t mode, float width) const
{
    if (!source_)
        return false;
    const Source& s = *source_;
    const Game* game = GetGame();
    return s.name == record.name && s.club == record.firstText && s.team == record.secondText &&
           s.playerType == record.playerType && s.rating == record.rating && s.ranking == record.thirdInteger &&
           s.table == record.table && s.smallValue == record.smallValue && s.mode == mode && s.width == width &&
           s.game == game && s.clubRanking == (game && game->GetClubType() != 0) &&
           s.ownClub == (game && record.firstText == game->GetClubName());
}

// The mode selects which columns are written; a label the mode does not use is left untouched,
// while table and status are set or cleared in every mode.
void PlayerListNode::SetPlayer(const PlayerInfo& record, int32_t mode, float width)
{
    source_.reset();
    Game* game = GetGame();
    ui::GfxLabel* name = GetNameLabel();
    ui::GfxImage* icon = GetMembershipIcon();
    ui::GfxImage* status = GetStatusIcon();
    ui::GfxLabel* table = GetTableLabel();
    // A record with type 0 or without a club text is drawn as offline: the name uncut, no icons,
    // and no rating colour applied.
    if (record.playerType == 0 || record.firstText.empty() || !name) {
        SetLabel(name, snMsg::ShownPeerText(record.name, snMsg::PeerControls::Spaced));
        SetLabel(table, kOffline);
        RemovePicture(icon);
        RemovePicture(status);
        return;
    }
    name->SetText(FitName(*name, snMsg::ShownPeerText(record.name, snMsg::PeerControls::Spaced), width));
    const int32_t c = RatingClass(record.rating, record.playerType == 1);
    // Class 6 is binary 110, which gives {0, 1, 1}: green and blue.
    name->SetTextColor({float(c & 1), float((c >> 1) & 1), float((c >> 2) & 1), 1});
    if (const char16_t* file = MembershipIcon(record.playerType))
        ShowPicture(icon, file);
    else
        RemovePicture(icon);
    if (ModeIn(mode, {0, 2, 3, 5}))
        SetLabel(GetClubLabel(), snMsg::ShownPeerText(record.firstText, snMsg::PeerControls::Spaced));
    if (mode == 6)
        SetLabel(GetTeamLabel(), snMsg::ShownPeerText(record.secondText, snMsg::PeerControls::Spaced));
    if (ModeIn(mode, {0, 1, 2, 3, 5, 6, 7}))
        SetLabel(GetRankingLabel(),
                 x::IntToStr(game && game->GetClubType() != 0 ? record.thirdInteger : record.rating));
    if (ModeIn(mode, {0, 1, 3, 5, 7})) {
        SetLabel(table, TableText(record));
        if (mode == 1)
            RemovePicture(status);
        else
            ShowPicture(status, record.table >= 0 ? u"ui\\menu\\img_player_ingame.*" : u"ui\\menu\\img_player_bar.*");
    } else if (mode == 6) {
        // In mode 6 the table is shown just for players whose club is the user's own; the others
        // read as offline.
        SetLabel(table, game && record.firstText == game->GetClubName() ? TableText(record) : kOffline);
        RemovePicture(status);
    } else {
        SetLabel(table, u"");
        RemovePicture(status);
    }
}

// Returns true on every path, including those where no menu could be opened.
bool PlayerListNode::OnContextPress(ui::EventList& list, bool byMouse)
{
    OnPress(list, byMouse);
    Game* game = GetGame();
    const ui::GfxLabel* label = GetNameLabel();
    ui::Window* root = GetRoot();
    if (!game || !label || !root)
        return true;
    x::H<ui::GfxContextMenu> menu;
    // A broken or absent layout is logged and leaves menu empty, so the press ends without a
    // popup.
    try {
        menu = x::LoadObject<ui::GfxContextMenu>(kPopupLayout);
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1" + std::u16string(kPopupLayout) + u": " + e.GetText() + u"\n", false);
    }
    if (!menu)
        return true;
    const std::u16string name = label->text.str;
    // Carries each entry's flag over to the next item: the flag on kAddBuddy draws the line above
    // kPrivateMessage.
    bool lineBelow = false;
    for (const PopupEntry& entry : kPopupEntries) {
        x::H<ui::GfxContextMenu::Node> item(new ui::GfxContextMenu::Node);
        item->id = entry.id;
        item->SetText(Lookup(entry.key));
        item->text.normalColor = kMenuTextColour;
        item->text.disabledColor = kMenuDisabledColour;
        // The menu draws its line above an item: the line after one item is above the next.
        item->SetSeparator(lineBelow);
        item->SetSelectable(Selectable(*game, entry.id, name));
        lineBelow = entry.separator;
        menu->AddNode(item.GetPtr(), false);
    }
    menu->UpdateList();
    Target().name = name;
    menu->onItemChosen.Connect(&Target(), &PopupTarget::OnChosen);
    // The menu opens at the mouse as a rectangle without size; the row's own rectangle serves when
    // there is no mouse.
    ui::Rect at = GetScreenRect();
    if (const zo::Mouse* mouse = zo::GetMouse())
        at = {mouse->x, mouse->y, mouse->x, mouse->y};
    menu->Popup(root, at, false, false);
    return true;
}

} // namespace g
