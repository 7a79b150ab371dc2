/*
 * Runs the club screen as a small state machine over places in a 3D scene. The constructor loads
 * the parameters, collects the camera points from the scene, then builds the place panels and the
 * menu. FlyTo takes the old panel out, plans a flight and sets mode_ to Mode_Invalid; each update
 * moves the camera along the curve until it stops, and ArriveAt then makes targetMode_ current and
 * puts the new panel in. ChangeMode makes the same move in one step. Activation refreshes the
 * club's name, which is painted to a PNG and read back as the sign's texture.
 */
#include "game/app/screens/state_club.h"

#include "base/xException.h"
#include "base/xFile.h"
#include "base/xObjectXml.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoMusic.h"
#include "engine/devices/zoMusicPlayer.h"
#include "engine/devices/zoRenderTarget.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffectTextureParam.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCameraManipulators.h"
#include "engine/scene/zoFlyAroundCameraManipulator.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "game/app/club/club_bar.h"
#include "game/app/club/club_game_settings.h"
#include "game/app/club/club_news.h"
#include "game/app/club/club_tables.h"
#include "game/app/club/club_rating.h"
#include "game/app/club/club_state_params.h"
#include "game/app/club/club_sub_state.h"
#include "game/app/controller/game.h"
#include "game/app/program/game_environment.h"
#include "platform/fx/pfImage.h"
#include "platform/os/pfTimeFormat.h"
#include "script/console/zoConsoleValues.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiGfxLabel.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

namespace g {

namespace {

// The places by the names their points carry in the scene.
struct PlaceName {
    // CollectPoint looks these up with names it has lowered, so an entry has to be in lower case
    // to match.
    const char16_t* name;
    ClubMode mode;
};
const PlaceName kPlaceNames[] = {
    { u"enter",          Mode_Default },
    { u"tables",         Mode_Tables },
    { u"bar",            Mode_Bar },
    { u"trophy_picture", Mode_NoticeBoard },
    { u"player_picture", Mode_Ranking },
    { u"exit",           Mode_Exit },
};

// The menu's buttons and the texts they get once.
struct ButtonText {
    // An id the menu layout lacks, or one that is no GfxButton, is passed over by SetButtonText.
    int32_t id;
    const char16_t* key;
};
const ButtonText kButtonTexts[] = {
    { ClubState::kTablesId,             u"UI.Menu.Club.BtnTables" },
    { ClubState::kBarId,                u"UI.Menu.Club.BtnBar" },
    { ClubState::kNoticeBoardId,        u"UI.Menu.Club.BtnNoticeBoard" },
    { ClubState::kRankingId,            u"UI.Menu.Club.BtnRanking" },
    { ClubState::kBuddyListId,          u"UI.Menu.Club.BtnBuddyList" },
    { ClubState::kPlayersOnlineId,      u"UI.Menu.Club.BtnPlayersOnline" },
    { ClubState::kTournamentsId,        u"UI.Menu.Club.BtnTournaments" },
    { ClubState::kRegisteredPlayersId,  u"UI.Menu.Club.BtnRegisteredPlayers" },
    { ClubState::kWithdrawId,           u"UI.Menu.Club.BtnWithdraw" },
    { ClubState::kBackId,               u"UI.Menu.Club.BtnBack" },
};

// A place point's name: a six-character prefix, the place and the role digit.
constexpr size_t kPointPrefix = 6;
// Compared with a lowered node type, so it has to stay in lower case; the same holds for
// kCentreName and kNameSignMesh.
constexpr char16_t kPointType[] = u"point";
constexpr char16_t kCentreName[] = u"center";
constexpr char16_t kArcBallSwitch[] = u"misc:arcBall";
constexpr char16_t kFreeFlySwitch[] = u"misc:freeFly";

const x::Color4_<float> kHintBackground{0.3f, 0.6f, 0.9f, 0.3f};
// The hint comes in beside the club's buttons, below the places' panels' own buttons and
// above the status line: across the whole screen it would lie over Back.
constexpr float kHintBottom = 452;
// Of the 640 units of width, 184 are left to the club's buttons, which gives a hint 456 wide.
constexpr float kHintWidth = 640 - 184;
constexpr bool kHintRight = true;
const x::Color4_<float> kNameColour{1.0f, 0.91f, 0.55f, 1.0f};
// The sign's picture is drawn a little past its edges, so that its border stays off the sign.
constexpr float kBackgroundU = 1.01f;
constexpr float kBackgroundV = 1.05f;

// Adapts a callable to the scene's enumerator interface, so that SetupScene can pass a lambda that
// reaches the private CollectPoint.
class PointCollector : public x::Enumerator<zo::Node> {
public:
    explicit PointCollector(std::function<void(zo::Node*)> visit) : visit_(std::move(visit)) {}
    void Visit(zo::Node* node) override { visit_(node); }

private:
    std::function<void(zo::Node*)> visit_;
};

// Without an environment, or without a boolean variable of that name, nothing is set and no error
// is raised.
void SetSwitch(const char16_t* name, bool on)
{
    zo::Environment* environment = zo::GetEnvironment();
    if (auto* var = environment ? environment->FindVar<x::script::BoolVar>(name) : nullptr)
        var->Set(on);
}

// The child of `parent` that holds the keyboard focus or contains the window that does.
ui::Window* ChildOnFocusPath(const ui::Window* parent)
{
    // `parent` is used unchecked and must not be null. Focus on `parent` itself gives null too,
    // since just its children are compared.
    if (!ui::FocusWindow)
        return nullptr;
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
        ui::Window* child = parent->GetChild(i);
        if (child && (ui::FocusWindow == child || ui::FocusWindow->HasAncestor(child)))
            return child;
    }
    return nullptr;
}

// GetPlaceEye and GetPlaceTarget return references, so their answer for a mode out of range needs
// an object that outlives the call.
const V3 kNoPoint{0, 0, 0};

} // namespace

