/*
 * Builds the offline table screen from its files, runs it through the frame's phases and takes it
 * down again. The HUD and the referee are made before the scene, because loading the scene looks
 * up the HUD's view and hands the room to the referee. In a frame the update feeds the menu first,
 * then scene, room and referee; the scene is drawn next, and HUD, cursor and the referee's overlay
 * follow. The HUD, the referee and the current scene are also published through process-wide
 * pointers, which Release clears.
 */
#include "game/app/practice_state.h"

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
#include "game/hud/hud_view.h"
#include "game/app/ball_trace.h"
#include "game/app/game_environment.h"
#include "game/app/keys.h"
#include "game/app/practice_callbacks.h"
#include "game/objects/game_object.h"
#include "game/protocol/enums.h"
#include "game/table/frame_state_host.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_table.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/2d/zoGlobalData.h"

#include <vector>

namespace g {

namespace {

// The game screen's camera until the table's own takes over.
constexpr float kFieldOfView = 0.75f;
constexpr float kAspect = 0.75f;
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 10000.0f;

constexpr int32_t kCommandLeave = 2;

void LogLoadError(const std::u16string& what, const x::Exception& e)
{
    zo::ProgramLog(u"^1" + what + u": " + e.GetText() + u"\n", false);
}

// Null when there is no environment or it is not the game's own type, so callers test the result.
Environment* GameEnvironment() { return dynamic_cast<Environment*>(zo::GetEnvironment()); }

// Whether a shown window below the HUD's root lies under the point.
bool UnderHudWindow(ui::Window& parent, const x::Vector2_<float>& point)
{
    // A hidden window hides its whole subtree from the test. A visible one counts by its own
    // rectangle or by a descendant's, even where the descendant reaches outside its parent.
    for (const x::H<ui::Window>& child : parent.childs)
        if (child && child->IsVisible() && (child->GetRect().Contains(point) || UnderHudWindow(*child, point)))
            return true;
    return false;
}

// The mouse's buttons as they stand before the HUD reads them. The HUD's root covers
// the screen and takes every press it sees; a press over none of its windows is the
// table's, and is given back for the referee.
class TablePress {
public:
    explicit TablePress(ui::Window& hud)
    {
        mouse_ = zo::GetMouse();
        // With a dialog open or the pointer over a HUD window the press belongs to the HUD: the
        // null mouse_ turns the destructor into a no-op.
        if (!mouse_ || hud.modalChild || UnderHudWindow(hud, {mouse_->x, mouse_->y})) {
            mouse_ = nullptr;
            return;
        }
        for (int32_t i = 0; i < mouse_->GetKeyCount(); ++i)
            keys_.push_back(mouse_->GetKey(i));
        anyKey_ = mouse_->GetAnyKey();
    }
    TablePress(const TablePress&) = delete;
    TablePress& operator=(const TablePress&) = delete;
    ~TablePress()
    {
        // The saved keys are written back only to the same mouse with the same number of keys;
        // otherwise the indices might not match.
        if (!mouse_ || zo::GetMouse() != mouse_ || int32_t(keys_.size()) != mouse_->GetKeyCount())
            return;
        for (size_t i = 0; i < keys_.size(); ++i)
            mouse_->GetKey(int32_t(i)) = keys_[i];
        mouse_->GetAnyKey() = anyKey_;
    }

private:
    zo::Mouse* mouse_ = nullptr;
    std::vector<zo::Key> keys_;
    zo::AnyKey anyKey_;
};

} // namespace

PracticeState::PracticeState()
{
    // The process-wide pointers must not outlive a construction that failed half way.
    try {
        LoadHud();
        referee_ = std::make_unique<SnookerGameReferee>();
        // Its files are the screen's parts (dialogs, cameraman, sounds): one that is
        // missing leaves the rest of the screen standing.
        try {
            referee_->Init();
        } catch (const x::Exception& e) {
            LogLoadError(u"referee", e);
        }
        GameReferee = referee_.get();
        LoadScene();
#ifdef VK_TEST_HOOKS
        StartBallTrace(referee_->GetTable());
#endif
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the cleanup has
        // to happen here.
        Release();
        throw;
    }
}

PracticeState::~PracticeState() { Release(); }

// Also runs on a half-built object, where some members are still null. The referee goes before the
// room and the scene, since it was handed the room.
void PracticeState::Release()
{
#ifdef VK_TEST_HOOKS
    StopBallTrace();
#endif
    // The current scene and the global referee are cleared only while they are still this
    // screen's, so a successor's are left alone.
    if (zo::Scene::current.GetPtr() == tableScene_.GetPtr())
        zo::Scene::current.Reset();
    SetHudWindow(nullptr);
    if (GameReferee == referee_.get())
        GameReferee = nullptr;
    referee_.reset();
    levelEffect_.Reset();
    room_.Reset();
    tableScene_.Reset();
    menu_.Reset();
}

void PracticeState::LoadHud()
{
    try {
        x::H<x::ManipulatedObject> loaded = x::LoadObject(kHudFile);
        // The cast gives null for a root of another type; the screen then goes on without a menu,
        // as it does after a failed load.
        menu_ = x::DynamicCast<ui::Window>(loaded.GetPtr());
        if (loaded && !menu_)
            zo::ProgramLog(std::u16string(u"^1") + kHudFile + u": its root is no window; the table has no HUD\n", false);
    } catch (const x::Exception& e) {
        LogLoadError(kHudFile, e);
    }
    SetHudWindow(menu_.GetPtr());
}

void PracticeState::LoadScene()
{
    try {
        tableScene_ = zo::LoadSceneFile(kSceneFile);
    } catch (const x::Exception& e) {
        LogLoadError(kSceneFile, e);
    }
    if (tableScene_) {
        tableScene_->Update();
        if (menu_)
            if (auto* view = x::DynamicCast<GViewHUD>(menu_->FindChild(kViewId)))
                view->SetScene(tableScene_->GetRoot());
    }

    room_ = new SnookerRoom;
    try {
        room_->Load(kRoomFile);
    } catch (const x::Exception& e) {
        LogLoadError(kRoomFile, e);
        // A room that failed to load is dropped, so that later tests of room_ skip it instead of
        // using a half-filled one.
        room_.Reset();
    }
    if (room_) {
        const float density = RoomDensity();
        // "None" gives -1 and leaves the room untouched; "Empty" or no choice gives 0, which still
        // updates the room.
        if (density >= 0) {
            room_->SetPopulation(density);
            room_->Update();
        }
    }
    referee_->SetRoom(room_.GetPtr());

    try {
        zo::LoadEffect(levelEffect_, kLevelEffect, false, false);
    } catch (const x::Exception& e) {
        LogLoadError(kLevelEffect, e);
    }

    if (zo::Camera::current) {
        x::Matrix4x4 projection;
        projection.SetPerspectiveFov(kFieldOfView, kAspect, kNearPlane, kFarPlane);
        x::Matrix4x4 view;
        view.SetLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        zo::Camera::current->SetViewProjection(view, projection);
    }

    // Pending references are resolved before the objects' Init runs, so that an Init can follow
    // them.
    x::ReferenceManager::Instance().ResolvePending();
    InitGameObjects();
    zo::Scene::current = tableScene_;
}

void PracticeState::InitGameObjects()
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
        // Pushed last to first, because the stack pops the newest: children A, B, C go in as C, B,
        // A and A is visited next. The list is read after the node's Init, so children added there
        // are visited too.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (*child)
                pending.push_back(child->GetPtr());
    }
}

