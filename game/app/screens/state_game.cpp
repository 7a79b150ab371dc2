#include "game/app/screens/state_game.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKey.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoSceneFile.h"
#include "game/app/controller/game.h"
#include "game/app/program/game_environment.h"
#include "game/app/windows/options_dialog.h"
#include "game/hud/hud_view.h"
#include "game/objects/game_object.h"
#include "game/table/frame_state_host.h"
#include "game/table/game_callbacks.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_table.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/input/pfSdlInput.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiLayout.h"
#ifdef VK_TEST_HOOKS
#include "game/test_probes/ball_trace.h"
#include "game/test_probes/test_positions.h"
#endif

#include <vector>


namespace g {

std::function<std::unique_ptr<SnookerGameReferee>()> GameState::makeReferee;

namespace {

// The table screen's camera until the table's own takes over.
constexpr float kTableFieldOfView = 0.75f;
constexpr float kTableAspect = 0.75f;
constexpr float kTableNearPlane = 0.1f;
constexpr float kTableFarPlane = 10000.0f;

// Chat lines show in a narrow box at the lower left of the table.
constexpr x::Color4_<float> kTableHintBackground{0.5f, 0.6f, 0.7f, 0.7f};
constexpr float kTableHintBottom = 460;
constexpr float kTableHintWidth = 280;


void LogTableLoadError(const std::u16string& what, const x::Exception& e)
{
    zo::ProgramLog(u"^1" + what + u": " + e.GetText() + u"\n", false);
}

// The "Next: " line's colour icons are pictures the referee reads clicks on itself (to
// nominate a colour): a press on them is the table's.
constexpr int32_t kFirstColourIcon = SnookerGameReferee::kHudFirstIcon;
constexpr int32_t kLastColourIcon = SnookerGameReferee::kHudFirstIcon + 6;

// Whether a shown window below the HUD's root, other than a colour icon, lies under the
// point.
bool UnderHudWindow(ui::Window& parent, const x::Vector2_<float>& point)
{
    for (const x::H<ui::Window>& child : parent.childs) {
        if (!child || !child->IsVisible() || (child->id >= kFirstColourIcon && child->id <= kLastColourIcon))
            continue;
        if (child->GetRect().Contains(point) || UnderHudWindow(*child, point))
            return true;
    }
    return false;
}

// Whether a shown popup menu hangs below the HUD's root: a press anywhere closes it and
// is spent on that.
bool PopupShown(ui::Window& parent)
{
    for (const x::H<ui::Window>& child : parent.childs)
        if (child && child->IsVisible() && (x::DynamicCast<ui::GfxContextMenu>(child.GetPtr()) || PopupShown(*child)))
            return true;
    return false;
}

// The mouse's buttons as they stand before the HUD reads them. The HUD's root covers
// the screen and takes every press it sees; a press over none of its windows is the
// table's, and is given back for the referee. A press that a HUD window, a dialog or the
// popup menu took is spent: whatever the window left of it, nothing after the HUD (the
// table's picking, the referee) acts on it.
class TablePress {
public:
    explicit TablePress(ui::Window* hud)
    {
        mouse_ = zo::GetMouse();
        if (!mouse_ || !hud)
            return;
        tables_ = !hud->modalChild && !UnderHudWindow(*hud, {mouse_->x, mouse_->y}) && !PopupShown(*hud);
        if (!tables_)
            return;
        for (int32_t i = 0; i < mouse_->GetKeyCount(); ++i)
            keys_.push_back(mouse_->GetKey(i));
        anyKey_ = mouse_->GetAnyKey();
    }
    TablePress(const TablePress&) = delete;
    TablePress& operator=(const TablePress&) = delete;
    ~TablePress()
    {
        if (!mouse_ || zo::GetMouse() != mouse_)
            return;
        if (!tables_) {
            for (int32_t button : {pf::kMouseLeft, pf::kMouseRight})
                if (button < mouse_->GetKeyCount()) {
                    zo::Key& key = mouse_->GetKey(button);
                    while (key.WasPressed(true)) {
                    }
                    key.IsDown(true);
                }
            return;
        }
        if (int32_t(keys_.size()) != mouse_->GetKeyCount())
            return;
        for (size_t i = 0; i < keys_.size(); ++i)
            mouse_->GetKey(int32_t(i)) = keys_[i];
        mouse_->GetAnyKey() = anyKey_;
    }

private:
    zo::Mouse* mouse_ = nullptr;
    bool tables_ = false;
    std::vector<zo::Key> keys_;
    zo::AnyKey anyKey_;
};

// The chat line holds the keys at the table, and the toolkit spends an Escape typed there
// on taking the focus back to the HUD's root. At the table that Escape is the wish to
// leave: true when one is about to be spent so.
bool EscapeInTheChat(ui::Window* hud)
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    ui::Window* chat = hud ? hud->FindChild(SnookerGameReferee::kHudChat) : nullptr;
    return chat && !hud->modalChild && ui::FocusWindow == chat && keyboard &&
           keyboard->GetKey(pf::kKeyEscape).WasPressed(false);
}

} // namespace