// LoadParams has to come first: it throws when there are no parameters, and SetupScene and the
// later methods use params_ without a null check. The menu has to be loaded before any place is
// entered, because ArriveAt inserts panels into it.
ClubState::ClubState(Game* game) : StateObject(game, kStateClub)
{
    LoadParams();
    SetupScene();
    BuildSubScreens();
    LoadClubMenu();
    SetupHint(kHintBackground, kHintBottom, kHintWidth, kHintRight);
}

ClubState::~ClubState()
{
    // Panels are held by counted handles and one may outlive this object, so each loses its
    // pointer back to the club before the club goes.
    if (music_)
        music_->Stop();
    for (x::H<ClubSubState>& sub : subStates_)
        if (sub)
            sub->SetParentState(nullptr);
}

// Both ways to fail end in the same throw: an exception from the loader is logged and its text
// becomes the reason, while a null result keeps the preset reason. The file name is put before the
// reason just when the reason doesn't already contain it.
void ClubState::LoadParams()
{
    const std::u16string file = ClubStateParams::kFileName;
    std::u16string reason = u"no club parameters in the file";
    try {
        params_ = x::LoadObject<ClubStateParams>(file);
    } catch (const x::Exception& e) {
        reason = e.GetText();
        zo::ProgramLog(u"^1" + file + u": " + reason + u"\n", false);
    }
    // The box names the file to mend and why, after the screen's own text.
    if (!params_)
        throw x::Exception(u"Failed to load club menu parameters. (" +
                           (reason.find(file) != std::u16string::npos ? reason : file + u": " + reason) + u")");
}

void ClubState::SetupScene()
{
    // The known names have to be in the map before the scene is enumerated, because CollectPoint
    // files each name it doesn't find there under Mode_Invalid.
    placeNames_.clear();
    for (const PlaceName& place : kPlaceNames)
        placeNames_[place.name] = place.mode;
    scene_ = zo::LoadSceneFile(params_->sceneName.c_str());
    if (scene_) {
        // Brings the nodes up to date before CollectPoint reads their world positions.
        scene_->Update();
        PointCollector collector([this](zo::Node* node) { CollectPoint(node); });
        scene_->Enumerate(&collector);
    }
    // The projection is set here once; UpdateCamera changes only the view.
    if (zo::Camera::current) {
        x::Matrix4x4 projection;
        projection.SetPerspectiveFov(params_->FOV, params_->aspect, params_->zNear, params_->zFar);
        zo::Camera::current->SetProjection(projection);
    }
    flightCurve_ = params_->cameraPosAnim;
    // The camera starts at the default place without a flight, in step with mode_ and targetMode_,
    // which both start as Mode_Default. This has to follow the enumeration that fills the arrays.
    eye_ = placeEyes_[Mode_Default];
    target_ = placeTargets_[Mode_Default];
    up_ = {0, 1, 0};
    // Without its tune, or without music at all, the club is only quiet.
    if (!zo::g_Music.Get())
        return;
    try {
        x::H<zo::MusicPlayer> music(new zo::MusicPlayer);
        // music_ is assigned after Load has succeeded, so a failed load leaves it null and the
        // other methods skip the music.
        music->Load(kMusicFile);
        music_ = music;
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1ClubState: no music: " + e.GetText() + u"\n", false);
    }
}

