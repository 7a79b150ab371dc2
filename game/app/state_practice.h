#pragma once
#include "game/app/practice_state.h"
#include "game/app/state_object.h"

#include <memory>

namespace g {

// The game slot's state until the game screen arrives: the practice table as a program
// state. The table draws only while a practice frame is in progress.
class PracticeTableState : public StateObject {
public:
    explicit PracticeTableState(Game* game);

    void OnUpdate() override;
    void OnRenderScene() override;
    void OnRenderMenu() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void Dump(x::file::Log& log) override { table_->Dump(log); }

    PracticeState& GetTable() const { return *table_; }

private:
    std::unique_ptr<PracticeState> table_;
};

} // namespace g
