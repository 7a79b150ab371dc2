// The table screen's options over the default layout: live sliders, lists that count
// with OK and go back with Cancel, and the device reset that a new texture detail or
// display mode waits for until the next frame begins.
#include "GameFixture.h"

#include "base/xFile.h"
#include "engine/devices/zoGfxConsoleGraphics.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoResourceControl.h"
#include "game/app/program/game_environment.h"
#include "game/app/windows/options_dialog.h"
#include "game/app/program/splash_screen.h"
#include "game/hud/hud_progress_ctrl.h"
#include "game/table/hud_window.h"
#include "platform/gfx/pfGfx.h"
#include "ui/uiButton.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxCustomStringList.h"
#include "ui/uiGfxLabel.h"

#include <cmath>
#include <limits>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;
using Options = g::OptionsDialog;

// A device resource that tells how often a reset let it go and brought it back.
class CountingResource : public zo::CustomResource {
public:
    void ReleaseDeviceObjects() override { ++released; }
    void RestoreDeviceObjects() override { ++restored; }
    // A test reads the two counts together: 1 and 1 is a complete reset, while 1 and 0 is one that
    // let the resource go and has not brought it back yet.
    int released = 0, restored = 0;
};

// The width the device made the texture with, which the detail reduces.
uint32_t DeviceWidth(zo::Texture& texture)
{
    // The cast is unchecked, so the pointer may be used only once the kind is known to be plain.
    // The order of the tests below keeps GetLevelDesc from running on a null object or on another
    // kind. Level 0 is the full-size level, so its width shows the detail directly.
    auto* object = static_cast<pf::IDirect3DTexture9*>(texture.GetInterface());
    pf::D3DSURFACE_DESC desc{};
    if (!object || texture.GetKind() != zo::Texture::kPlain || pf::FAILED(object->GetLevelDesc(0, &desc)))
        return 0;
    return desc.Width;
}

// Keeps each volume it is given, in order, so a test can see that an apply reached the music
// device. Mute calls leave no trace.
class RecordingMusicVolume : public zo::ConsoleVolume {
public:
    void SetVolume(float volume) override { volumes.push_back(volume); }
    void SetMute(bool) override {}
    std::vector<float> volumes;
};

