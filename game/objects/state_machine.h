#pragma once
#include "game/objects/logic_interfaces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace g {

class SingleStateMachine;

// One way out of a state: to the state named Destination, taking Time seconds, allowed
// once the machine has been StartTime in the state, and begun by its Control's value,
// or without a control by a duration above kInstant, or at the state's end (EndOfState).
class LogicTransition : public x::ImplementType<LogicTransition> {
public:
    static constexpr float kInstant = 0.0001f;   // a shorter transition has no duration

    static void DescribeClass(x::StdClass& cls);

    std::u16string Destination;
    x::H<ILogicElement> Control;
    float Time = 0;
    float StartTime = 0;
    bool EndOfState = false;
    int32_t destinationIndex = -1;   // in the machine's States, set by its Init
};

// A named state and its transitions in file order.
class LogicState : public x::ImplementType<LogicState> {
public:
    static void DescribeClass(x::StdClass& cls);

    std::u16string StateName;
    std::vector<x::H<LogicTransition>> Transitions;
};

// A game object always in one of its named states (or, without a current state, still):
// time runs in the state, the first transition of the state that may begin runs for its
// Time, and then its destination is entered. While a transition runs the machine weighs
// partly the source state and partly the destination.
class SingleStateMachine : public x::ImplementType<SingleStateMachine, IStateMachine> {
public:
    using x::ImplementType<SingleStateMachine, IStateMachine>::ImplementType;

    // The loaded file's initial state becomes current.
    void OnLoaded() override;
    // Once a frame: the time, the running transition, then the first one that may begin.
    void Update() override;
    // The transitions' controls initialised and their destinations found, once.
    void Init() override;
    float GetStateWeight(const std::u16string& name) override;
    virtual void BeginTransition(LogicTransition* transition);
    virtual void EnterState(LogicTransition* transition);

    // The index of the first state of that name (case kept); -1 when none has it.
    int32_t FindState(const std::u16string& name) const;

    int32_t GetCurrentState() const { return currentState_; }
    LogicState* GetCurrentStatePtr() const;
    int32_t GetActiveTransition() const { return activeTransition_; }
    float GetTime() const { return time_; }
    float GetProgress() const { return progress_; }
    // Set by the derived classes when the current state's own activity has ended.
    bool IsStateFinished() const { return stateFinished_; }
    void SetStateFinished(bool finished) { stateFinished_ = finished; }

    static void DescribeClass(x::StdClass& cls);

    std::vector<x::H<LogicState>> States;
    std::u16string InitialState;

private:
    int32_t currentState_ = -1;
    int32_t activeTransition_ = -1;
    float time_ = 0;
    float progress_ = 0;
    bool stateFinished_ = false;
};

} // namespace g
