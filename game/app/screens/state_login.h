#pragma once
#include "game/app/screens/state_object.h"

namespace g {

// The login screen: a login name and a password for the server, the registration page,
// offline practice, or the way out. The name typed last is kept in the settings.
class LoginState : public StateObject {
public:
    static constexpr char16_t kLayout[] = u"ui\\menu\\MenuLogin.xml";
    static constexpr char16_t kXdgOpen[] = u"/usr/bin/xdg-open";
    static constexpr int32_t kLoginId = 201;
    static constexpr int32_t kPasswordId = 202;
    static constexpr int32_t kRegisterId = 303;
    static constexpr int32_t kPlayOfflineId = 304;
    static constexpr int32_t kNextId = 1;
    static constexpr int32_t kExitId = 3;

    explicit LoginState(Game* game);
    ~LoginState() override;

    void Dump(x::file::Log& log) override;
    int32_t OnCommand(int32_t id) override;
    int32_t OnCommand1() override;
    int32_t OnCommand2() override { return OnCommand3(); }
    void OnActivate() override;
    void OnBeginWait() override { EnableButtons(false); }
    void OnEndWait() override { EnableButtons(true); }
    void OnCancelWait() override;

    // The program that opens web pages; the tests put a stand-in there.
    std::u16string browser = kXdgOpen;

private:
    void EnableButtons(bool enabled);
    void OpenRegistrationPage();
};

} // namespace g