// The fixture has the same name as the class under test, which is why that class goes by the alias
// Options here.
class OptionsDialog : public GameFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the steps below replace parts of what it sets up. From
        // there the order matters: devices before Init, the environment installed before Init, and
        // the HUD window before the dialog is made.
        GameFixture::SetUp();
        // The game's environment, reaching the display modes of the recording adapter.
        zo::SetEnvironment(nullptr);
        // Two handles share this one object: game_environment gives the tests the game's own
        // methods, and environment is the base's handle used for looking up variables.
        game_environment = new g::Environment;
        environment = game_environment.GetPtr();
        zo::ConsoleDevices devices;
        devices.graphics = &zo::GetGfxConsoleGraphics();
        devices.music = &music;
        game_environment->SetDevices(devices);
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        hud = new ui::Window;
        hud->SetSize({640, 480});
        g::SetHudWindow(hud.GetPtr());
        g::g_OptionsDialog = std::make_unique<Options>();
        // A borrowed pointer: the global owns the dialog, so a test that resets the global must
        // clear this one too.
        options = g::g_OptionsDialog.get();
        ASSERT_NE(options->GetDialog(), nullptr);
        // Device calls made during the setup are dropped, so a test that counts Reset starts from
        // none.
        script->calls.clear();
    }
    void TearDown() override
    {
        // Undone in the reverse order of the setup: the dialog goes while its HUD and environment
        // still exist, and the global HUD pointer is cleared before the handle to the window is
        // let go.
        g::g_OptionsDialog.reset();
        g::SetHudWindow(nullptr);
        hud.Reset();
        game_environment.Reset();
        GameFixture::TearDown();
    }

    // One frame of the table screen while the options are up: the pending change at the
    // start, the HUD with the dialog, then the live sliders.
    void TableFrame()
    {
        Step();
        // Runs before the HUD sees its events, so an OK clicked in this frame is applied only at
        // the start of the next one. Swapping the two would reset the device in the same frame as
        // the click.
        options->ApplyPending();
        ui::EventList events;
        hud->Update(events);
        // Asked after the HUD's update: if a click has just closed the dialog, the sliders are no
        // longer followed in that same frame.
        if (hud->modalChild)
            options->Update();
    }
    void PointAt(float x, float y)
    {
        zo::GetMouse()->x = x;
        zo::GetMouse()->y = y;
    }
    // A click in the middle of the window, as the player makes it.
    void ClickOn(ui::Window* window)
    {
        // Takes two frames: the first only moves the mouse over the window, the second delivers
        // the click. A change already waiting is therefore applied in the first frame, while one
        // caused by this click is still waiting when the method returns. A null window ends this
        // helper but not the test that called it.
        ASSERT_NE(window, nullptr);
        const ui::Rect rect = window->GetScreenRect();
        const float x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
        PointAt(x, y);
        TableFrame();
        Click();
        PointAt(x, y);
        TableFrame();
    }
    // The slider held down at a fraction of its width, then let go.
    void Drag(int32_t id, float fraction)
    {
        // Takes three frames: pointer over the bar, button down, button up, all at the same spot.
        // On a bar from 100 to 300, a fraction of 0.75 points at 250. The value can be off by up
        // to a pixel's worth, so tests compare with a tolerance.
        g::GProgressCtrl* bar = Slider(id);
        ASSERT_NE(bar, nullptr);
        const ui::Rect rect = bar->GetScreenRect();
        const float x = rect.left + (rect.right - rect.left) * fraction, y = (rect.top + rect.bottom) / 2;
        PointAt(x, y);
        TableFrame();
        pf::GetInputHub().MouseButton(0, true);
        PointAt(x, y);
        TableFrame();
        pf::GetInputHub().MouseButton(0, false);
        PointAt(x, y);
        TableFrame();
    }

    ui::Window* Child(int32_t id) const { return options->GetDialog()->FindChild(id); }
    g::GProgressCtrl* Slider(int32_t id) const { return ui::FindChildAs<g::GProgressCtrl>(options->GetDialog(), id); }
    // Gives the variable the list works on, not its text, so a test can check by pointer that list
    // and environment share one object. Null stands for a missing list, a control of another kind
    // or a list without a variable.
    zo::StringEnumVar* List(int32_t id) const
    {
        auto* list = ui::FindChildAs<ui::GfxCustomStringList>(options->GetDialog(), id);
        return list ? list->variable.GetPtr() : nullptr;
    }
    // The looked-up variable is used without a check here and in SetReal, so the name must belong
    // to an existing real variable.
    double Real(const char16_t* name) const { return environment->FindVar<x::script::RealVar>(name)->Get(); }
    void SetReal(const char16_t* name, double value) { environment->FindVar<x::script::RealVar>(name)->Set(value); }
    zo::StringEnumVar* Enum(const char16_t* name) const { return environment->FindVar<zo::StringEnumVar>(name); }
    bool Shown() const { return options->GetDialog()->IsActiveModal(); }

    x::H<g::Environment> game_environment;
    // The environment gets this object's address in SetUp, so it has to outlive the use of the
    // devices; being a member, it lasts until after TearDown.
    RecordingMusicVolume music;
    x::H<ui::Window> hud;
    Options* options = nullptr;
};

