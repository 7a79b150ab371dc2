#pragma once
#include "game/app/screens/state_object.h"

namespace g {

// The empty state of slot 0: no layout, nothing of its own, and nothing in a dump.
class NullState : public StateObject {
public:
    explicit NullState(Game* game) : StateObject(game, kStateNull) {}
    void Dump(x::file::Log&) override {}
};

} // namespace g