// Sorts one scene node: a point gives the room's centre or a place's eye or target, and the sign's
// mesh gives its texture parameters. Types and names are compared in lower case.
void ClubState::CollectPoint(zo::Node* node)
{
    if (!node)
        return;
    const std::u16string type = x::ToLower(node->type);
    const std::u16string name = x::ToLower(node->name);
    if (type == kPointType) {
        // A name without room for its prefix, its place and its role names no point.
        if (name.size() <= kPointPrefix + 1)
            return;
        const char16_t role = name.back();
        // For a ten-character name such as "point_bar1", the place is the 10 - 6 - 1 = 3
        // characters from index 6, "bar", and the role is '1', so the position becomes the target
        // of Mode_Bar.
        const std::u16string place = name.substr(kPointPrefix, name.size() - kPointPrefix - 1);
        const V3 position = node->GetWorldPosition();
        // The centre has no eye or target, so its last character may be anything, but it must be
        // there: the place is cut one short of the end.
        if (place == kCentreName) {
            centre_ = position;
            return;
        }
        // An unknown place is added as Mode_Invalid and its points land in that slot, apart from
        // those of the real places.
        auto found = placeNames_.try_emplace(place, Mode_Invalid).first;
        const ClubMode mode = found->second;
        // Role 0 is where the camera stands and 1 is what it looks at; a point with another last
        // character is ignored. If two points share place and role, the later one visited wins.
        if (role == u'0')
            placeEyes_[mode] = position;
        else if (role == u'1')
            placeTargets_[mode] = position;
        return;
    }
    if (name != kNameSignMesh)
        return;
    auto* mesh = x::DynamicCast<zo::MeshNode>(node);
    if (!mesh)
        return;
    // Gathers the texture parameters of every instance whose material has an effect.
    // UpdateClubNameTexture gives them all the same picture, so the mesh should carry no texture
    // that has to stay.
    for (const x::H<zo::MeshInstance>& instance : mesh->GetInstances()) {
        zo::Material* material = instance ? instance->GetMaterial() : nullptr;
        if (!material || !material->GetEffect())
            continue;
        for (int32_t i = 0; i < material->GetParamCount(); ++i) {
            x::H<zo::EffectParam> param = material->GetParam(i);
            if (auto* texture = x::DynamicCast<zo::EffectTextureParam>(param.GetPtr()))
                nameSign_.emplace_back(texture);
        }
    }
}

// Builds the panels once and keeps them for the life of the club; ArriveAt and LeaveSubScreen just
// move them in and out of the menu. The default place and the exit have none, so the menu itself
// gets the focus there.
void ClubState::BuildSubScreens()
{
    gameSettings_ = std::make_unique<ClubGameSettings>(HasGame() ? &GetGame() : nullptr);
    gameSettings_->Build();
    subStates_[Mode_Default] = nullptr;
    subStates_[Mode_Tables] = BuildTablesSubState(this);
    subStates_[Mode_Exit] = nullptr;
    subStates_[Mode_Bar] = ClubSubState_Bar::Build();
    subStates_[Mode_NoticeBoard] = ClubSubState_News::Build();
    subStates_[Mode_Ranking] = ClubSubState_Rating::Build();
    // The parent is set in one pass at the end, for the tables' panel as well, and the destructor
    // undoes it the same way.
    for (x::H<ClubSubState>& sub : subStates_)
        if (sub)
            sub->SetParentState(this);
}

