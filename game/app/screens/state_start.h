#pragma once
#include "game/app/screens/state_object.h"

namespace g {

// The first screen: the start layout with its waiting text. Made current, it loads the
// other states under the loading screen and goes on to the login.
class StartState : public StateObject {
public:
    static constexpr char16_t kLayout[] = u"ui\\menu\\MenuStart.xml";
    static constexpr char16_t kTimingName[] = u"all";
    static constexpr int32_t kWaitLabelId = 100;

    explicit StartState(Game* game);
    ~StartState() override;

    void Dump(x::file::Log&) override {}
    int32_t OnCommand1() override;
    int32_t OnCommand2() override;
    void OnActivate() override;

private:
    bool showWaitText_ = true;
};

} // namespace g