// The points lie on simple curves: brightness is (s - 0.5) * 80000, contrast s * 1000, gamma s *
// 10, and the mouse speed 4 to the power 2s - 1. For s = 0.75 that power is 0.5, which gives 2.
TEST(OptionsSliders, MappingsBothWays)
{
    struct Case {
        const char* slider;
        float (*toSlider)(double);
        double (*fromSlider)(float);
        float s;
        double v;
    } cases[] = {
        {"brightness at the left end", &Options::BrightnessToSlider, &Options::SliderToBrightness, 0.0f, -40000},
        {"brightness in the middle", &Options::BrightnessToSlider, &Options::SliderToBrightness, 0.5f, 0},
        {"brightness at the right end", &Options::BrightnessToSlider, &Options::SliderToBrightness, 1.0f, 40000},
        {"contrast", &Options::ContrastToSlider, &Options::SliderToContrast, 0.25f, 250},
        {"contrast at the right end", &Options::ContrastToSlider, &Options::SliderToContrast, 1.0f, 1000},
        {"gamma of one", &Options::GammaToSlider, &Options::SliderToGamma, 0.1f, 1},
        {"gamma at the left end", &Options::GammaToSlider, &Options::SliderToGamma, 0.0f, 0},
        {"the slowest mouse", &Options::MouseToSlider, &Options::SliderToMouse, 0.0f, 0.25},
        {"the mouse's own speed", &Options::MouseToSlider, &Options::SliderToMouse, 0.5f, 1},
        {"twice the speed", &Options::MouseToSlider, &Options::SliderToMouse, 0.75f, 2},
        {"the fastest mouse", &Options::MouseToSlider, &Options::SliderToMouse, 1.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        // The tolerance grows with the value but never drops below 0.001: it is 40 for a
        // brightness of 40000, and 0.001 for 0 or 0.25, where a purely relative one would become
        // too tight.
        EXPECT_NEAR(c.fromSlider(c.s), c.v, 1e-3 * std::max(1.0, std::fabs(c.v)));
        EXPECT_NEAR(c.toSlider(c.v), c.s, 1e-6);
    }
}

// Unclamped, a brightness of -65536 would land at -0.32 and 65536 at 1.32, and a mouse speed of 64
// at 2. The ends must be hit exactly, hence no tolerance. NaN needs its own row because every
// ordered comparison with it is false, so a plain clamp may let it through.
TEST(OptionsSliders, ValuesTheBarCannotShowSitAtItsEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        float (*toSlider)(double);
        double v;
        float s;
    } cases[] = {
        {"brightness below the bar's range (the variable goes to -65536)", &Options::BrightnessToSlider, -65536, 0},
        {"brightness above it", &Options::BrightnessToSlider, 65536, 1},
        {"a mouse speed of zero has no logarithm", &Options::MouseToSlider, 0, 0},
        {"nor has a negative one", &Options::MouseToSlider, -1, 0},
        {"a mouse faster than the bar", &Options::MouseToSlider, 64, 1},
        {"an infinite contrast", &Options::ContrastToSlider, inf, 1},
        {"a NaN gamma", &Options::GammaToSlider, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.toSlider(c.v), c.s);
    }
}

// Turned into a plain function pointer for each type, so that a table row can carry its own type
// check. Derived classes pass too, and a null window gives false.
template <class T>
bool Is(ui::Window* window)
{
    return dynamic_cast<T*>(window) != nullptr;
}