void ClubState::LoadClubMenu()
{
    LoadMenu(kMenuLayout);
    // Found now, while the menu holds its own children alone: a place's panel, put in
    // later, may use the same id for one of its windows (the tables' list does).
    clock_ = x::DynamicCast<ui::GfxLabel>(GetMenu()->FindChild(kTimeId));
    for (const ButtonText& button : kButtonTexts)
        SetButtonText(button.id, button.key);
}

void ClubState::SetButtonText(int32_t id, const char16_t* key)
{
    if (auto* button = x::DynamicCast<ui::GfxButton>(GetMenu()->FindChild(id)))
        button->SetText(Lookup(key));
}

// Null means either a mode out of range or a place without a panel, so callers have to test the
// result.
ClubSubState* ClubState::GetSubState(int32_t mode) const
{
    return mode >= 0 && mode < kClubModeCount ? subStates_[size_t(mode)].GetPtr() : nullptr;
}

const V3& ClubState::GetPlaceEye(int32_t mode) const
{
    return mode >= 0 && mode < kClubModeCount ? placeEyes_[size_t(mode)] : kNoPoint;
}

const V3& ClubState::GetPlaceTarget(int32_t mode) const
{
    return mode >= 0 && mode < kClubModeCount ? placeTargets_[size_t(mode)] : kNoPoint;
}

// --- places and flights ---------------------------------------------------------------------

void ClubState::ArriveAt(int32_t mode)
{
    // Makes the repeated call from UpdateFlight harmless: with no flight under way targetMode_
    // equals mode_ and nothing happens. After a flight mode_ is Mode_Invalid, so the same call
    // goes through.
    if (!IsClubPlace(mode) || mode == mode_)
        return;
    targetMode_ = mode_ = ClubMode(mode);
    eye_ = placeEyes_[size_t(mode)];
    target_ = placeTargets_[size_t(mode)];
    ui::Window* menu = GetMenu();
    if (ClubSubState* sub = GetSubState(mode)) {
        // Index 1 keeps the menu's own first child at 0, where RememberMenuFocus and
        // RestoreMenuFocus look for the controls.
        menu->InsertChildAt(sub, 1);
        sub->OnEnter();
    } else {
        menu->SetFocus();
    }
    // Runs after the insertion, so that a panel just put in gets its screen position as well.
    menu->UpdateScreenPositions();
}

void ClubState::LeaveSubScreen()
{
    // Finds the panel through mode_, so it has to be called before mode_ changes. During a flight
    // it finds none and returns.
    ClubSubState* sub = GetSubState(mode_);
    if (!sub)
        return;
    // The panel gets its OnLeave while it is still a child of the menu.
    sub->OnLeave();
    ui::Window* menu = GetMenu();
    const int32_t index = menu->IndexOfChild(sub);
    if (index >= 0)
        menu->RemoveChildren(index, 1);
}

void ClubState::ChangeMode(int32_t mode)
{
    // During a flight mode_ is Mode_Invalid, so a jump is let through even to the place the flight
    // is heading for.
    if (!IsClubPlace(mode) || mode == mode_)
        return;
    LeaveSubScreen();
    // A jump ends a flight that was under way, or its curve would carry the camera on.
    if (flightCurve_.IsPlaying())
        flightCurve_.Stop();
    ArriveAt(mode);
}

void ClubState::FlyTo(int32_t mode)
{
    // The last test refuses a new flight while one is under way: the camera has to arrive before
    // it can leave again.
    if (!IsClubPlace(mode) || mode == mode_ || mode == targetMode_ || mode_ == Mode_Invalid)
        return;
    LeaveSubScreen();
    PlanFlight(mode);
    // Has to follow the two calls above: LeaveSubScreen needs the old mode to find its panel, and
    // PlanFlight records it as the start.
    mode_ = Mode_Invalid;
    targetMode_ = ClubMode(mode);
}

