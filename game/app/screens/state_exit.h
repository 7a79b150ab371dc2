#pragma once
#include "game/app/screens/state_object.h"

namespace g {

// A closing screen without a cursor: any key or click asks whether to leave.
class ExitState : public StateObject {
public:
    static constexpr char16_t kLayout[] = u"ui\\menu\\MenuExit.xml";

    explicit ExitState(Game* game);

    void OnUpdate() override;
    void Dump(x::file::Log&) override {}
};

} // namespace g
