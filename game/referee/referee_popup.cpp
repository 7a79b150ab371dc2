// The game screen's commands: the popup menu with its Replay, Game and Practice
// submenus, the HUD's command buttons, and which of them the situation allows. Network
// commands go to the game through its callback table.
#include "game/referee/snooker_game_referee.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "engine/devices/zoSoundBuffer.h"
#include "engine/frame/zoProgram.h"
#include "game/protocol/enums.h"
#include "game/table/game_callbacks.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_table.h"
#include "game/table/snooker_undo_list.h"
#include "ui/2d/zoFont.h"
#include "ui/uiButton.h"
#include "ui/uiGfxContextMenu.h"

#include <algorithm>

namespace g {

namespace {

// One layout serves the root menu and its submenus alike; their rows are added in code.
constexpr char16_t kMenuLayout[] = u"ui\\popupmenu.xml";
constexpr char16_t kAutosaveOn[] = u"[ON] Autosave frame";
constexpr char16_t kAutosaveOff[] = u"[OFF] Autosave frame";
const x::Color4_<float> kMenuTextColour{0.0f, 0.0f, 0.0f, 1.0f};
const x::Color4_<float> kMenuDisabledColour{0.5f, 0.5f, 0.5f, 1.0f};

// The ids are shared by the menus and the HUD's buttons. The range 90 to 96 must stay unbroken,
// because HandlePracticeCommand turns an id into a game type by subtraction.
enum MenuId : int32_t {
    kMenuReplay = 1, kMenuGame = 3, kMenuHelp = 6, kMenuExit = 8, kMenuPractice = 9,
    kMenuLoadFrame = 11, kMenuSaveFrame = 12, kMenuAutosave = 13, kMenuCurrentReplay = 14,
    kMenuStart = 30, kMenuRerack = 31, kMenuConcede = 32, kMenuWatch = 33, kMenuInvite = 34, kMenuKick = 35,
    kMenuSetup = 36, kMenuChairman = 37, kMenuPlayers = 38, kMenuBuddies = 39, kMenuExitConfirm = 311,
    kMenuStandUp = 312, kMenuReportAbuse = 313,
    kMenuFirstGameType = 90, kMenuLastGameType = 96, kMenuEditPosition = 98, kMenuLoadPositions = 99,
    kMenuSavePositions = 991, kMenuUndo = 992,
};

enum class MenuShown : uint8_t { Always, Practice, Network };

// Entries that are not Always belong to one side: a Network entry in practice compares false with
// true and is hidden, while outside practice it compares false with false and is shown.
bool IsMenuShown(MenuShown when, bool practice)
{
    return when == MenuShown::Always || (when == MenuShown::Practice) == practice;
}

struct MenuEntry {
    int32_t menu;   // the root's item that holds it
    const char16_t* text;
    int32_t id;
    MenuShown when;
    bool separator;   // a line above it
};

// Rows appear in their submenu in this order. The autosave row's text is a placeholder, replaced
// from ReplayAutoSave when the menu is built. The game types' ids must follow the order of the
// game type enum.
const MenuEntry kMenuEntries[] = {
//    menu           text                    id                   when             separator
    { kMenuReplay,   u"Load frame",          kMenuLoadFrame,      MenuShown::Practice, false },
    { kMenuReplay,   u"Save frame",          kMenuSaveFrame,      MenuShown::Always,   false },
    { kMenuReplay,   kAutosaveOn,            kMenuAutosave,       MenuShown::Always,   false },
    { kMenuReplay,   u"Current replay",      kMenuCurrentReplay,  MenuShown::Practice, false },
    { kMenuGame,     u"Setup",               kMenuSetup,          MenuShown::Always,   false },
    { kMenuGame,     u"Start",               kMenuStart,          MenuShown::Network,  false },
    { kMenuGame,     u"Stand Up",            kMenuStandUp,        MenuShown::Network,  false },
    { kMenuGame,     u"Invite",              kMenuInvite,         MenuShown::Network,  false },
    { kMenuGame,     u"Concede",             kMenuConcede,        MenuShown::Network,  false },
    { kMenuGame,     u"Rerack",              kMenuRerack,         MenuShown::Always,   false },
    { kMenuGame,     u"Chairman",            kMenuChairman,       MenuShown::Network,  false },
    { kMenuGame,     u"Report Abuse",        kMenuReportAbuse,    MenuShown::Network,  false },
    { kMenuGame,     u"Watch",               kMenuWatch,          MenuShown::Network,  false },
    { kMenuGame,     u"Players list",        kMenuPlayers,        MenuShown::Network,  false },
    { kMenuGame,     u"Buddy list",          kMenuBuddies,        MenuShown::Network,  false },
    { kMenuGame,     u"Kick",                kMenuKick,           MenuShown::Network,  false },
    { kMenuPractice, u"Snooker",             90,                  MenuShown::Practice, false },
    { kMenuPractice, u"Short Snooker",       91,                  MenuShown::Practice, false },
    { kMenuPractice, u"Mini Snooker",        92,                  MenuShown::Practice, false },
    { kMenuPractice, u"The Line-Up",         93,                  MenuShown::Practice, false },
    { kMenuPractice, u"The Colours",         94,                  MenuShown::Practice, false },
    { kMenuPractice, u"Re-Spotted black",    95,                  MenuShown::Practice, false },
    { kMenuPractice, u"Reds Scattered",      96,                  MenuShown::Practice, false },
    { kMenuPractice, u"Edit position",       kMenuEditPosition,   MenuShown::Practice, true  },
    { kMenuPractice, u"Undo shot",           kMenuUndo,           MenuShown::Practice, true  },
    { kMenuPractice, u"Load...",             kMenuLoadPositions,  MenuShown::Practice, true  },
    { kMenuPractice, u"Save...",             kMenuSavePositions,  MenuShown::Practice, false },
};

struct RootEntry {
    const char16_t* text;
    int32_t id;
    MenuShown when;
    void (SnookerGameReferee::*handler)(int32_t);   // its submenu's; none for a plain item
};

// The handler has two jobs: its presence makes BuildPopupMenu load a submenu for the item, and it
// then receives that submenu's choices. Help and Exit have none and are answered by
// HandleMainCommand.
const RootEntry kRootEntries[] = {
//    text          id             when             submenu handler
    { u"Replay",    kMenuReplay,   MenuShown::Always,   &SnookerGameReferee::HandleReplayCommand },
    { u"Game",      kMenuGame,     MenuShown::Always,   &SnookerGameReferee::HandleGameCommand },
    { u"Help",      kMenuHelp,     MenuShown::Always,   nullptr },
    { u"Practice",  kMenuPractice, MenuShown::Practice, &SnookerGameReferee::HandlePracticeCommand },
    { u"Exit",      kMenuExit,     MenuShown::Always,   nullptr },
};

// HUD buttons that give a command of the Game submenu.
struct ButtonCommand {
    int32_t hudId;
    int32_t menuId;
};

// Several buttons may give one command, as 304 and 332 do. A button listed here needs no case in
// OnHudButton's switch, but it must also stand in kCommandButtons or its click is not connected.
const ButtonCommand kButtonCommands[] = {
    {33, kMenuStart}, {331, kMenuStandUp}, {34, kMenuConcede}, {35, kMenuSetup}, {36, kMenuKick},
    {37, kMenuInvite}, {38, kMenuRerack}, {39, kMenuChairman}, {304, kMenuReportAbuse}, {332, kMenuReportAbuse},
};

// Every HUD button the referee answers.
constexpr int32_t kCommandButtons[] = {13, 28, 33, 34, 35, 36, 37, 38, 39, 40, 304, 331, 332, 50, 51, 52, 53,
                                       303, 75, 76, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64};
// Joined by subtraction: button 50 asks for place 0 and button 53 for place 3, so the four ids
// must stay consecutive.
constexpr int32_t kFirstJoinButton = 50, kLastJoinButton = 53;
// Windows that swap with the chat panel (81, 82) and with the button panel (83, 84).
constexpr int32_t kChatShowButton = 81, kChatHideButton = 82, kButtonsShowButton = 83, kButtonsHideButton = 84;
constexpr int32_t kChalkFull = 4;

// Gives null both when the file holds no context menu and when loading throws an x::Exception, so
// callers have just the handle to test.
x::H<ui::GfxContextMenu> LoadMenuLayout()
{
    // Without the menu the Menu button does nothing: the run log says which file and why.
    try {
        x::H<ui::GfxContextMenu> menu = x::LoadObject<ui::GfxContextMenu>(kMenuLayout);
        if (!menu)
            zo::ProgramLog(std::u16string(u"^1") + kMenuLayout + u": no context menu in the file\n");
        return menu;
    } catch (const x::Exception& e) {
        zo::ProgramLog(std::u16string(u"^1") + kMenuLayout + u": " + e.GetText() + u"\n");
        return nullptr;
    }
}

// Where a label's letters sit in its font's line: a glyph's cell holds the letters in its
// top part, the descent and the gap below them.
constexpr float kLetterMiddle = 0.3f;

// The label moved down onto the middle of its row: drawn at the row's top, its letters
// filled the row's top half, and the highlight of the row above ended at the letters, so
// a pointer on a label's top picked the item above it.
float LabelDrop(const ui::GfxContextMenu& menu, ui::GfxText& label)
{
    // Without a font there is no line height to measure, so the label stays at the row's top.
    if (!label.font)
        return 0;
    const float line = label.font->GetHeight() * label.scale.GetValue();
    // With a row of 20 and a line of 20 the label drops by 10 - 6 = 4. With a line of 40 the sum
    // is -2, and the clamp keeps the label from rising out of its row.
    return std::max(0.0f, menu.GetItemHeight() * 0.5f - line * kLetterMiddle);
}

// Takes the menu that will hold the item because the label's drop depends on that menu's row
// height. The drop does not depend on the text, so the text may be changed later without measuring
// again.
x::H<ui::GfxContextMenu::Node> NewMenuItem(const ui::GfxContextMenu& menu, const char16_t* text, int32_t id,
                                           bool separator)
{
    x::H<ui::GfxContextMenu::Node> item(new ui::GfxContextMenu::Node);
    item->id = id;
    item->SetText(text);
    item->text.offset.y = LabelDrop(menu, item->text);
    item->text.normalColor = kMenuTextColour;
    item->text.disabledColor = kMenuDisabledColour;
    item->SetSeparator(separator);
    return item;
}

// Finds any child of the HUD, panels as well as buttons. Null means no HUD or no such child, and
// callers must test for it.
ui::Window* FindHudButton(int32_t id)
{
    ui::Window* hud = GetHudWindow();
    return hud ? hud->FindChild(id) : nullptr;
}

void SetHudWindowVisible(int32_t id, bool visible)
{
    if (ui::Window* w = FindHudButton(id))
        w->SetVisible(visible);
}

} // namespace

// --- the menu ------------------------------------------------------------------------------

void SnookerGameReferee::BuildPopupMenu(bool practice)
{
    // The old row goes with the old menu, so the handle is cleared before anything can fail.
    undoItem_.Reset();
    x::H<ui::GfxContextMenu> root = LoadMenuLayout();
    // Set even when loading failed, so the previous menu does not linger with commands for another
    // kind of game.
    SetPopupMenu(root.GetPtr());
    if (!root)
        return;
    for (const RootEntry& entry : kRootEntries) {
        if (!IsMenuShown(entry.when, practice))
            continue;
        x::H<ui::GfxContextMenu::Node> item = NewMenuItem(*root, entry.text, entry.id, false);
        if (entry.handler) {
            // A submenu that does not load leaves its item without one.
            if (x::H<ui::GfxContextMenu> menu = LoadMenuLayout()) {
                for (const MenuEntry& e : kMenuEntries) {
                    if (e.menu != entry.id || !IsMenuShown(e.when, practice))
                        continue;
                    x::H<ui::GfxContextMenu::Node> row = NewMenuItem(*menu, e.text, e.id, e.separator);
                    if (e.id == kMenuAutosave)
                        row->SetText(ReplayAutoSave ? kAutosaveOn : kAutosaveOff);
                    // Only the practice menu has this row; in a network game undoItem_ stays
                    // empty.
                    if (e.id == kMenuUndo)
                        undoItem_ = row.GetPtr();
                    menu->AddNode(row.GetPtr(), false);
                }
                // The list is updated once, after its rows are all in.
                menu->UpdateList();
                // A submenu reports straight to its own handler, so its ids do not pass through
                // HandleMainCommand.
                menu->onItemChosen.Connect(this, entry.handler);
                item->SetChildMenu(menu.GetPtr());
            }
        }
        root->AddNode(item.GetPtr(), false);
    }
    root->UpdateList();
    root->onItemChosen.Connect(this, &SnookerGameReferee::HandleMainCommand);
}

// Goes from the root to the item, to its child menu and to the row. Any step may be missing, such
// as a submenu that did not load or a row hidden in this kind of game, and the result is then
// null.
ui::GfxList::Node* SnookerGameReferee::MenuItem(int32_t submenu, int32_t id) const
{
    ui::GfxContextMenu* root = GetPopupMenu();
    auto* item = root ? x::DynamicCast<ui::GfxContextMenu::Node>(root->FindItem(submenu)) : nullptr;
    ui::GfxContextMenu* menu = item ? item->GetChildMenu() : nullptr;
    return menu ? x::DynamicCast<ui::GfxList::Node>(menu->FindItem(id)) : nullptr;
}

void SnookerGameReferee::HandleMainCommand(int32_t id)
{
    // The items that hold submenus fall through both tests and do nothing here.
    if (id == kMenuHelp && GameCallbacks.help)
        GameCallbacks.help();
    else if (id == kMenuExit)
        NeedToExit = true;   // the next Update autosaves and asks
}

void SnookerGameReferee::HandleReplayCommand(int32_t id)
{
    switch (id) {
    case kMenuLoadFrame: OpenReplayLoadDialog(); break;
    case kMenuSaveFrame:
        // The save dialog works with the playback replay, so the running frame is assigned over it
        // first, replacing the name and shots held there. The HUD's save button opens the same
        // dialog without this step.
        playbackReplay_->name = currentReplay_->name;
        playbackReplay_->shots = currentReplay_->shots;
        OpenReplaySaveDialog();
        break;
    case kMenuAutosave:
        // The setting flips even if the row cannot be found; just the label depends on it.
        ReplayAutoSave = !ReplayAutoSave;
        if (ui::GfxList::Node* item = MenuItem(kMenuReplay, kMenuAutosave))
            item->SetText(ReplayAutoSave ? kAutosaveOn : kAutosaveOff);
        break;
    case kMenuCurrentReplay: ReplayCurrentFrame(false); break;
    default: break;
    }
}

void SnookerGameReferee::HandleGameCommand(int32_t id)
{
    // The callbacks are optional: each is tested before its call, and a command without one does
    // nothing.
    const GameCallbackTable& c = GameCallbacks;
    switch (id) {
    case kMenuStart: if (c.startGame) c.startGame(); break;
    case kMenuRerack:
        // A local game racks again at once. A network game can only ask, and shares the callback
        // with Concede: 0 asks for a rerack, 1 concedes.
        if (Local) {
            Rerack();
            StartFrame(true);
        } else if (c.rerackRequest) {
            c.rerackRequest(0);
        }
        break;
    case kMenuConcede: if (c.rerackRequest) c.rerackRequest(1); break;
    case kMenuInvite: if (c.invite) c.invite(); break;
    case kMenuKick: if (c.kick) c.kick(); break;
    case kMenuSetup: if (c.options) c.options(); break;
    case kMenuChairman: if (!Local && c.pageModerator) c.pageModerator(); break;
    case kMenuPlayers: if (c.playersOnline) c.playersOnline(); break;
    case kMenuBuddies: if (c.buddyList) c.buddyList(); break;
    case kMenuExitConfirm: if (c.leaveGame) c.leaveGame(); break;
    case kMenuStandUp: if (c.standUp) c.standUp(); break;
    case kMenuReportAbuse: if (!Local && c.reportAbuse) c.reportAbuse(); break;
    default: break;   // Watch among them: the game has nothing to do for it
    }
}

void SnookerGameReferee::HandlePracticeCommand(int32_t id)
{
    if (id >= kMenuFirstGameType && id <= kMenuLastGameType) {
        // 90 Snooker up to 96 Reds Scattered, in the order of the game types.
        GameType = EGameType_Snooker + (id - kMenuFirstGameType);
        Rerack();
        StartFrame(true);
    } else if (id == kMenuEditPosition) {
        if (table_)
            table_->DragBallsCheat = true;   // until the next StartFrame
    } else if (id == kMenuLoadPositions || id == kMenuSavePositions) {
        // True opens the dialog for saving, false for loading.
        OpenPositionsDialog(id == kMenuSavePositions);
    } else if (id == kMenuUndo) {
        // As the item allows: between shots or after the frame, with a shot to take back.
        if (undoList_ && undoList_->GetCount() > 0 &&
            (State == ERefereeState_SelectBall || State == ERefereeState_FrameOver)) {
            undoList_->Undo(*this);
            // The nomination belonged to the position just left, so the restored one starts
            // without it.
            shot.BookedBallType = -1;
        }
    }
}

// --- what the situation allows -------------------------------------------------------------

void SnookerGameReferee::UpdateButtons()
{
    // Derived anew from State at each call. Waiting for an opponent counts as started, which is
    // why the Stand Up and Invite rules test that state separately.
    Started = State != ERefereeState_NotCreated && State != ERefereeState_WaitStart;
    const bool w = Watcher, st = Started, e = GameEnd;
    // The local player holds a real seat. The range is tested first because the index may be out
    // of bounds when there is no seat.
    const bool member = LocalPlayerNameIdx >= 0 && LocalPlayerNameIdx < kSeats &&
                        players[LocalPlayerNameIdx].Type != EPlayerType_Invalid &&
                        players[LocalPlayerNameIdx].Type != EPlayerType_Visitor;
    const bool shotOn = State == ERefereeState_ShotRunning || State == ERefereeState_Watch;
    constexpr int32_t kNone = -1;
    // One rule sets both the HUD button and the Game submenu's row, so the two cannot disagree;
    // kNone marks a side that has no counterpart.
    struct Rule {
        int32_t hudId, menuId;
        bool enabled;
    };
    // For a player in a network game, waiting for the start enables Start, Stand Up, Kick and
    // Invite and disables Concede. Once balls can be played, Start and Kick go off and Concede
    // comes on, except while a shot is running or watched. Rerack follows Concede but is always
    // enabled in a local game.
    const Rule rules[] = {
    //    HUD   menu               enabled when
        { 33,   kMenuStart,        !w && !(st && !e) },
        { 331,  kMenuStandUp,      !w && !(st && State != ERefereeState_WaitOpponent && !e) },
        { 34,   kMenuConcede,      !w && st && !shotOn },
        { 36,   kMenuKick,         !w && State == ERefereeState_WaitStart },
        { 37,   kMenuInvite,       !w && !(st && State != ERefereeState_WaitOpponent) },
        { 38,   kMenuRerack,       (!w && st && !shotOn) || Local },
        { 39,   kMenuChairman,     !w && member },
        { kNone, kMenuBuddies,     member },
        { 304,  kMenuReportAbuse,  !Local && member },
        // Practice keeps its player a watcher, yet the tap is the player's there too.
        { 303,  kNone,             (!w || Local) && shotOn },
    };
    // The button and the row are looked up separately and either may be absent, as the network
    // rows are in the practice menu.
    for (const Rule& rule : rules) {
        if (rule.hudId != kNone)
            if (ui::Window* button = FindHudButton(rule.hudId))
                button->SetEnabled(rule.enabled);
        if (rule.menuId != kNone)
            if (ui::GfxList::Node* item = MenuItem(kMenuGame, rule.menuId))
                item->SetSelectable(rule.enabled);
    }
    if (ui::GfxList::Node* item = MenuItem(kMenuReplay, kMenuCurrentReplay))
        item->SetSelectable(State >= ERefereeState_SelectBall && State <= ERefereeState_TakeAim);
}

// --- the HUD's buttons -----------------------------------------------------------------------

void SnookerGameReferee::ConnectButtons()
{
    // Ids that the HUD lacks, or that are not buttons, are passed over, so one list serves
    // differing layouts.
    for (int32_t id : kCommandButtons)
        if (auto* button = x::DynamicCast<ui::Button>(FindHudButton(id)))
            button->onClick.Connect(this, &SnookerGameReferee::OnHudButton);
}

// Walks the same list as ConnectButtons so that what was connected is found again. It looks the
// buttons up in the current HUD, so it must run while that HUD still exists.
void SnookerGameReferee::DisconnectButtons()
{
    for (int32_t id : kCommandButtons)
        if (auto* button = x::DynamicCast<ui::Button>(FindHudButton(id)))
            button->onClick.Disconnect(this, &SnookerGameReferee::OnHudButton);
}

void SnookerGameReferee::OnHudButton(ui::Button* button)
{
    if (!button)
        return;
    const int32_t id = button->id;
    // The table of Game commands comes first, then the join range, then the switch. A button found
    // in the table takes the same path as its menu row, including the checks made there.
    for (const ButtonCommand& command : kButtonCommands)
        if (command.hudId == id) {
            HandleGameCommand(command.menuId);
            return;
        }
    if (id >= kFirstJoinButton && id <= kLastJoinButton) {
        if (GameCallbacks.joinGame)
            GameCallbacks.joinGame(id - kFirstJoinButton);
        return;
    }
    switch (id) {
    case kHudMenuButton:
        // Opens at the button's place on the screen, and only with a menu loaded, a HUD to hold it
        // and the button both enabled and visible.
        if (ui::GfxContextMenu* menu = GetPopupMenu(); menu && GetHudWindow() && button->enabled && button->IsVisible())
            menu->Popup(GetHudWindow(), button->GetScreenRect(), false, false);
        break;
    case kHudChalkButton: ChalkCue(); break;
    case kHudExitButton:
        // Saves before the game is left. This button leaves at once, while the menu's Exit only
        // sets NeedToExit and lets the next Update ask.
        AutosaveReplay();
        if (GameCallbacks.leaveGame)
            GameCallbacks.leaveGame();
        break;
    case kHudTableTap: TapTable(); break;
    case kHudChatToggle: TogglePanel(ChatPanelShow, kHudChatPanel, kChatShowButton, kChatHideButton); break;
    case kHudButtonsToggle:
        TogglePanel(ButtonPanelShow, kHudButtonPanel, kButtonsShowButton, kButtonsHideButton);
        break;
    case kHudNextShot: StepReplay(1); break;
    case kHudPreviousShot: StepReplay(-1); break;
    case kHudPause: ToggleReplayPause(); break;
    // The step counts the other way from what the name suggests: -1 is faster and 1 is slower.
    case kHudFaster: ChangeReplaySpeed(-1); break;
    case kHudSlower: ChangeReplaySpeed(1); break;
    case kHudLoadReplay: OpenReplayLoadDialog(); break;
    case kHudSaveReplay: OpenReplaySaveDialog(); break;
    case kHudReplayFrame: ReplayCurrentFrame(true); break;
    case kHudCamera:
        // The free camera can be switched only during a replay.
        if (State == ERefereeState_Replay)
            SetReplayFreeCam(!PlaybackFreeCam);
        break;
    case kHudLeaveReplay: LeaveReplay(); break;
    default: break;
    }
}

void SnookerGameReferee::ChalkCue()
{
    // An invalid seat skips the refill, but the panel is still refreshed and the sound still
    // plays.
    if (shot.Player >= 0 && shot.Player < kSeats)
        players[shot.Player].Chalk = kChalkFull;
    UpdateScorePanel();
    if (chalkSound_)
        chalkSound_->Play(false);
}

void SnookerGameReferee::TapTable()
{
    // A tap is made in the name of the player whose turn it is, so without a valid seat there is
    // nobody to report and nothing happens.
    if (shot.Player < 0 || shot.Player >= kSeats)
        return;
    const std::u16string& name = players[shot.Player].Name;
    // The callback passes the tap on, and OnTableTap then handles it here, so it takes effect
    // locally even with no callback set.
    if (GameCallbacks.tableTap)
        GameCallbacks.tableTap(name);
    OnTableTap(name);
}

void SnookerGameReferee::TogglePanel(bool& shown, int32_t panel, int32_t showButton, int32_t hideButton)
{
    // The flag is taken by reference, so the chat and button panels share this code. It flips even
    // when the HUD has no such window.
    shown = !shown;
    if (ui::Window* w = FindHudButton(panel))
        w->pos.Play(shown ? 0 : 1);
    SetHudWindowVisible(showButton, !shown);
    SetHudWindowVisible(hideButton, shown);
}

} // namespace g