TEST_F(OptionsDialog, TheLayoutHoldsEveryControlOfItsKindOnTheScreen)
{
    struct Row {
        int32_t id;
        const char* what;
        bool (*is)(ui::Window*);
    } rows[] = {
        {1600, "display mode list", Is<ui::GfxCustomStringList>},
        {1601, "texture detail list", Is<ui::GfxCustomStringList>},
        {1602, "room population list", Is<ui::GfxCustomStringList>},
        {1603, "camera list", Is<ui::GfxCustomStringList>},
        {1604, "aiming list", Is<ui::GfxCustomStringList>},
        {54, "brightness slider", Is<g::GProgressCtrl>},
        {55, "contrast slider", Is<g::GProgressCtrl>},
        {56, "gamma slider", Is<g::GProgressCtrl>},
        {57, "volume slider", Is<g::GProgressCtrl>},
        {58, "mouse slider", Is<g::GProgressCtrl>},
        {13, "next display mode", Is<ui::Button>},
        {14, "previous display mode", Is<ui::Button>},
    };
    options->Show();
    const ui::Rect dialog = options->GetDialog()->GetScreenRect();
    // The limits are the size SetUp gives the HUD window.
    EXPECT_TRUE(dialog.left >= 0 && dialog.top >= 0 && dialog.right <= 640 && dialog.bottom <= 480);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ui::Window* control = Child(row.id);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(row.is(control));
        const ui::Rect r = control->GetScreenRect();
        EXPECT_TRUE(r.left >= dialog.left && r.top >= dialog.top) << "inside the dialog";
        EXPECT_TRUE(r.right <= dialog.right && r.bottom <= dialog.bottom) << "inside the dialog";
        EXPECT_GT(r.right - r.left, 0);
    }
    ui::GfxDialog* box = options->GetDialog();
    for (ui::GfxButton* button : {box->buttonOk.GetPtr(), box->buttonCancel.GetPtr()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsVisible());
    }
    // Both a missing Ignore button and a hidden one are accepted.
    EXPECT_FALSE(box->buttonIgnore && box->buttonIgnore->IsVisible());
}

TEST_F(OptionsDialog, ShowPutsTheCurrentValuesOnTheControlsOverTheHud)
{
    // Each value is picked to give a bar position that can be checked by hand: brightness (20000 +
    // 40000) / 80000 = 0.75, contrast 500 / 1000 = 0.5, gamma 2.5 / 10 = 0.25, and a mouse speed
    // of 2 gives 0.75 on the logarithmic bar.
    SetReal(u"gfx:brightness", 20000);
    SetReal(u"gfx:contrast", 500);
    SetReal(u"gfx:gamma", 2.5);
    SetReal(u"snd:volume", 0.5);
    SetReal(u"mouse:sens", 2);
    SetBool(g::Environment::kFreeCamera, true);
    ui::Window* place = options->GetDialog();
    const x::Vector2_<float> before = place->pos.GetValue();
    g::ShowOptionsDialog();   // the opener the game state installs
    ASSERT_TRUE(Shown());
    EXPECT_EQ(hud->modalChild.GetPtr(), place);
    EXPECT_EQ(place->pos.GetValue().x, before.x) << "where the layout puts it, not centred";
    EXPECT_EQ(place->pos.GetValue().y, before.y);
    // In the order of the control ids 54 to 58: brightness, contrast, gamma, volume, mouse. The
    // loop depends on those ids being consecutive.
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.5f, 0.75f};
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(54 + i);
        ASSERT_NE(Slider(54 + i), nullptr);
        EXPECT_FLOAT_EQ(Slider(54 + i)->value, expected[i]);
    }
    // These compare pointers: each list must work on the very variable the game reads, not on a
    // copy with equal text.
    EXPECT_EQ(List(Options::kDisplayModeList), options->GetDisplayModes());
    EXPECT_EQ(options->GetDisplayModes()->GetEntries().size(), 3u) << "the recording adapter's sizes";
    EXPECT_EQ(List(Options::kTextureDetailList), Enum(u"gfx:texDetail"));
    EXPECT_EQ(List(Options::kPopulationList), Enum(g::Environment::kSnookerEnv));
    EXPECT_EQ(List(Options::kCameraList), options->GetCameraMode());
    EXPECT_EQ(test::Narrow(options->GetCameraMode()->Get()), "Free");
    EXPECT_EQ(List(Options::kAimList), game_environment->GetAimChoice());
    // The captions come from the text table.
    EXPECT_EQ(test::Narrow(options->GetDialog()->label->text.str), "Options");
    EXPECT_EQ(test::Narrow(ui::FindChildAs<ui::GfxLabel>(place, 1617)->text.str), "Gamma");
    EXPECT_EQ(test::Narrow(options->GetDialog()->buttonOk->text.str), "OK");
    // Opening and leaving it alone changes nothing: a value read onto a bar and back
    // would not come back exactly.
    for (int32_t frame = 0; frame < 3; ++frame)
        TableFrame();
    EXPECT_EQ(Real(u"gfx:brightness"), 20000);
    EXPECT_EQ(Real(u"gfx:contrast"), 500);
    EXPECT_EQ(Real(u"gfx:gamma"), 2.5);
    EXPECT_EQ(Real(u"snd:volume"), 0.5);
    // The music volume shows whether the volume bar was written back: the sound is at 0.5, so a
    // needless write would have pulled the music from 1 to 0.5 as well.
    EXPECT_EQ(Real(g::Environment::kMusicVolume), 1.0);
    EXPECT_EQ(Real(u"mouse:sens"), 2);
}