float PracticeState::RoomDensity() const
{
    const Environment* environment = GameEnvironment();
    // The g:: is needed: the member of the same name hides the free function. Without an
    // environment the empty text gives 0, not the negative "None".
    return g::RoomDensity(environment ? environment->GetSnookerEnv() : std::u16string());
}

void PracticeState::StartPractice()
{
    referee_->Reset();
    referee_->SetDifficulty(EGameDifficulty_Amateur);
    referee_->SetupGame(2, true);
    referee_->AddPlayer(0, u"player1", EPlayerType_Visitor, false, u"", u"");
    referee_->AddPlayer(1, u"player2", EPlayerType_Visitor, false, u"", u"");
    referee_->StartFrame(false);
    // Set last: until then OnRenderScene returns at once.
    practicing_ = true;
}

void PracticeState::OnUpdate()
{
    // Read once, before the menu's update. A dialog opened during that update holds the referee
    // back from the next frame on, and one closed in it still does so for this frame.
    const bool modal = HasModalChild();
    if (!modal)
        referee_->CheckCameraKey();
    if (!UpdateMenu())
        return;
    if (tableScene_)
        tableScene_->Update();
    if (room_) {
        // Read anew each frame, so a changed population setting takes effect without reloading the
        // room.
        const float density = RoomDensity();
        if (density >= 0) {
            room_->SetPopulation(density);
            room_->Update();
        }
    }
    // Under a dialog the scene and the room keep moving, but the referee stands still.
    if (modal)
        return;
    referee_->Update();
    SetAimFlag();
}

