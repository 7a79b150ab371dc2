/*
 * Shows the club's tables as rows of a list, with the seats, options and spectators of each, and
 * turns clicks on a row into requests. BuildTablesSubState loads the screen and one row with its
 * captions, which serves as the template. ShowData then clones a row per table, gives it its club
 * and its table number, and lets TablesNode::Update fill it from the controller's record. The
 * seats form one numbering throughout: seat k has its name window at child 2k of the info part and
 * its Join button at child 2k + 1.
 */
#include "game/app/club/club_tables.h"

#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "game/app/program/config_data.h"
#include "game/app/controller/game.h"
#include "game/app/program/global_data.h"
#include "game/app/net/net_session.h"
#include "game/app/windows/player_list.h"
#include "game/app/screens/state_club.h"
#include "game/app/windows/wnd_player_name.h"
#include "game/protocol/msg_single.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiTextLines.h"
#include "ui/2d/zoFont.h"
#include "ui/uiLayout.h"

#include <cstdint>

namespace g {

namespace club_tables {

// Null for any other type; the row then keeps the icon it has.
const char16_t* TypeIcon(int32_t gameType)
{
    switch (gameType) {
    case 1: return u"ui\\menu\\img_snooker15.*";
    case 2: return u"ui\\menu\\img_snooker10.*";
    case 3: return u"ui\\menu\\img_snooker6.*";
    default: return nullptr;
    }
}
constexpr char16_t kColourPicture[] = u"ui\\menu\\img_table_color.*";

// The settings' colour of a table colour 1 to 8, null for any other value.
const x::Color4_<float>* TableColour(int32_t colour)
{
    const ConfigData* config = g_GlobalData ? g_GlobalData->config.GetPtr() : nullptr;
    if (!config || colour < 1 || colour > 8)
        return nullptr;
    // The order is the numbering of the colours: 1 takes clrBlue, 8 takes clrDarkGreen. Moving an
    // entry would repaint existing tables.
    const x::Color4_<float>* colours[] = {&config->clrBlue,  &config->clrRed,    &config->clrGreen, &config->clrBlack,
                                          &config->clrYellow, &config->clrPurple, &config->clrTeal,  &config->clrDarkGreen};
    return colours[colour - 1];
}

// A picture that is missing leaves the window as it was: a row never fails for it.
void ShowPicture(ui::GfxImage* window, const std::u16string& fileName)
{
    if (!window)
        return;
    if (x::H<zo::Image> picture = ui::LoadInterfaceImage(fileName, {0, 0, 1, 1})) {
        window->image = picture;
        window->stretchImage = true;
    }
}

// Who may watch and who may join, by the table's access and the player's own type
// (1 visitor, 2 member, 3 director, 4 chairman). The server decides; this only shows it.
struct Rights {
    bool watch, join;
};
// An access outside 1 to 4 allows neither. For example, a member (2) may watch but not join at
// access 2, may do neither at access 3 and both at access 4.
Rights AccessRights(int32_t access, int32_t ownType)
{
    switch (access) {
    case 1: return {true, true};
    case 2: return {true, ownType == 4};
    case 3: return {ownType == 4, ownType == 4};
    case 4: return {ownType >= 2, ownType >= 2};
    default: return {false, false};
    }
}

void Place(ui::Window* window, float x, float y, float w, float h)
{
    if (!window)
        return;
    window->SetPos({x, y}, true);
    window->SetSize({w, h});
}

// The options of a table run longer than a row is wide: they go on in the label's next line
// at the last space that fits. Without a font the text stays one line.
std::u16string BrokenToWidth(ui::GfxLabel& label, const std::u16string& text)
{
    // The break depends on the label's present width, so the label must be laid out before its
    // text is set; Update does so through SetPlayersCount.
    const zo::Font* font = label.text.font.GetPtr();
    const float width = label.size.GetValue().x;
    if (!font || width <= 0)
        return text;
    return ui::BreakIntoLines(*font, label.text.scale.GetValue(), text, width, SIZE_MAX);
}

// The search starts at the parent, so a list passed in does not find itself. Null when no list
// stands above.
ui::GfxList* ListAbove(ui::Window* window)
{
    for (ui::Window* w = window ? window->GetParent() : nullptr; w; w = w->GetParent())
        if (auto* list = x::DynamicCast<ui::GfxList>(w))
            return list;
    return nullptr;
}

} // namespace club_tables

// --- the seats ---------------------------------------------------------------------------------

void TablesNode_Info::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"TablesNode_Info", &x::NewObject<TablesNode_Info>);
    cls.AddPublicProperty(u"playerNameWidth", &TablesNode_Info::playerNameWidth, u"");
}