TEST_F(OptionsDialog, TheOpenerWithoutOptionsOrHudDoesNothing)
{
    g::SetHudWindow(nullptr);
    g::ShowOptionsDialog();
    EXPECT_FALSE(Shown());
    // The HUD is put back first, so the second half tests the missing options alone.
    g::SetHudWindow(hud.GetPtr());
    g::g_OptionsDialog.reset();
    // The object it pointed to has just been destroyed with the global.
    options = nullptr;
    g::ShowOptionsDialog();
    EXPECT_EQ(hud->modalChild, nullptr);
}

TEST_F(OptionsDialog, DraggedSlidersMoveTheirVariablesAtOnce)
{
    options->Show();
    Drag(Options::kBrightnessSlider, 0.75f);
    // One pixel of a bar 196 wide is worth 80000 / 196, about 408 units of brightness; for
    // contrast it is about 5.
    EXPECT_NEAR(Real(u"gfx:brightness"), 20000, 80000.0 / 196);   // within a pixel of the bar
    Drag(Options::kContrastSlider, 0.5f);
    EXPECT_NEAR(Real(u"gfx:contrast"), 500, 1000.0 / 196);
    Drag(Options::kVolumeSlider, 0.25f);
    const double volume = Real(u"snd:volume");
    EXPECT_NEAR(volume, 0.25, 1.0 / 196);
    // Compared exactly, since both variables must receive the same number rather than two separate
    // readings of the bar.
    EXPECT_EQ(Real(g::Environment::kMusicVolume), volume) << "the music goes with the sound";
    // The mouse waits for OK.
    Drag(Options::kMouseSlider, 0.75f);
    EXPECT_EQ(Real(u"mouse:sens"), 1);
    // A dialog that is not up follows nothing.
    ClickOn(options->GetDialog()->buttonCancel.GetPtr());
    ASSERT_FALSE(Shown());
    // Followed, this would send the brightness to -40000. That it stays near 20000 also shows that
    // Cancel does not take back what a live slider has already set.
    Slider(Options::kBrightnessSlider)->SetValue(0);
    options->Update();
    EXPECT_NEAR(Real(u"gfx:brightness"), 20000, 80000.0 / 196);
}

TEST_F(OptionsDialog, GammaAtTheLeftEndIsKeptInRangeByItsVariable)
{
    options->Show();
    // The bar at 0 asks for a gamma of 0, which the variable raises to 0.1. Bar and variable then
    // disagree for good, so Update has to go by the bar's movement: comparing the two would write
    // the variable in every frame and undo the 3 set below.
    Slider(Options::kGammaSlider)->SetValue(0);   // as far left as the bar goes
    TableFrame();
    EXPECT_FLOAT_EQ(static_cast<float>(Real(u"gfx:gamma")), 0.1f) << "the variable's own lower bound";
    // The bar still asks for 0: held there it does not set the variable again.
    SetReal(u"gfx:gamma", 3);
    TableFrame();
    EXPECT_EQ(Real(u"gfx:gamma"), 3);
}