OptionsDialog* GetOptionsDialog() { return g_OptionsDialog.get(); }

GameState::GameState(Game* game) : StateObject(game, kStateGame)
{
    GameCallbacks.options = &ShowOptionsDialog;
    // The process-wide pointers must not outlive a construction that failed half way.
    try {
        // A table file that is missing costs its part of the screen, never the program:
        // the reader says why, and the rest of the screen stands.
        if (x::H<ui::Window> hud = ui::LoadLayout(kHudFile))
            SetMenu(hud);
        SetHudWindow(GetMenu());
        referee_ = makeReferee ? makeReferee() : std::make_unique<SnookerGameReferee>();
        try {
            referee_->Init();
        } catch (const x::Exception& e) {
            LogTableLoadError(u"referee", e);
        }
        GameReferee = referee_.get();
        LoadScene();
        g_OptionsDialog = std::make_unique<OptionsDialog>();
#ifdef VK_TEST_HOOKS
        StartBallTrace(referee_->GetTable());
#endif
    } catch (...) {
        Release();
        throw;
    }
    SetupHint(kTableHintBackground, kTableHintBottom, kTableHintWidth, false);
}

GameState::~GameState()
{
    // The program closed at the table: the frame is kept as on the way out of it.
    if (HasGame() && GetGame().GetStateId() == kStateGame)
        referee_->OnFrameEnd();
    Release();
}

void GameState::Release()
{
#ifdef VK_TEST_HOOKS
    StopBallTrace();
#endif
    if (tableScene_ && zo::Scene::current.GetPtr() == tableScene_.GetPtr())
        zo::Scene::current.Reset();
    if (GetHudWindow() == GetMenu())
        SetHudWindow(nullptr);
    if (GameReferee == referee_.get())
        GameReferee = nullptr;
    referee_.reset();
    g_OptionsDialog.reset();
    levelEffect_.Reset();
    room_.Reset();
    tableScene_.Reset();
}

void GameState::LoadScene()
{
    try {
        tableScene_ = zo::LoadSceneFile(kSceneFile);
    } catch (const x::Exception& e) {
        LogTableLoadError(kSceneFile, e);
    }
    if (tableScene_) {
        tableScene_->Update();
        if (GetMenu())
            if (auto* view = x::DynamicCast<GViewHUD>(GetMenu()->FindChild(kViewId)))
                view->SetScene(tableScene_->GetRoot());
    }

    room_ = new SnookerRoom;
    try {
        room_->Load(kRoomFile);
    } catch (const x::Exception& e) {
        LogTableLoadError(kRoomFile, e);
        room_.Reset();
    }
    if (const float density = RoomDensity(); room_ && density >= 0) {
        room_->SetPopulation(density);
        room_->Update();
    }
    referee_->SetRoom(room_.GetPtr());

    try {
        zo::LoadEffect(levelEffect_, kLevelEffect, false, false);
    } catch (const x::Exception& e) {
        LogTableLoadError(kLevelEffect, e);
    }

    if (zo::Camera::current) {
        x::Matrix4x4 projection;
        projection.SetPerspectiveFov(kTableFieldOfView, kTableAspect, kTableNearPlane, kTableFarPlane);
        x::Matrix4x4 view;
        view.SetLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        zo::Camera::current->SetViewProjection(view, projection);
    }

    x::ReferenceManager::Instance().ResolvePending();
    InitGameObjects();
    zo::Scene::current = tableScene_;
}