bool PracticeState::UpdateMenu()
{
    if (zo::Keyboard* keyboard = zo::GetKeyboard()) {
        if ((KeyHeld(*keyboard, pf::kKeyLeftAlt) || KeyHeld(*keyboard, pf::kKeyRightAlt)) &&
            KeyPressed(*keyboard, pf::kKeyF4, false)) {
            ConfirmPracticeExit();
            return false;
        }
    }
    if (!menu_)
        return true;
    ui::EventList events;
    {
        // The inner block ends the guard's life right after the HUD's update, so the table's
        // presses are back before the events are handled and the referee reads the mouse.
        const TablePress table(*menu_);
        menu_->Update(events);
    }
    // A handler's -1 drops the events still queued behind it.
    for (const ui::Event& event : events)
        if (OnUIEvent(event) == -1)
            break;
    return true;
}

int32_t PracticeState::OnUIEvent(const ui::Event& event)
{
    // The click counts only with the leave command's id, Escape from whichever window sends it.
    const bool leave =
        (event.code == ui::kEventClick && event.id == kCommandLeave) || event.code == ui::kEventEscape;
    if (!leave)
        return 0;
    ConfirmPracticeExit();
    return -1;
}

void PracticeState::SetAimFlag()
{
    SnookerTable* table = referee_->GetTable();
    const Environment* environment = GameEnvironment();
    // Index 0 is "Off" and 1 is "On". When the table, the cue or the choice is missing, the flag
    // keeps its last value.
    if (table && table->cue && environment && environment->GetAimChoice())
        table->cue->showDispersionLines = environment->GetAimChoice()->GetIndex() == 1;
}

void PracticeState::OnRenderScene()
{
    if (!practicing_)
        return;
    // The camera is moved before the batches are built, so they are gathered for this frame's
    // view.
    referee_->UpdateCamera();
    zo::Pipeline* pipeline = zo::GetGlobalPipeline();
    if (!pipeline)
        return;
    // Emptied before and after, so neither earlier entries nor this frame's are carried into
    // another rendering. Scene and room share one sort.
    pipeline->Clear();
    if (tableScene_)
        tableScene_->BuildBatch();
    if (room_ && RoomDensity() >= 0)
        room_->BuildBatch();
    pipeline->Sort();
    pipeline->Render();
    pipeline->Clear();
}

void PracticeState::OnRenderMenu()
{
    if (menu_)
        menu_->Render(0);
    zo::GlobalData* global = zo::g_GlobalData.Get();
    zo::Mouse* mouse = zo::GetMouse();
    // Drawn after the menu so that the cursor lies on top of the HUD.
    if (global && global->cursorImage && mouse)
        global->cursorImage->Draw({mouse->x, mouse->y});
    referee_->DrawOverlay();
}

void PracticeState::Dump(x::file::Log& log)
{
    log.BeginBlock(u"GameState");
    referee_->Dump(log);
    log.EndBlock(u"//GameState");
}

} // namespace g