TEST_F(OptionsDialog, OkWithUnchangedListsSetsMouseAndCameraAndResetsNothing)
{
    options->Show();
    // Position 0.75 stands for a speed of 2, which reaches the variable only with OK.
    Slider(Options::kMouseSlider)->SetValue(0.75f);
    ClickOn(Child(Options::kCameraList));
    // The click changes the list's own choice at once, while the variable behind the camera waits
    // for OK.
    EXPECT_EQ(test::Narrow(options->GetCameraMode()->Get()), "Free");
    EXPECT_FALSE(environment->FindVar<x::script::BoolVar>(g::Environment::kFreeCamera)->Get()) << "only with OK";
    ClickOn(options->GetDialog()->buttonOk.GetPtr());
    EXPECT_FALSE(Shown());
    EXPECT_DOUBLE_EQ(Real(u"mouse:sens"), 2);
    EXPECT_TRUE(environment->FindVar<x::script::BoolVar>(g::Environment::kFreeCamera)->Get());
    EXPECT_FALSE(options->IsChangePending());
    // False means there was nothing to apply, which together with the empty list of Reset calls
    // shows that mouse and camera need no device reset.
    EXPECT_FALSE(options->ApplyPending());
    EXPECT_TRUE(script->Calls("Reset").empty());
}

TEST_F(OptionsDialog, APopulationChangeAloneResetsNothing)
{
    options->Show();
    zo::StringEnumVar* population = Enum(g::Environment::kSnookerEnv);
    ClickOn(Child(Options::kPopulationList));
    const std::string chosen = test::Narrow(population->Get());
    EXPECT_FALSE(chosen.empty()) << "the click chose a population at once";
    ClickOn(options->GetDialog()->buttonOk.GetPtr());
    // A reset would only come at the start of a frame, so one has to pass before its absence
    // proves anything.
    TableFrame();
    EXPECT_EQ(test::Narrow(game_environment->GetSnookerEnv()), chosen);
    EXPECT_TRUE(script->Calls("Reset").empty());
}

TEST_F(OptionsDialog, ANewTextureDetailReloadsTheTexturesOnceUnderTheLoadingScreen)
{
    // A table texture follows the player's detail; the dialog's own images do not.
    x::H<zo::Texture> quality, exempt;
    zo::LoadTexture(quality, u"textures\\hud\\marker.png", false, false);
    {
        // The scope covers this one load: a texture loaded while it lives is exempt from the
        // detail setting, and the braces end it before anything else is loaded.
        zo::NoTextureQualityScope full;
        zo::LoadTexture(exempt, u"textures\\hud\\button.png", false, false);
    }
    ASSERT_TRUE(quality && exempt);
    const uint32_t width = DeviceWidth(*quality);
    pf::IDirect3DBaseTexture9* exemptObject = exempt->GetInterface();
    // Nothing registers it explicitly: constructing it is enough for a device reset to reach it.
    CountingResource target;
    zo::StringEnumVar* detail = Enum(u"gfx:texDetail");
    ASSERT_EQ(test::Narrow(detail->Get()), "high");

    options->Show();
    ClickOn(Child(Options::kTextureDetailList));   // high wraps round to very_low
    EXPECT_EQ(test::Narrow(detail->Get()), "very_low");
    ClickOn(Child(Options::kTextureDetailList));
    ASSERT_EQ(test::Narrow(detail->Get()), "low");
    script->calls.clear();
    ClickOn(options->GetDialog()->buttonOk.GetPtr());
    EXPECT_TRUE(script->Calls("Reset").empty()) << "not inside the dialog's own events";
    // It finds the lists just as the first OK left them, and must neither drop the waiting change
    // nor turn it into two resets.
    options->Ok();   // a second OK before the next frame
    EXPECT_TRUE(options->IsChangePending());
    EXPECT_TRUE(options->AreTexturesChanged());

    TableFrame();
    EXPECT_EQ(script->Calls("Reset").size(), 1u);
    EXPECT_EQ(target.released, 1);
    EXPECT_EQ(target.restored, 1);
    // Low detail quarters the width, so a texture 64 wide comes back 16 wide.
    EXPECT_EQ(DeviceWidth(*quality), width / 4) << "read again at the low detail";
    // The same device object before and after means that this texture was not loaded again.
    EXPECT_EQ(exempt->GetInterface(), exemptObject) << "the interface's own images stay as they are";
    EXPECT_FALSE(options->IsChangePending());
    EXPECT_FALSE(options->AreTexturesChanged());
    EXPECT_TRUE(x::file::ExistsOnDisk(program->GetAppDataFolder() + u"reload.xml")) << "the loading screen's timing";
    EXPECT_FALSE(g::GetSplashScreen()->timingActive);
    EXPECT_FALSE(music.volumes.empty()) << "the forced apply reaches the music";
    TableFrame();
    // Still one: the change was used up by the first frame and is not applied again.
    EXPECT_EQ(script->Calls("Reset").size(), 1u);
}

