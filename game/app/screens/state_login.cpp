/*
 * Runs the login screen: it takes the player's name and password to the network start, or leads to
 * an offline game or the registration page. The last login name is read from the shared
 * configuration at construction and written back at destruction. Activating the screen and
 * cancelling a wait both request a network shutdown, so a new attempt begins from OnCommand1.
 */
#include "game/app/screens/state_login.h"

#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "game/app/controller/game.h"
#include "game/app/program/global_data.h"
#include "platform/os/pfProcess.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxEdit.h"

namespace g {

namespace {

// The windows that carry a text of the table, in the order they get it.
struct LoginText {
    int32_t id;
    const char16_t* key;
};
const LoginText kTexts[] = {
    { 101,  u"UI.Menu.Login.TextTitle" },
    { 102,  u"UI.Menu.Login.TextLogin" },
    { 103,  u"UI.Menu.Login.TextPassword" },
    { 106,  u"UI.Menu.Login.TextComment" },
    { 303,  u"UI.Menu.Login.BtnRegister" },
    { 304,  u"UI.Menu.Login.BtnPlayOffline" },
    { 1,    u"UI.Menu.Login.BtnNext" },
    { 3,    u"UI.Menu.Login.BtnExit" },
    { 1000, u"UI.TextVersion" },
};

// Null until both the global data and its configuration exist; each use tests for that.
ConfigData* Config() { return g_GlobalData ? g_GlobalData->config.GetPtr() : nullptr; }

bool StartsWith(const std::u16string& text, const std::u16string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

LoginState::LoginState(Game* game) : StateObject(game, kStateLogin)
{
    LoadMenu(kLayout);
    if (auto* login = ui::FindChildAs<ui::GfxEdit>(GetMenu(), kLoginId); login && Config())
        login->SetString(Config()->lastLogin);
    for (const LoginText& t : kTexts) {
        ui::Window* window = GetMenu()->FindChild(t.id);
        if (auto* label = x::DynamicCast<ui::GfxLabel>(window))
            label->SetText(Lookup(t.key));
        else if (auto* button = x::DynamicCast<ui::GfxButton>(window))
            button->SetText(Lookup(t.key));
    }
}

LoginState::~LoginState()
{
    // The name is saved only here, whether or not a login was tried, so the configuration must
    // still exist when the state is destroyed.
    if (auto* login = ui::FindChildAs<ui::GfxEdit>(GetMenu(), kLoginId); login && Config())
        Config()->lastLogin = login->GetText();
}

int32_t LoginState::OnCommand(int32_t id)
{
    // The base class goes first; only an id it answers with 0 is looked at below, where 1 reports
    // it as handled.
    if (const int32_t result = StateObject::OnCommand(id); result != 0)
        return result;
    if (id == kRegisterId) {
        OpenRegistrationPage();
        return 1;
    }
    if (id == kPlayOfflineId) {
        GetGame().StartOfflineGame(true);
        return 1;
    }
    return 0;
}

int32_t LoginState::OnCommand1()
{
    // A second Next during a wait does nothing, so a running attempt keeps its credentials.
    if (!IsWaiting()) {
        auto* login = ui::FindChildAs<ui::GfxEdit>(GetMenu(), kLoginId);
        auto* password = ui::FindChildAs<ui::GfxEdit>(GetMenu(), kPasswordId);
        // Credentials are set before the network starts; a missing edit field counts as empty
        // text.
        GetGame().SetCredentials(login ? login->GetText() : u"", password ? password->GetText() : u"");
        GetGame().InitNetwork();
    }
    return -1;
}

void LoginState::OnActivate() { GetGame().RequestNetShutdown(u""); }

void LoginState::OnCancelWait() { GetGame().RequestNetShutdown(u""); }

void LoginState::EnableButtons(bool enabled)
{
    // Only these three are switched, so the exit button stays as it was during a wait.
    for (int32_t id : {kNextId, kRegisterId, kPlayOfflineId})
        if (ui::Window* button = GetMenu()->FindChild(id))
            button->SetEnabled(enabled);
}

// The page comes from the player's settings file: only a web address goes to the
// browser, as its one argument and without a shell.
void LoginState::OpenRegistrationPage()
{
    // Without a configuration the address is empty, fails both prefix tests and ends in the log
    // line.
    const std::u16string url = Config() ? Config()->registerURL : u"";
    if (!StartsWith(url, u"http://") && !StartsWith(url, u"https://")) {
        zo::ProgramLog(u"^1registerURL '" + url + u"' ignored: it is no web address\n", false);
        return;
    }
    std::string error;
    // A browser that fails to start is only logged; OnCommand still returns 1.
    if (!pf::StartProcess(browser, {url}, error))
        zo::ProgramLog(u"^1" + browser + u": " + x::ToWide(error.c_str()) + u"\n", false);
}

void LoginState::Dump(x::file::Log& log)
{
    log.BeginBlock(u"LoginState");
    log.EndBlock(u"//LoginState");
}

} // namespace g