// Gathers where the camera is and where it goes, and leaves the path to PlanClubFlight. The d0 and
// d1 of the previous plan go in too, so they have to be read before flight_ is overwritten.
void ClubState::PlanFlight(int32_t mode)
{
    ClubFlightStart start;
    start.from = mode_;
    start.to = ClubMode(mode);
    start.eye = eye_;
    start.target = target_;
    start.centre = centre_;
    start.newEye = placeEyes_[size_t(mode)];
    start.newTarget = placeTargets_[size_t(mode)];
    start.lastD0 = flight_.d0;
    start.lastD1 = flight_.d1;
    flight_ = PlanClubFlight(start);
    // The plan may hold another eye than the one passed in, so the camera takes over the plan's.
    eye_ = flight_.eye;
    if (flightCurve_.IsPlaying())
        flightCurve_.Stop();
    flightCurve_.Play(0);
}

void ClubState::UpdateFlight()
{
    // A stopped curve is the sign of arrival. ArriveAt then sets the exact eye and target of the
    // place, whatever the last pose of the flight was.
    if (!flightCurve_.IsPlaying()) {
        ArriveAt(targetMode_);
        return;
    }
    const ClubFlightPose pose = ClubFlightAt(flight_, flightCurve_.GetValue());
    eye_ = pose.eye;
    target_ = pose.target;
}

void ClubState::UpdateCamera()
{
    // The pose moves first, so that the view built below belongs to this frame and to the place
    // just reached.
    UpdateFlight();
    zo::Camera* camera = zo::Camera::current.Get();
    if (camera) {
        // A place whose target is its eye has no view: the camera looks along +z.
        const V3 target = (target_ - eye_).Length() == 0 ? eye_ + V3{0, 0, 1} : target_;
        x::Matrix4x4 view;
        view.SetLookAt(eye_, target, up_);
        camera->SetView(view);
    }
    if (scene_) {
        scene_->Update();
        scene_->UpdateVisibility(false);
    }
    if (camera)
        camera->Apply();
}

// --- the frame ------------------------------------------------------------------------------

void ClubState::OnUpdate()
{
    StateObject::OnUpdate();
    UpdateCamera();
    UpdateClock();
}

void ClubState::UpdateClock()
{
    // The time is summed up and not reset: past 0.3 the label is written on every update. Until
    // then GetGame isn't called here.
    clockTime_ += zo::FrameTime;
    if (clockTime_ > kClockDelay) {
        const snMsg::SystemTime time = GetGame().GetClubTime();
        // The label is held weakly, since the menu owns it; if it is gone, the time is dropped.
        if (x::H<ui::GfxLabel> label = clock_.Lock())
            label->SetText(Lookup(u"UI.Menu.Club.TextTime") +
                           pf::FormatClockTime({time.hour, time.minute, time.second}));
    }
    // Applied on every update, outside the clock's delay.
    if (gameSettings_)
        gameSettings_->ApplyRatedRule();
}

void ClubState::ShowGameSettings()
{
    if (gameSettings_)
        gameSettings_->Show(GetMenu());
}

void ClubState::OnRenderScene()
{
    // Without renderAlways the room is drawn at the default place and in flight, and left out at
    // the others. With mode_ at Mode_Bar, for example, nothing is drawn; once the flight back
    // starts, mode_ is Mode_Invalid and the room shows again.
    if (!params_->renderAlways && mode_ != Mode_Invalid && mode_ != Mode_Default)
        return;
    zo::Pipeline* pipeline = zo::GetGlobalPipeline();
    if (!pipeline)
        return;
    // The pipeline is emptied before and after, so this scene's batches are drawn alone and none
    // stay for a later user.
    pipeline->Clear();
    if (scene_)
        scene_->BuildBatch();
    pipeline->Sort();
    pipeline->Render();
    pipeline->Clear();
}

// --- the sign -------------------------------------------------------------------------------