TEST_F(OptionsDialog, ANewDisplayModeResetsWithTheModeAndKeepsTheTextures)
{
    x::H<zo::Texture> quality;
    zo::LoadTexture(quality, u"textures\\hud\\marker.png", false, false);
    ASSERT_TRUE(quality);
    pf::IDirect3DBaseTexture9* object = quality->GetInterface();
    options->Show();
    zo::DisplayModes* modes = options->GetDisplayModes();
    // Next followed by previous must lead back here. The second step back then leaves a mode that
    // differs from the first, without which OK would have nothing to reset for.
    const std::u16string first = modes->Get();
    ClickOn(Child(Options::kNextModeButton));
    EXPECT_NE(modes->Get(), first);
    ClickOn(Child(Options::kPreviousModeButton));
    EXPECT_EQ(modes->Get(), first);
    ClickOn(Child(Options::kPreviousModeButton));
    const std::u16string chosen = modes->Get();
    ASSERT_NE(chosen, first);
    ClickOn(options->GetDialog()->buttonOk.GetPtr());
    EXPECT_TRUE(options->IsChangePending());
    // The two questions are separate: a change is waiting, but it does not call for reloading
    // textures.
    EXPECT_FALSE(options->AreTexturesChanged());
    TableFrame();
    EXPECT_EQ(script->Calls("Reset").size(), 1u);
    const auto* mode = environment->FindVar<x::script::StringVar>(u"gfx:mode");
    ASSERT_NE(mode, nullptr);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // mode variable begins with the chosen size followed by " x ".
    EXPECT_EQ(mode->Get().rfind(chosen + u" x ", 0), 0u) << test::Narrow(mode->Get());
    EXPECT_EQ(quality->GetInterface(), object);
}

