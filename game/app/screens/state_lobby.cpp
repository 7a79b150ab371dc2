/*
 * Shows the server's clubs as rows of a list and turns the chosen row into a request for the club
 * screen. The constructor loads the menu, sets its texts and keeps one row template, which AddClub
 * clones and fills for each club. OnCommand1 uses the selected row's index to fetch the club's
 * record from the game, so rows must be added in the order of those records. While the state is
 * waiting, neither command leaves the screen.
 */
#include "game/app/screens/state_lobby.h"

#include "base/xFile.h"
#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "game/app/controller/game.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxImage.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxList.h"
#include "ui/uiLayout.h"

namespace g {

namespace {

// The windows that carry a text of the table, in the order they get it.
struct LobbyText {
    int32_t id;
    const char16_t* key;
};
const LobbyText kLobbyTexts[] = {
    { 100, u"UI.Menu.Lobby.TextTitle" },
    { 101, u"UI.Menu.Lobby.HdrClubIcon" },
    { 102, u"UI.Menu.Lobby.HdrClubName" },
    { 103, u"UI.Menu.Lobby.HdrClubDesc" },
    { 104, u"UI.Menu.Lobby.HdrClubPlayers" },
    { 5,   u"UI.Menu.Lobby.BtnRefresh" },
    { 2,   u"UI.Menu.Lobby.BtnBack" },
    { 1,   u"UI.Menu.Lobby.BtnNext" },
};

// A club's name comes from the server: it names a folder of its own only while it
// cannot climb out of the clubs' folder or name another place.
bool NamesOwnFolder(const std::u16string& name)
{
    // Refuses an empty name, one with a separator or colon, and one with two dots in a row
    // anywhere: "a.b" passes, "a..b" does not.
    return !name.empty() && name.find_first_of(u"\\/:") == std::u16string::npos &&
           name.find(u"..") == std::u16string::npos;
}

void SetRowText(ui::Window* row, int32_t child, const std::u16string& text)
{
    if (auto* label = x::DynamicCast<ui::GfxLabel>(row->GetChild(child)))
        label->SetText(text);
}

} // namespace

LobbyState::LobbyState(Game* game) : StateObject(game, kStateLobby)
{
    // The menu has to be loaded first: the header layout and the text loop below both search it,
    // and the loop does so without a null check.
    LoadMenu(kLayout);
    LayOutHeaders();
    for (const LobbyText& t : kLobbyTexts) {
        ui::Window* window = GetMenu()->FindChild(t.id);
        if (auto* label = x::DynamicCast<ui::GfxLabel>(window))
            label->SetText(Lookup(t.key));
        else if (auto* button = x::DynamicCast<ui::GfxButton>(window))
            button->SetText(Lookup(t.key));
    }
    // Without the template the screen still opens, but AddClub then returns without adding a row.
    rowTemplate_ = ui::LoadLayout(kRowLayout);
    if (!rowTemplate_)
        zo::ProgramLog(u"^1LobbyState: no row template in " + std::u16string(kRowLayout) + u"\n", false);
}

LobbyState::~LobbyState()
{
    ClearClubs();
    rowTemplate_ = nullptr;
}

// Null when the menu holds no such list, so callers check the result before use.
ui::GfxList* LobbyState::GetClubList() const { return ui::FindChildAs<ui::GfxList>(GetMenu(), kClubListId); }

// The list's own children are its column headers, one a column in column order.
void LobbyState::LayOutHeaders()
{
    ui::GfxList* list = GetClubList();
    if (!list)
        return;
    const int32_t columns = int32_t(list->columnX.size());
    const float rowHeight = list->GetItemHeight();
    // Bounded by both counts, since the layout may hold fewer headers than columns or more
    // children than columns.
    for (int32_t i = 0; i < columns && i < list->GetChildCount(); ++i) {
        ui::Window* header = list->GetChild(i);
        if (!header)
            continue;
        const float x = list->GetColumnX(i);
        // A header reaches to the next column's start, the last one to the list's right edge.
        // Columns at 0, 60 and 200 in a list 500 wide give widths of 60, 140 and 300.
        const float right = i + 1 < columns ? list->GetColumnX(i + 1) : list->size.GetValue().x;
        header->SetPos({x, 0}, true);
        header->SetSize({right - x, rowHeight});
    }
}

void LobbyState::ClearClubs()
{
    // A new fill may log its own refusal again.
    rowsRefused_ = false;
    if (ui::GfxList* list = GetClubList())
        list->Clear();
}

// For a club "Ace" this tries data\clubs\Ace\icon.* first and then data\clubs\icon.*. The path is
// returned with its wildcard still in it, so whoever loads the image has to resolve it.
std::u16string LobbyState::FindClubIcon(const std::u16string& name)
{
    if (NamesOwnFolder(name)) {
        const std::u16string own = kClubsFolder + name + u"\\" + kIconName;
        if (x::file::Exists(own))
            return own;
    }
    const std::u16string common = kClubsFolder + std::u16string(kIconName);
    return x::file::Exists(common) ? common : std::u16string();
}

void LobbyState::AddClub(const std::u16string& name, const std::u16string& description, int32_t first, int32_t second)
{
    ui::GfxList* list = GetClubList();
    if (!list || !rowTemplate_)
        return;
    // With 500 rows in the list the next club is refused. The flag keeps a long message from
    // logging a line for each club left out.
    if (list->GetItemCount() >= kMaxRows) {
        if (!rowsRefused_)
            zo::ProgramLog(u"^1LobbyState: more than " + x::IntToStr(kMaxRows) + u" clubs, the rest are not shown\n",
                           false);
        rowsRefused_ = true;
        return;
    }
    x::H<ui::Window> copy(rowTemplate_->Clone());
    // Only a list node can be added to the list, so a template with another root type ends here
    // and its clone is dropped with the handle.
    auto* row = x::DynamicCast<ui::GfxList::Node>(copy.GetPtr());
    if (!row) {
        zo::ProgramLog(u"^1LobbyState: the row template in " + std::u16string(kRowLayout) + u" is no list row\n",
                       false);
        return;
    }
    if (auto* icon = x::DynamicCast<ui::GfxImage>(row->GetChild(kRowIcon))) {
        const std::u16string file = FindClubIcon(name);
        if (!file.empty()) {
            const float h = list->GetItemHeight();
            // With rows 40 high the picture spans 10 to 50 across and 0 to 40 down.
            icon->SetImageFile(file, {kIconLeft, 0, kIconLeft + h, h});
        }
    }
    SetRowText(row, kRowName, name);
    SetRowText(row, kRowDescription, description);
    SetRowText(row, kRowPlayers, x::IntToStr(first) + u"/" + x::IntToStr(second));
    list->AddNode(row, true);
}

void LobbyState::OnUpdate()
{
    StateObject::OnUpdate();
    ui::Window* next = GetMenu()->FindChild(kNextId);
    if (!next)
        return;
    const ui::GfxList* list = GetClubList();
    const bool selected = list && list->GetItem(list->GetSelectedItem()) != nullptr;
    // Without a client Next stays enabled, because OnCommand1 then opens the club with no row
    // chosen.
    next->SetEnabled(selected || !GetGame().HasClient());
}

int32_t LobbyState::OnUIEvent(const ui::Event& event)
{
    const int32_t result = StateObject::OnUIEvent(event);
    // A double click on a row acts as Next, but only if the base class left the event unhandled.
    // The sender is tested for null because a missing list is null too, and the two would compare
    // equal.
    if (result == 0 && event.code == ui::kEventRowDoubleClicked && event.sender &&
        event.sender == static_cast<const ui::BaseObject*>(GetClubList()))
        return OnCommand1();
    return result;
}

// While a request is pending a second one would only reach the server behind it; Escape
// leaves the waiting first.
int32_t LobbyState::OnCommand1()
{
    if (IsWaiting())
        return -1;
    const ui::GfxList* list = GetClubList();
    const int32_t selected = list ? list->GetSelectedItem() : -1;
    // Three cases: a selected row goes to its club with a request, no selection with a client asks
    // the player to choose, and no selection without a client opens the club with no request.
    if (ui::GfxList::Node* row = list ? list->GetItem(selected) : nullptr) {
        StateRequest request;
        // The name is read back from the row's label, so the request carries the text AddClub put
        // there.
        if (auto* name = x::DynamicCast<ui::GfxLabel>(row->GetChild(kRowName)))
            request.text = name->text.str;
        // Rows and records come from one message; a row without its record has no type.
        if (const snMsg::ClubRecord* club = GetGame().GetClub(selected))
            request.number = club->clubType;
        GoTo(kStateClub, &request);
    } else if (GetGame().HasClient()) {
        ShowMessageBox(Lookup(u"UI.Messages.NoClubSelected"), kBoxOk, kAskNothing);
    } else {
        GoTo(kStateClub);
    }
    return -1;
}

int32_t LobbyState::OnCommand2()
{
    if (!IsWaiting())
        GoTo(kStateLogin);
    return -1;
}

void LobbyState::Dump(x::file::Log& log)
{
    log.BeginBlock(u"LobbyState");
    StateObject::Dump(log);
    log.EndBlock(u"//LobbyState");
}

} // namespace g