void ClubState::UpdateClubNameTexture()
{
    const std::u16string name = GetGame().GetClubName();
    if (name == lastClubName_)
        return;
    // Stored before the painting, so one name is tried once; another attempt needs a different
    // name.
    lastClubName_ = name;

    x::H<zo::Texture> background;
    try {
        zo::LoadTexture(background, params_->texClubBG, false, true);
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1ClubState: " + params_->texClubBG + u": " + e.GetText() + u"\n", false);
        // With no background the quad is still drawn, with a null texture, and the name goes over
        // it.
        background = nullptr;
    }
    zo::GlobalData* global = zo::g_GlobalData.Get();
    zo::Font* font = global ? global->consoleFont.GetPtr() : nullptr;
    const float width = font ? font->GetTextWidth(name.c_str(), 1) : 0;
    // Scales the name to 0.9 of the 640 wide texture, up to the cap. A width of 200 gives 640 /
    // 200 * 0.9 = 2.88; a width of 100 would give 5.76 and is held at 3.5. A zero width, from an
    // empty name or no font, takes the cap and avoids a division by zero.
    nameScale_ = width > 0 ? std::min(kNameTextureWidth / width * kNameWidthShare, kMaxNameScale) : kMaxNameScale;
    ++namePaintings_;

    x::H<zo::RenderTarget> target(new zo::RenderTarget(kNameTextureWidth, kNameTextureHeight, pf::D3DFMT_A8R8G8B8));
    {
        // The inner scope destroys the switcher before the target's surface is read and saved
        // below.
        zo::RenderTargetSwitcher switcher(target.GetPtr());
        if (zo::ImageRenderer* renderer = zo::GetImageRenderer()) {
            const x::Vector4_<int32_t>& rci = params_->rci;
            const x::Vector4_<float>& rc = params_->rc;
            renderer->Begin();
            renderer->SetScreenRect(pf::RECT{rci.x, rci.y, rci.z, rci.w});
            renderer->color = {1, 1, 1, 1};
            renderer->DrawQuad(rc.x, rc.y, rc.z, rc.w, 0, 0, kBackgroundU, kBackgroundV, background.GetPtr());
            if (font) {
                font->SetTextColor(kNameColour);
                // The console font is shared, so its alignment is saved here and put back after
                // the name is drawn.
                const int32_t align = font->GetAlign();
                font->SetAlign(zo::Font::kCentre);
                font->DrawText(rc.z * 0.5f, rc.w * 0.5f - font->GetHeight() * nameScale_ * 0.6f, name.c_str(),
                               nameScale_);
                font->SetAlign(align);
            }
            renderer->End();
        }
    }

    zo::Program* program = zo::GetProgram();
    const std::u16string file = (program ? program->GetAppDataFolder() : std::u16string()) + kNameTextureFile;
    auto* texture = static_cast<pf::IDirect3DTexture9*>(target->GetTexture());
    pf::IDirect3DSurface9* surface = nullptr;
    // A target without a texture gets an error code, so it ends in the same throw as a failed
    // save.
    pf::HResult hr = texture ? texture->GetSurfaceLevel(0, &surface) : pf::D3DERR_INVALIDCALL;
    if (pf::SUCCEEDED(hr)) {
        hr = pf::SaveSurfaceToFile(x::file::NativePath(file), pf::D3DXIFF_PNG, surface, nullptr, nullptr);
        // GetSurfaceLevel added a reference to the surface, which has to be given back whether or
        // not the save worked.
        surface->Release();
    }
    zo::SetLastDXResult(hr);
    if (pf::FAILED(hr))
        throw zo::DXException(u"Failed to save " + file, hr);

    // Checked after the save, so the file is written even when the scene has no sign.
    if (nameSign_.empty())
        return;
    x::H<zo::Texture> painted = LoadPaintedName(file);
    if (!painted)
        return;
    for (x::H<zo::EffectTextureParam>& param : nameSign_)
        param->SetTexture(painted.GetPtr());
}