void GameState::InitGameObjects()
{
    if (!tableScene_ || !tableScene_->GetRoot())
        return;
    // Depth first in node order, without recursion: a file's tree may be deep.
    std::vector<zo::Node*> pending{tableScene_->GetRoot()};
    while (!pending.empty()) {
        zo::Node* node = pending.back();
        pending.pop_back();
        if (auto* object = x::DynamicCast<GameObject>(node->GetNodeControl()))
            object->Init();
        const zo::NodeList& children = node->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (*child)
                pending.push_back(child->GetPtr());
    }
}

float GameState::RoomDensity() const
{
    const Environment* environment = GetGameEnvironment();
    return g::RoomDensity(environment ? environment->GetSnookerEnv() : std::u16string());
}

void GameState::OnPrepare()
{
    if (g_OptionsDialog)
        g_OptionsDialog->ApplyPending();
}

void GameState::OnUpdate()
{
    if (!HasModalChild())
        referee_->CheckCameraKey();
    {
        const TablePress table(GetMenu());
        const bool escapeInChat = EscapeInTheChat(GetMenu());
        StateObject::OnUpdate();
        if (escapeInChat && GetMenu() && ui::FocusWindow == GetMenu() && !GetGame().stateSwitched) {
            if (ui::Window* chat = GetMenu()->FindChild(SnookerGameReferee::kHudChat))
                chat->SetFocus();
            OnCommand2();
        }
    }
    if (GetGame().stateSwitched)
        return;
    if (tableScene_)
        tableScene_->Update();
    if (const float density = RoomDensity(); room_ && density >= 0) {
        room_->SetPopulation(density);
        room_->Update();
    }
    // A dialog or message box over the table takes the input; the referee waits.
    if (HasModalChild()) {
        if (g_OptionsDialog)
            g_OptionsDialog->Update();
        return;
    }
    referee_->Update();
    SetAimFlag();
#ifdef VK_TEST_HOOKS
    LoadTestPositions(*referee_);
#endif
}

void GameState::SetAimFlag()
{
    SnookerTable* table = referee_->GetTable();
    const Environment* environment = GetGameEnvironment();
    if (table && table->cue && environment && environment->GetAimChoice())
        table->cue->showDispersionLines = environment->GetAimChoice()->GetIndex() == 1;
}

void GameState::OnRenderScene()
{
    if (!GetGame().IsOfflinePractice() && !GetGame().IsOnlineTable())
        return;
    referee_->UpdateCamera();
    zo::Pipeline* pipeline = zo::GetGlobalPipeline();
    if (!pipeline)
        return;
    pipeline->Clear();
    if (tableScene_)
        tableScene_->BuildBatch();
    if (room_ && RoomDensity() >= 0)
        room_->BuildBatch();
    pipeline->Sort();
    pipeline->Render();
    pipeline->Clear();
}

void GameState::OnRenderMenu()
{
    StateObject::OnRenderMenu();
    referee_->DrawOverlay();
}

bool GameState::CanShowHint() { return !referee_->ChatPanelShow; }

int32_t GameState::OnCommand2()
{
    GetGame().ConfirmGameExit();
    return -1;
}

void GameState::OnActivate()
{
    referee_->Reset();
    GetGame().ClearChat(1);
    // The cue aims by the pointer's motion, which must not end at the screen's edge; the
    // menus take the pointer where it is.
    pf::SetRelativeMouseWanted(true);
}

void GameState::OnDeactivate()
{
    // Every way off the table keeps the frame played so far, as the Exit button does.
    referee_->OnFrameEnd();
    pf::SetRelativeMouseWanted(false);
    zo::Mouse* mouse = zo::GetMouse();
    zo::Environment* environment = zo::GetEnvironment();
    auto* sensitivity = environment ? environment->FindVar<x::script::RealVar>(u"mouse:sens") : nullptr;
    if (mouse && sensitivity)
        mouse->SetSensitivity(float(sensitivity->Get()));
}

void GameState::Dump(x::file::Log& log)
{
    log.BeginBlock(u"GameState");
    StateObject::Dump(log);
    referee_->Dump(log);
    log.EndBlock(u"//GameState");
}

} // namespace g