// The players count comes along so that a clone keeps the seat arrangement of its source.
TablesNode_Info::TablesNode_Info(const TablesNode_Info& other)
    : x::ImplementType<TablesNode_Info, ui::GfxImage>(other), playerNameWidth(other.playerNameWidth),
      playersCount_(other.playersCount_)
{
}

// Puts a freshly loaded name window into each seat's even child, 0, 2, 4 and so on, in place of
// what the layout had there. Each seat needs its own window, hence a load per seat. The loop ends
// early when the part has fewer children.
void TablesNode_Info::OnLoaded()
{
    GfxImage::OnLoaded();
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        if (seat * 2 >= GetChildCount())
            break;
        x::H<ui::Window> loaded = ui::LoadLayout(kNameLayout);
        if (!x::DynamicCast<WndPlayerName>(loaded.GetPtr())) {
            zo::ProgramLog(u"^1TablesNode_Info: " + std::u16string(kNameLayout) + u" holds no player name window\n",
                           false);
            // The seat keeps its old child. GetName returns null for it unless that child is a
            // name window, and the callers check for this.
            continue;
        }
        SetChildAt(loaded.GetPtr(), seat * 2);
    }
    // A table nobody has opened comes with no players count, so nothing else would lay
    // the seats out: they would all lie over each other at the part's corner.
    SetSize(size.GetValue());
}

WndPlayerName* TablesNode_Info::GetName(int32_t seat) const { return x::DynamicCast<WndPlayerName>(GetChild(seat * 2)); }

ui::GfxButton* TablesNode_Info::GetJoin(int32_t seat) const
{
    return x::DynamicCast<ui::GfxButton>(GetChild(seat * 2 + 1));
}

ui::GfxLabel* TablesNode_Info::GetLabel(int32_t child) const { return x::DynamicCast<ui::GfxLabel>(GetChild(child)); }

// Any count other than 1 or 2 is ignored and the earlier arrangement stays. SetSize runs again
// with the unchanged size because the count decides where the seats stand.
void TablesNode_Info::SetPlayersCount(int32_t count)
{
    if (count != 1 && count != 2)
        return;
    playersCount_ = count;
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        // All Join buttons start hidden; ShowSeats shows those of the free seats afterwards.
        if (ui::GfxButton* join = GetJoin(seat))
            join->SetVisible(false);
        if (WndPlayerName* name = GetName(seat))
            name->SetVisible(SeatInUse(seat));
    }
    SetSize(size.GetValue());
}

// Lays the upper half out from left to right and gives the lower half to the options; the
// spectators take the width that remains. With names 100 wide, a versus label of 20 and a part of
// 600 by 40, two a side puts the seats at 0, 100, 220 and 320 and the spectators at 420, 180 wide.
// One a side uses seats 0 and 2, at 0 and 120, with the spectators at 220, 380 wide.
void TablesNode_Info::SetSize(const V2& value)
{
    GfxImage::SetSize(value);
    using club_tables::Place;
    const float w = playerNameWidth;
    const float h = value.y / 2;
    ui::Window* versus = GetChild(kVersus);
    const float v = versus ? versus->size.GetValue().x : 0;
    auto seat = [&](int32_t k, float x) {
        // The name and the Join button share one spot, since ShowSeats makes just one of them
        // visible.
        Place(GetChild(k * 2), x, 0, w, h);
        Place(GetChild(k * 2 + 1), x, 0, w, h);
    };
    if (playersCount_ == 2) {
        seat(0, 0);
        seat(1, w);
        Place(GetChild(kVersus), 2 * w, 0, v, h);
        seat(2, 2 * w + v);
        seat(3, 3 * w + v);
        Place(GetChild(kSpectators), 4 * w + v, 0, value.x - 4 * w - v, h);
    } else {
        seat(0, 0);
        Place(GetChild(kVersus), w, 0, v, h);
        seat(2, w + v);
        Place(GetChild(kSpectators), 2 * w + v, 0, value.x - 2 * w - v, h);
    }
    Place(GetChild(kOptions), 0, h, value.x, h);
}