// The per-user folder lies outside the data folders, where the texture loader finds
// nothing: the file the club has just written is read as it is, from the disk.
x::H<zo::Texture> ClubState::LoadPaintedName(const std::u16string& file)
{
    zo::GfxDevice* device = zo::GetGfxDevice();
    // A file that can't be opened gives an empty buffer, which the test below turns into an error
    // code like a missing device.
    std::ifstream in(x::file::NativePath(file), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pf::IDirect3DTexture9* texture = nullptr;
    std::string reason;
    const pf::HResult hr =
        device && device->GetInterface() && !bytes.empty()
            ? pf::CreateTextureFromFileInMemoryEx(device->GetInterface(), bytes.data(), uint32_t(bytes.size()),
                                                  pf::D3DX_DEFAULT, pf::D3DX_DEFAULT, 1, 0, pf::D3DFMT_FROM_FILE,
                                                  pf::D3DPOOL_MANAGED, pf::D3DX_DEFAULT, pf::D3DX_DEFAULT, 0, nullptr,
                                                  nullptr, &texture, &reason)
            : pf::D3DERR_INVALIDCALL;
    if (pf::FAILED(hr) || !texture) {
        zo::ProgramLog(u"^1ClubState: the sign keeps its picture: " + file + u" cannot be read (" +
                           zo::GetHResultText(hr) + u")\n",
                       false);
        return nullptr;
    }
    x::H<zo::Texture> painted(new zo::Texture(texture));
    // Gives back the reference the creation call returned; the wrapper has to hold one of its own
    // by now.
    texture->Release();
    return painted;
}

// --- activation and commands ----------------------------------------------------------------

void ClubState::OnActivate()
{
    // Both free camera switches go off and the manipulator lets go of its nodes, because
    // UpdateCamera sets the view itself while the club is active.
    SetSwitch(kArcBallSwitch, false);
    SetSwitch(kFreeFlySwitch, false);
    if (zo::FlyAroundCameraManipulator* manipulator = zo::GetFlyAroundCameraManipulator()) {
        manipulator->SetEyeNode(nullptr);
        manipulator->SetTargetNode(nullptr);
    }
    if (auto* label = x::DynamicCast<ui::GfxLabel>(GetMenu()->FindChild(kClubNameId)))
        label->SetText(GetGame().GetClubName());
    // Costs no painting when the name is the one painted last, so coming back to the same club is
    // cheap.
    UpdateClubNameTexture();
    if (music_) {
        music_->SetLoop(true);
        music_->Play();
    }
    // After a game the club keeps the place at which it was left.
    if (GetGame().GetPreviousStateId() != kStateGame) {
        // A jump, not a flight: it also ends a flight that was cut short when the club was left.
        ChangeMode(Mode_Default);
        GetGame().SelectBanners(GetGame().GetClubName());
    }
    UpdateTournamentButtons();
}

void ClubState::OnDeactivate()
{
    if (music_)
        music_->Stop();
    const zo::ConsoleValues* values = zo::GetConsoleValues();
    // Puts the arc ball switch back to the console's free camera value, or off when there are no
    // values or that one isn't set.
    SetSwitch(kArcBallSwitch, values && values->Bool(Environment::kFreeCamera).value_or(false));
}

// A club type other than 0 means a ladder: the tournaments button changes its text and the
// registered players button appears. Withdraw also needs a tournament entry that isn't empty.
// OnReady calls this again, since new data may change the entry.
void ClubState::UpdateTournamentButtons()
{
    const bool ladder = GetGame().GetClubType() != 0;
    const bool entered = !GetGame().GetTournamentEntry().empty();
    ui::Window* menu = GetMenu();
    SetButtonText(kTournamentsId, ladder ? u"UI.Menu.Club.BtnLadder" : u"UI.Menu.Club.BtnTournaments");
    if (ui::Window* button = menu->FindChild(kTournamentsId))
        button->SetVisible(true);
    if (ui::Window* button = menu->FindChild(kRegisteredPlayersId))
        button->SetVisible(ladder);
    if (ui::Window* button = menu->FindChild(kWithdrawId))
        button->SetVisible(ladder && entered);
}

int32_t ClubState::OnCommand(int32_t id)
{
    // The base class goes first, and a nonzero result from it ends the command here. The club's
    // own commands all return 0, as do unknown ids.
    if (const int32_t result = StateObject::OnCommand(id); result != 0)
        return result;
    switch (id) {
    case kTablesId:
        FlyTo(Mode_Tables);
        break;
    case kBarId:
        if (IsFeatureAvailable())
            FlyTo(Mode_Bar);
        break;
    case kNoticeBoardId:
        FlyTo(Mode_NoticeBoard);
        break;
    case kRankingId:
        FlyTo(Mode_Ranking);
        break;
    case kBuddyListId:
        if (IsFeatureAvailable())
            GetGame().ShowBuddyList();
        break;
    case kPlayersOnlineId:
        GetGame().ShowPlayersOnline();
        break;
    case kTournamentsId:
        // Makes the same choice as the button's text in UpdateTournamentButtons; the two have to
        // stay in step.
        if (GetGame().GetClubType() != 0)
            GetGame().ShowTournamentLadder();
        else
            GetGame().ShowTournamentSchedule();
        break;
    case kRegisteredPlayersId:
        GetGame().ShowRegisteredPlayers();
        break;
    case kWithdrawId:
        // Only asks; nothing is withdrawn here. kAskTrnWithdraw tells this question from others.
        ShowMessageBox(Lookup(u"UI.Messages.TrnWithdraw"), kBoxYesNo, kAskTrnWithdraw);
        break;
    case kTimerSwitchId:
        if (gameSettings_)
            gameSettings_->OnTimerSwitch();
        break;
    default:
        break;
    }
    return 0;
}

int32_t ClubState::OnCommand1()
{
    GoTo(kStateGame);
    return -1;
}

int32_t ClubState::OnCommand2()
{
    // Leaves for the lobby from the default place, and from any other flies back there first.
    // During a flight mode_ is Mode_Invalid, so FlyTo is called and refuses, and the command has
    // no effect.
    if (mode_ == Mode_Default)
        GoTo(kStateLobby);
    else
        FlyTo(Mode_Default);
    return -1;
}

// Has a side effect: when the answer is no, it shows the message box itself, so callers just skip
// their action.
bool ClubState::IsFeatureAvailable()
{
    if (GetGame().HasPassword())
        return true;
    ShowMessageBox(Lookup(u"UI.Messages.NotAvailable"), kBoxOk, kAskNothing);
    return false;
}

bool ClubState::CanShowHint()
{
    // A panel may forbid the hint; in flight, or at a place without a panel, it is allowed.
    ClubSubState* sub = mode_ == Mode_Invalid ? nullptr : GetSubState(mode_);
    return sub ? sub->CanShowHint() : true;
}

void ClubState::OnRefresh()
{
    // Uses targetMode_, not mode_, so that during a flight the panel of the place ahead asks for
    // its data before the camera arrives.
    if (ClubSubState* sub = GetSubState(targetMode_))
        sub->RequestData();
}

void ClubState::OnReady()
{
    if (ClubSubState* sub = GetSubState(targetMode_))
        sub->ShowData();
    UpdateTournamentButtons();
}

void ClubState::RememberMenuFocus()
{
    // Looks just below the menu's first child, so focus inside a place's panel is not remembered.
    // The handle is weak, so a control destroyed in the meantime isn't kept alive.
    ui::Window* first = GetMenu() ? GetMenu()->GetFirstChild() : nullptr;
    rememberedFocus_ = first ? ChildOnFocusPath(first) : nullptr;
}

void ClubState::RestoreMenuFocus()
{
    ui::Window* first = GetMenu() ? GetMenu()->GetFirstChild() : nullptr;
    // Focus that is already on one of the menu's controls is left alone. Otherwise it goes to the
    // remembered control, or to the first child when there is none.
    if (first && !ChildOnFocusPath(first)) {
        if (ui::Window* remembered = rememberedFocus_.Get())
            remembered->SetFocus();
        else
            first->SetFocus();
    }
    // Cleared in every case, so an old control can't be restored by a later call.
    rememberedFocus_ = nullptr;
}

void ClubState::JoinTable(int32_t table, int32_t team, int32_t player)
{
    if (HasGame())
        GetGame().SendJoinGame(table, team, player);
}

void ClubState::Dump(x::file::Log& log)
{
    log.BeginBlock(u"ClubState");
    StateObject::Dump(log);
    log.BeginBlock(u"Substates list");
    log.WriteLine(u"====Begin substates list");
    for (x::H<ClubSubState>& sub : subStates_)
        if (sub)
            sub->Dump(log);
    log.EndBlock(u"//Substates list");
    // The two modes differ only during a flight, when the first is Mode_Invalid and the second is
    // the destination.
    log.WriteLine(std::u16string(u"Mode: ") + ModeName(mode_));
    log.WriteLine(std::u16string(u"ModeNext: ") + ModeName(targetMode_));
    log.EndBlock(u"//ClubState");
}

} // namespace g
