/*
 * Runs the behaviour the client's screens share. A frame enters through OnUpdate, which looks at
 * the Alt shortcuts, turns the menu's events into OnUIEvent, OnCommand and the numbered command
 * hooks, and ages the hint; OnRenderMenu then draws the result. Activate and Leave bracket a
 * state's time as the current one, while BeginWait and EndWait keep a waiting flag that Escape and
 * Activate can also clear. A derived state gives its menu and sets up its hint before these have
 * anything to draw.
 */
#include "game/app/screens/state_object.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/frame/zoFrameTime.h"
#include "game/app/controller/game.h"
#include "game/app/screens/keys.h"
#include "game/app/program/text_table.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiLayout.h"

#include <algorithm>

namespace g {

namespace {

// The hint is read in the screens' own face at its size: the console's small font at
// half its size, which a new label would get, is too small to read over the screen.
constexpr char16_t kHintFont[] = u"language\\english\\fonts\\sans14.xml";
constexpr float kHintTextScale = 1.0f;
constexpr float kHintPadding = 4;   // above and below the hint's one line
constexpr float kScreenWidth = 640;

} // namespace

std::u16string Lookup(const std::u16string& key) { return g_Text ? g_Text->Get(key) : key; }

StateObject::StateObject(Game* game, int32_t id) : game_(game), id_(id)
{
    // Both arguments are checked here, so the methods below use game_ without a test. Valid ids
    // run from 0 to 6; 7, equal to kStateCount, throws.
    if (!game)
        throw x::Exception(u"Invalid game pointer.");
    if (id < 0 || id >= kStateCount)
        throw x::Exception(u"Invalid state ID.");
}

StateObject::~StateObject() = default;

void StateObject::SetMenu(const x::H<ui::Window>& menu)
{
    if (!menu)
        throw x::Exception(u"Invalid menu pointer.");
    menu_ = menu;
}

void StateObject::LoadMenu(const std::u16string& fileName)
{
    // A screen cannot stand without its layout: the box says which file to mend.
    std::u16string failure;
    x::H<ui::Window> menu = ui::LoadLayout(fileName, failure);
    // The reason gets the file name in front when it does not name the file already.
    if (!menu)
        throw x::Exception(failure.find(fileName) != std::u16string::npos ? failure : fileName + u": " + failure);
    SetMenu(menu);
}

void StateObject::OnUpdate()
{
    game_->stateSwitched = false;
    if (zo::Keyboard* keyboard = zo::GetKeyboard()) {
        if (KeyHeld(*keyboard, pf::kKeyLeftAlt) || KeyHeld(*keyboard, pf::kKeyRightAlt)) {
            // F4 is only looked at: the exit question leaves the press to whoever reads it next.
            if (KeyPressed(*keyboard, pf::kKeyF4, false)) {
                game_->ConfirmAppExit();
                return;
            }
            if (KeyPressed(*keyboard, pf::kKeyD, true)) {
                game_->ConfirmDisconnect();
                return;
            }
        }
    }
    if (menu_) {
        // The local handle holds this window while its events are handled, even if a handler puts
        // another menu in menu_. An answer of -1 drops the rest of the list, so a click that left
        // the screen is not followed by older events meant for it.
        const x::H<ui::Window> menu = menu_;
        ui::EventList events;
        menu->Update(events);
        for (const ui::Event& event : events)
            if (OnUIEvent(event) == -1)
                break;
    }
    if (hint_) {
        const x::H<ui::GfxLabel> hint = hint_;
        ui::EventList ignored;
        hint->Update(ignored);
        // The timer runs on after the hint is hidden; ShowHint sets it back to 0, so a new text
        // gets its own ten seconds.
        hintTimer_ += zo::FrameTime;
        if (hintTimer_ > kHintSeconds)
            hint->SetVisible(false);
    }
}

int32_t StateObject::OnUIEvent(const ui::Event& event)
{
    int32_t result = 0;
    if (event.code == ui::kEventClick) {
        const auto* sender = dynamic_cast<const ui::Window*>(event.sender);
        // A sender that is no window counts as id 0 and so reaches OnCommand0.
        result = OnCommand(sender ? sender->id : 0);
    }
    if (event.code == ui::kEventEscape) {
        if (!waiting_)
            return OnCommand2();
        // OnCancelWait may end the wait itself through EndWait, so the flag is read again:
        // OnEndWait then runs once, not twice.
        OnCancelWait();
        if (waiting_) {
            waiting_ = false;
            OnEndWait();
        }
    }
    return result;
}

int32_t StateObject::OnCommand(int32_t id)
{
    switch (id) {
    case 0: return OnCommand0();
    case 1: return OnCommand1();
    case 2: return OnCommand2();
    case 3: return OnCommand3();
    case 4: return OnCommand4();
    case 5: return OnCommand5();
    default: return 0;
    }
}

int32_t StateObject::OnCommand3()
{
    game_->ConfirmAppExit();
    return -1;
}

int32_t StateObject::OnCommand4()
{
    game_->ConfirmAppExit();
    return -1;
}

int32_t StateObject::OnCommand5()
{
    Refresh();
    return -1;
}

void StateObject::OnRenderMenu()
{
    // The order is the stacking: the menu, the hint above it, the cursor on top.
    if (menu_)
        menu_->Render(0);
    if (hint_)
        hint_->Render(0);
    if (!drawCursor_)
        return;
    // Without the engine's cursor image the system's pointer is all there is.
    zo::GlobalData* global = zo::g_GlobalData.Get();
    zo::Mouse* mouse = zo::GetMouse();
    if (global && global->cursorImage && mouse)
        global->cursorImage->Draw({mouse->x, mouse->y});
}

void StateObject::BeginWait()
{
    if (waiting_)
        return;
    // The flag goes up after this hook, whereas EndWait takes it down before its own, so IsWaiting
    // is false inside both. Waits do not nest: one EndWait ends two BeginWait calls.
    OnBeginWait();
    waiting_ = true;
}

void StateObject::EndWait()
{
    if (!waiting_)
        return;
    waiting_ = false;
    OnEndWait();
}

void StateObject::SetStatusText(const std::u16string& text)
{
    if (auto* label = ui::FindChildAs<ui::GfxLabel>(menu_.GetPtr(), kStatusLabelId))
        label->SetText(text);
    OnStatusText(text);
}

void StateObject::ShowStatusKey(const char16_t* key) { SetStatusText(Lookup(key)); }

void StateObject::ShowMessageBox(const std::u16string& text, int32_t type, int32_t context)
{
    game_->ShowMessageBox(text, type, context);
}

void StateObject::ConfirmExit() { game_->ConfirmAppExit(); }

void StateObject::GoTo(int32_t id, const StateRequest* request) { game_->RequestState(id, request); }

void StateObject::Activate()
{
    ui::Window::ResetFocusAndCapture();
    game_->stateSwitched = true;
    game_->SendStateDataRequest(id_);
    if (hint_)
        hint_->SetVisible(false);
    hintTimer_ = 0;
    if (menu_)
        menu_->SetFocus();
    // A wait left from the last visit ends before OnActivate, so that hook may begin a new one.
    if (waiting_) {
        waiting_ = false;
        OnEndWait();
    }
    OnActivate();
    ShowStatusKey(u"UI.Messages.Ready");
}

void StateObject::Leave()
{
    if (menu_) {
        // A dialog closes as it does itself, so that its owner hears of it: the message
        // box gives the pointer's speed back.
        if (auto* dialog = x::DynamicCast<ui::GfxDialog>(menu_->modalChild.GetPtr()))
            dialog->Close();
        // Ends what is still modal, such as a popup that is no GfxDialog, before OnDeactivate
        // runs.
        menu_->EndAllModals();
    }
    OnDeactivate();
}

void StateObject::Refresh()
{
    // This text stays until another status replaces it, as Ready does once OnReady has run.
    ShowStatusKey(u"UI.Messages.Updating");
    game_->SendRefreshClubs(id_);
    OnRefresh();
}

void StateObject::Ready()
{
    OnReady();
    ShowStatusKey(u"UI.Messages.Ready");
}

void StateObject::SetupHint(const x::Color4_<float>& background, float bottomEdge, float width, bool rightAligned)
{
    if (!hint_) {
        hint_ = new ui::GfxLabel;
        hint_->SetEnabled(false);
        x::H<zo::Font> font(new zo::Font);
        font->SetFileName(kHintFont);
        // A font without a height is not taken, and the label keeps the one it has.
        if (font->GetHeight() > 0)
            hint_->text.font = font;
    }
    hint_->SetTextColor({0, 0, 0, 1});
    hint_->SetTextScale(kHintTextScale);
    hint_->SetTextAlign(ui::kAlignLeft);
    hint_->color.SetOffset(background);
    hintBottom_ = bottomEdge;
    hintWidth_ = width;
    hintRight_ = rightAligned;
}

void StateObject::ShowHint(const std::u16string& text)
{
    // Nothing shows unless SetupHint ran first and the state overrides CanShowHint, which answers
    // false in the base.
    if (!hint_ || !CanShowHint())
        return;
    const zo::Font* font = hint_->text.font.GetPtr();
    const float scale = hint_->text.scale.GetValue();
    // With a font 14 high at scale 1, h is 18; a bottom edge of 480 then puts the top at 462, and
    // a right-aligned hint 200 wide starts at x = 440.
    const float h = (font ? font->GetHeight() : 0) * scale + kHintPadding;
    const float x = hintRight_ ? kScreenWidth - hintWidth_ : 0;
    std::u16string shown = text;
    if (font && font->GetTextWidth(text.c_str(), scale) > hintWidth_) {
        // The character under the edge fits only when it ends there.
        float fraction = 0;
        const int32_t under = font->GetCharIndexAt(text.c_str(), hintWidth_, scale, fraction);
        // Three characters give way to the dots: with under = 19 and fraction = 1, n is 20 and 17
        // characters stay. With n = 2 the dots stand alone, and with n = 0 the text is left whole.
        const int32_t n = under + (fraction >= 1 ? 1 : 0);
        if (n > 0)
            shown = text.substr(0, size_t(std::max(n - 3, 0))) + u"...";
    }
    hint_->SetPos({x, hintBottom_ - h}, false);
    hint_->SetSize({hintWidth_, h});
    hint_->SetText(shown);
    hint_->SetVisible(true);
    hintTimer_ = 0;
}

void StateObject::Dump(x::file::Log& log)
{
    log.BeginBlock(u"StateObject");
    log.WriteLine(std::u16string(u"DrawCursor: ") + (drawCursor_ ? u"1" : u"0"));
    log.WriteLine(std::u16string(u"WaitMode: ") + (waiting_ ? u"1" : u"0"));
    log.EndBlock(u"//StateObject");
}

} // namespace g