// --- a table's row -----------------------------------------------------------------------------

void TablesNode::DescribeClass(x::StdClass& cls) { cls.Register(u"TablesNode", &x::NewObject<TablesNode>); }

TablesNode::TablesNode(const TablesNode& other)
    : x::ImplementType<TablesNode, ui::GfxList::Node>(other), owner(other.owner), table(other.table)
{
}

void TablesNode::OnLoaded()
{
    Node::OnLoaded();
    ConnectButtons();
}

// A clone has buttons of its own, so they are connected to the clone here; a click then acts on
// that row's table and not on the template's.
void TablesNode::OnCloned()
{
    Node::OnCloned();
    ConnectButtons();
}

TablesNode_Info* TablesNode::GetInfo() const { return x::DynamicCast<TablesNode_Info>(GetChild(kInfo)); }

ui::GfxButton* TablesNode::GetWatch() const { return x::DynamicCast<ui::GfxButton>(GetChild(kWatch)); }

void TablesNode::ConnectButtons()
{
    if (ui::GfxButton* watch = GetWatch()) {
        watch->onClick.Connect(this, &TablesNode::OnWatch);
        watch->onPress.Connect(this, &TablesNode::OnButtonPress);
    }
    if (TablesNode_Info* info = GetInfo())
        for (int32_t seat = 0; seat < TablesNode_Info::kSeats; ++seat)
            if (ui::GfxButton* join = info->GetJoin(seat)) {
                join->onClick.Connect(this, &TablesNode::OnJoin);
                join->onPress.Connect(this, &TablesNode::OnButtonPress);
            }
}

// The focus goes to the Watch button, so that the keyboard reaches a control of the row; a row
// without one takes the focus itself.
bool TablesNode::SetFocus()
{
    ui::GfxButton* watch = GetWatch();
    return watch ? watch->SetFocus() : Node::SetFocus();
}

void TablesNode::SetSize(const V2& value)
{
    Node::SetSize(value);
    // The colour field and the type icon inside it are squares as high as the row.
    const float side = value.y;
    if (ui::Window* colour = GetChild(kColour)) {
        colour->SetSize({side, side});
        if (ui::Window* icon = colour->GetChild(0))
            icon->SetSize({side, side});
    }
}

// Finds the seat by comparing the button with each Join button. Seats 0 and 1 stand left of the
// versus label and 2 and 3 right of it, so seat 2 is sent as 1 and 0. A row without a club does
// nothing.
void TablesNode::OnJoin(ui::Button* button)
{
    TablesNode_Info* info = GetInfo();
    if (!owner || !info)
        return;
    for (int32_t seat = 0; seat < TablesNode_Info::kSeats; ++seat)
        if (info->GetJoin(seat) == button) {
            owner->JoinTable(table, seat / 2, seat % 2);
            return;
        }
}

void TablesNode::OnWatch(ui::Button*)
{
    if (owner)
        SendObserveGame(table);
}

// Pressing any button of a row also selects the row. The table number is used as the list index,
// which relies on the rows standing in table order, as ShowData adds them.
void TablesNode::OnButtonPress(ui::Window*)
{
    if (ui::GfxList* list = club_tables::ListAbove(this))
        list->SetSelectedItem(table);
}