TEST_F(OptionsDialog, CancelAfterOkKeepsWhatOkAccepted)
{
    zo::StringEnumVar* detail = Enum(u"gfx:texDetail");
    zo::StringEnumVar* aim = game_environment->GetAimChoice();
    zo::StringEnumVar* population = Enum(g::Environment::kSnookerEnv);
    // Set before Show, so that it is the value the dialog opens with and the one Cancel has to
    // bring back.
    population->Set(u"Full population");
    options->Show();
    zo::DisplayModes* modes = options->GetDisplayModes();
    const std::u16string firstMode = modes->Get();
    ClickOn(Child(Options::kTextureDetailList));
    ClickOn(Child(Options::kAimList));
    ASSERT_EQ(test::Narrow(detail->Get()), "very_low");
    ASSERT_EQ(test::Narrow(aim->Get()), "On");
    // This accepts very_low and On, which become the state Cancel returns to in place of the
    // values at opening. The dialog stays up, and the waiting texture change is applied in the
    // first frame of the next click.
    options->Ok();   // the dialog's OK while it is still up
    // Further changes, then Cancel.
    ClickOn(Child(Options::kTextureDetailList));
    ClickOn(Child(Options::kAimList));
    ClickOn(Child(Options::kPopulationList));
    ClickOn(Child(Options::kNextModeButton));
    ClickOn(Child(Options::kCameraList));
    ASSERT_EQ(test::Narrow(detail->Get()), "low");
    ASSERT_EQ(test::Narrow(population->Get()), "None");
    ClickOn(options->GetDialog()->buttonCancel.GetPtr());
    EXPECT_FALSE(Shown());
    // Back to the accepted values and not to those at opening: the detail goes from low to
    // very_low, not to high. Population and mode were unchanged at OK, so for them both are the
    // same.
    EXPECT_EQ(test::Narrow(detail->Get()), "very_low");
    EXPECT_EQ(test::Narrow(aim->Get()), "On");
    EXPECT_EQ(test::Narrow(population->Get()), "Full population");
    EXPECT_EQ(modes->Get(), firstMode);
    EXPECT_EQ(test::Narrow(options->GetCameraMode()->Get()), "Free") << "the camera list is not undone";
}

TEST_F(OptionsDialog, CancelWithNoPopulationChosenGoesBackToAnEmptyRoom)
{
    zo::StringEnumVar* population = Enum(g::Environment::kSnookerEnv);
    ASSERT_EQ(game_environment->GetSnookerEnv(), u"");
    options->Show();
    ClickOn(Child(Options::kPopulationList));
    ClickOn(Child(Options::kPopulationList));
    ASSERT_NE(population->Get(), u"");
    ClickOn(options->GetDialog()->buttonCancel.GetPtr());
    // The room looks as it did: empty, and drawn.
    EXPECT_EQ(test::Narrow(population->Get()), "Empty");
    EXPECT_EQ(g::RoomDensity(population->Get()), g::RoomDensity(u""));
}

TEST_F(OptionsDialog, AFailedResetLeavesTheRestoreToTheDevice)
{
    CountingResource target;
    options->Show();
    ClickOn(Child(Options::kNextModeButton));
    ClickOn(options->GetDialog()->buttonOk.GetPtr());
    script->calls.clear();
    // A reset that fails leaves the device waiting for one, as Direct3D does.
    script->resetResults = {pf::D3DERR_INVALIDCALL};
    script->cooperativeLevel = {pf::D3DERR_DEVICENOTRESET};
    // True says that a waiting change was taken up, not that the reset worked.
    EXPECT_TRUE(options->ApplyPending());
    EXPECT_EQ(script->Calls("Reset").size(), 1u) << "no second try inside the apply";
    EXPECT_EQ(program->Holding(u"^1Failed to reset Direct3D device").size(), 1u);
    EXPECT_EQ(target.released, 1);
    EXPECT_EQ(target.restored, 0) << "nothing is made on a device that waits for its reset";
    EXPECT_FALSE(g::GetSplashScreen()->timingActive);
    EXPECT_FALSE(x::file::ExistsOnDisk(program->GetAppDataFolder() + u"reload.xml"))
        << "no loading screen presents on the lost device";
    // The change is no longer waiting even though its reset failed. Trying again is left to the
    // device, otherwise both would reset it.
    EXPECT_FALSE(options->IsChangePending());
    // The device's own check brings it back with every resource.
    Device().RestoreIfLost();
    // The count goes on from the failed try, so 2 means one more Reset. This one succeeds, and the
    // resource released earlier is restored exactly once.
    EXPECT_EQ(script->Calls("Reset").size(), 2u);
    EXPECT_EQ(target.restored, 1);
    EXPECT_FALSE(Device().IsRestoring());
}

} // namespace

#endif