// Refills the row from the controller's record of its table; without a record the row stays as it
// was. SetPlayersCount has to come before the options and ShowSeats: it gives the options label
// the width its text is broken to, and it settles which seats are in use.
void TablesNode::Update()
{
    Game* game = GetGame();
    GameInfo* record = game ? game->GetTable(table) : nullptr;
    if (!record)
        return;
    if (auto* colour = x::DynamicCast<ui::GfxImage>(GetChild(kColour))) {
        if (const char16_t* file = club_tables::TypeIcon(record->gameType))
            club_tables::ShowPicture(x::DynamicCast<ui::GfxImage>(colour->GetChild(0)), file);
        club_tables::ShowPicture(colour, club_tables::kColourPicture);
        // A colour outside 1 to 8, or missing settings, leaves the tint unchanged.
        if (const x::Color4_<float>* tint = club_tables::TableColour(record->tableColour))
            colour->color.SetOffset(*tint);
    }
    // Tables count from 0 inside the program and from 1 on screen: table 0 shows as #1.
    if (auto* number = x::DynamicCast<ui::GfxLabel>(GetChild(kNumber)))
        number->SetText(u"#" + x::IntToStr(record->table + 1));
    table = record->table;
    ShowAccess(*record);
    TablesNode_Info* info = GetInfo();
    if (!info)
        return;
    info->SetPlayersCount(record->playersCount);
    if (ui::GfxLabel* options = info->GetLabel(TablesNode_Info::kOptions))
        options->SetText(club_tables::BrokenToWidth(
            *options, Lookup(u"UI.Game.Text.Options") + u"^7: " + record->GetDescription()));
    ShowSeats(*record);
    if (ui::GfxLabel* spectators = info->GetLabel(TablesNode_Info::kSpectators))
        spectators->SetText(record->GetWatchersText());
}

// A player the controller does not find counts as a visitor, type 1. This switches the buttons
// between enabled and disabled; whether a Join button can be seen at all is left to ShowSeats.
void TablesNode::ShowAccess(const GameInfo& record)
{
    Game* game = GetGame();
    const PlayerInfo* own = game ? game->FindPlayer(game->GetLogin()) : nullptr;
    const club_tables::Rights rights = club_tables::AccessRights(record.access, own ? own->playerType : 1);
    if (ui::GfxButton* watch = GetWatch())
        watch->SetEnabled(rights.watch);
    if (TablesNode_Info* info = GetInfo())
        for (int32_t seat = 0; seat < TablesNode_Info::kSeats; ++seat)
            if (ui::GfxButton* join = info->GetJoin(seat))
                join->SetEnabled(rights.join);
}

// Needs the info part to exist, which Update has checked before the call. Each seat in use shows
// either its player or its Join button, and a seat out of use shows neither.
void TablesNode::ShowSeats(const GameInfo& record)
{
    Game* game = GetGame();
    TablesNode_Info* info = GetInfo();
    for (int32_t seat = 0; seat < TablesNode_Info::kSeats; ++seat) {
        WndPlayerName* name = info->GetName(seat);
        ui::GfxButton* join = info->GetJoin(seat);
        if (!info->SeatInUse(seat)) {
            if (name)
                name->SetVisible(false);
            if (join)
                join->SetVisible(false);
            continue;
        }
        const std::u16string seated = record.GetPlayer(seat % 2, seat / 2);
        // An empty seat and a name the controller cannot find both give null here, and the seat is
        // then shown as free.
        const PlayerInfo* player = game && !seated.empty() ? game->FindPlayer(seated) : nullptr;
        if (name) {
            name->SetPlayer(player);
            name->SetVisible(player != nullptr);
        }
        if (join)
            join->SetVisible(player == nullptr);
    }
}

// --- the screen --------------------------------------------------------------------------------

void ClubSubState_Tables::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ClubSubState_Tables", &x::NewObject<ClubSubState_Tables>);
}

ClubSubState_Tables::ClubSubState_Tables() { subStateName = u"tables"; }

ClubSubState_Tables::ClubSubState_Tables(const ClubSubState_Tables& other)
    : x::ImplementType<ClubSubState_Tables, ClubSubState>(other), rowTemplate_(other.rowTemplate_)
{
}

ui::GfxList* ClubSubState_Tables::GetTableList() const { return x::DynamicCast<ui::GfxList>(const_cast<ClubSubState_Tables*>(this)->FindChild(kTableList)); }

void ClubSubState_Tables::RequestData()
{
    if (Game* game = GetGame())
        game->SendRefreshTables();
}

// The template already has its captions, so a clone needs no further texts and no file access.
// Without a template each row is loaded from the layout; null when that holds no row.
x::H<TablesNode> ClubSubState_Tables::NewRow() const
{
    if (rowTemplate_)
        return x::H<TablesNode>(x::DynamicCast<TablesNode>(rowTemplate_->Clone()));
    x::H<ui::Window> loaded = ui::LoadLayout(kRowLayout);
    return x::H<TablesNode>(x::DynamicCast<TablesNode>(loaded.GetPtr()));
}

// Builds the list anew instead of matching old rows to new tables. The scroll state is therefore
// read before Clear and put back at the end, so that a refresh does not move the list under the
// player.
void ClubSubState_Tables::ShowData()
{
    ui::GfxList* list = GetTableList();
    Game* game = GetGame();
    if (!list || !game)
        return;
    const ui::GfxList::ScrollState scroll = list->GetScrollState();
    list->Clear();
    const std::vector<GameInfo*> tables = game->GetTables();
    if (tables.size() > kMaxRows)
        zo::ProgramLog(u"^1ClubSubState_Tables: " + x::IntToStr(int32_t(tables.size())) + u" tables, the first " +
                           x::IntToStr(int32_t(kMaxRows)) + u" are shown\n",
                       false);
    for (size_t i = 0; i < tables.size() && i < kMaxRows; ++i) {
        x::H<TablesNode> row = NewRow();
        if (!row)
            break;
        list->AddNode(row.GetPtr(), false);
        // The table number must be set before Update, which looks up the record by it.
        row->owner = parent_;
        row->table = int32_t(i);
        row->Update();
    }
    // The list is brought up to date once after the loop, and the scroll state is restored after
    // that, when the rows it refers to are in place.
    list->UpdateRect();
    list->UpdateList();
    list->SetScrollState(scroll);
    if (auto* players = x::DynamicCast<PlayerList>(FindChild(kPlayerList)))
        players->Rebuild();
}

// Returns null when the layout holds no tables screen, but a missing row layout is just logged and
// the screen still comes back.
x::H<ClubSubState> BuildTablesSubState(ClubState* parent)
{
    x::H<ui::Window> loaded = ui::LoadLayout(ClubSubState_Tables::kLayout);
    x::H<ClubSubState_Tables> screen(x::DynamicCast<ClubSubState_Tables>(loaded.GetPtr()));
    if (!screen) {
        zo::ProgramLog(u"^1ClubState: " + std::u16string(ClubSubState_Tables::kLayout) +
                           u" holds no tables screen\n",
                       false);
        return {};
    }
    x::H<ui::Window> row = ui::LoadLayout(ClubSubState_Tables::kRowLayout);
    if (auto* node = x::DynamicCast<TablesNode>(row.GetPtr())) {
        // The captions are written into the template once, so that every row cloned from it has
        // them.
        if (ui::GfxButton* watch = node->GetWatch())
            watch->SetText(Lookup(u"UI.Menu.Club.Tables.Node.BtnWatch"));
        if (TablesNode_Info* info = node->GetInfo()) {
            for (int32_t seat = 0; seat < TablesNode_Info::kSeats; ++seat)
                if (ui::GfxButton* join = info->GetJoin(seat))
                    join->SetText(Lookup(u"UI.Menu.Club.Tables.Node.BtnJoin"));
            if (ui::GfxLabel* versus = info->GetLabel(TablesNode_Info::kVersus))
                versus->SetText(Lookup(u"UI.Game.Text.Versus"));
        }
        screen->SetRowTemplate(node);
    } else {
        zo::ProgramLog(u"^1ClubState: " + std::u16string(ClubSubState_Tables::kRowLayout) + u" holds no table row\n",
                       false);
    }
    if (auto* refresh = x::DynamicCast<ui::GfxButton>(screen->FindChild(ClubSubState_Tables::kRefresh)))
        refresh->SetText(Lookup(u"UI.Menu.Club.Tables.BtnRefresh"));
    screen->SetParentState(parent);
    PlayerList::Create(screen.GetPtr(), ClubSubState_Tables::kPlayerList, ClubSubState_Tables::kPlayersMode);
    return screen;
}

// Does nothing without a controller or a connection. The message carries the table in one byte, so
// numbers from 0 to 255 fit.
void SendObserveGame(int32_t table)
{
    Game* game = GetGame();
    if (!game || !game->HasClient())
        return;
    x::H<snMsg::ObserveGameMessage> m(new snMsg::ObserveGameMessage);
    m->value = uint8_t(table);
    game->Post(*m, {x::IntToStr(table)});
}

} // namespace g
