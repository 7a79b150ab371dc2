/*
 * Runs a machine that is in one state at a time and crosses to another over a transition's
 * duration. OnLoaded picks the first state, Init resolves destination names to indexes, and Update
 * advances the clock, finishes a running transition or looks for one to start. The source remains
 * the current state until the transition ends, with progress_ telling how far it has gone. One
 * clock, time_, serves both phases: it counts from entering the state, then from zero again once a
 * transition begins.
 */
#include "game/objects/state_machine.h"

#include "base/xStr.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoNode.h"

namespace g {

namespace {

// The panel that takes the machines' lines, only with "/debuginfo".
zo::DebugPanel* MachineDebugPanel()
{
    const zo::Program* program = zo::GetProgram();
    return program && program->IsDebugInfo() ? zo::GetDebugPanel() : nullptr;
}

} // namespace

void LogicTransition::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"LogicTransition", &x::NewObject<LogicTransition>);
    cls.AddPublicProperty(u"Destination", &LogicTransition::Destination);
    cls.AddPublicProperty(u"Time", &LogicTransition::Time);
    cls.AddPublicProperty(u"StartTime", &LogicTransition::StartTime);
    cls.AddPublicProperty(u"EndOfState", &LogicTransition::EndOfState);
    cls.AddChildHandle(u"Control", &LogicTransition::Control);
}

void LogicState::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"LogicState", &x::NewObject<LogicState>);
    cls.AddPublicProperty(u"StateName", &LogicState::StateName);
    cls.AddChildHandleList(u"Transitions", &LogicState::Transitions);
}

void SingleStateMachine::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SingleStateMachine", &x::NewObject<SingleStateMachine>);
    cls.AddChildHandleList(u"States", &SingleStateMachine::States);
    cls.AddPublicProperty(u"InitialState", &SingleStateMachine::InitialState);
}

// The first state of that name wins, and -1 means none.
int32_t SingleStateMachine::FindState(const std::u16string& name) const
{
    for (size_t i = 0; i < States.size(); ++i)
        if (States[i] && States[i]->StateName == name)
            return int32_t(i);
    return -1;
}

LogicState* SingleStateMachine::GetCurrentStatePtr() const
{
    // A current state of -1 is legal: Update then does nothing and every weight is 0.
    if (currentState_ < 0 || size_t(currentState_) >= States.size())
        return nullptr;
    return States[size_t(currentState_)].GetPtr();
}

void SingleStateMachine::OnLoaded() { currentState_ = FindState(InitialState); }

void SingleStateMachine::Init()
{
    for (const x::H<LogicState>& state : States) {
        if (!state)
            continue;
        for (const x::H<LogicTransition>& transition : state->Transitions)
            if (transition && transition->Control)
                transition->Control->Init();
        // Destinations are resolved once, so EnterState needs no name search; renaming or
        // reordering states later would leave these indexes stale. An unknown name gives -1, and
        // entering it leaves the machine without a state.
        for (const x::H<LogicTransition>& transition : state->Transitions)
            if (transition)
                transition->destinationIndex = FindState(transition->Destination);
    }
    IStateMachine::Init();
}

void SingleStateMachine::Update()
{
    LogicState* state = GetCurrentStatePtr();
    if (!state)
        return;
    if (zo::DebugPanel* panel = MachineDebugPanel())
        panel->AddText(u"STATE = " + state->StateName);
    time_ += zo::FrameTime;
    if (activeTransition_ >= 0) {
        // Held while it runs: entering the destination may release the state.
        x::H<LogicState> source(state);
        if (size_t(activeTransition_) >= state->Transitions.size() || !state->Transitions[size_t(activeTransition_)]) {
            activeTransition_ = -1;
        } else {
            // Holds the transition as well, since EnterState still reads from it.
            x::H<LogicTransition> running = state->Transitions[size_t(activeTransition_)];
            // A transition of 0.5 seconds is at progress 0.4 after 0.2 seconds. The division is
            // reached only while time_ is below Time, so Time is not zero there.
            if (time_ >= running->Time)
                EnterState(running.GetPtr());
            else
                progress_ = time_ / running->Time;
        }
    }
    // Fetched again because EnterState may have changed it; the new state can start a transition
    // of its own in this same frame.
    state = GetCurrentStatePtr();
    if (!state || activeTransition_ >= 0)
        return;
    x::H<LogicState> current(state);
    // List order is priority: the first transition that fires is taken and later ones are not
    // asked.
    for (size_t i = 0; i < current->Transitions.size(); ++i) {
        x::H<LogicTransition> transition = current->Transitions[i];
        if (!transition || time_ < transition->StartTime)
            continue;
        // A Control alone decides when there is one. Without it, a transition longer than kInstant
        // fires as soon as StartTime is reached, and a shorter one waits for a finished state and
        // needs EndOfState.
        const bool fires = transition->Control
                               ? transition->Control->GetValue()
                               : transition->Time > LogicTransition::kInstant || (stateFinished_ && transition->EndOfState);
        if (!fires)
            continue;
        // Even an instant transition only begins here; its destination is entered by the next
        // Update at the earliest.
        BeginTransition(transition.GetPtr());
        activeTransition_ = int32_t(i);
        return;
    }
}

void SingleStateMachine::BeginTransition(LogicTransition* transition)
{
    zo::DebugPanel* panel = MachineDebugPanel();
    if (panel && GetNode() && transition->Time > LogicTransition::kInstant)
        panel->AddText(GetNode()->maxName + u": transition (^3" + transition->Destination + u", ^7" +
                       x::FloatToStr(transition->Time) + u")");
    time_ = 0;
    progress_ = 0;
    stateFinished_ = false;
}

// The clock restarts at zero, so overshoot is dropped: a 0.5 second transition ending at 0.53 does
// not give the new state a head start of 0.03.
void SingleStateMachine::EnterState(LogicTransition* transition)
{
    currentState_ = transition->destinationIndex;
    activeTransition_ = -1;
    time_ = 0;
    progress_ = 0;
    stateFinished_ = false;
    zo::DebugPanel* panel = MachineDebugPanel();
    if (panel && GetNode())
        if (LogicState* state = GetCurrentStatePtr())
            panel->AddText(GetNode()->maxName + u": state (^2" + state->StateName + u")");
}

// During a transition source and destination share a weight of 1: at progress 0.4 the source has
// 0.6 and the destination 0.4. The source is compared first, so a transition back into the same
// state reports 1 - progress_. Other names weigh 0.
float SingleStateMachine::GetStateWeight(const std::u16string& name)
{
    LogicState* state = GetCurrentStatePtr();
    if (!state)
        return 0;
    if (name == state->StateName)
        return 1 - progress_;
    if (activeTransition_ >= 0 && size_t(activeTransition_) < state->Transitions.size())
        if (LogicTransition* running = state->Transitions[size_t(activeTransition_)].GetPtr())
            if (running->destinationIndex >= 0 && size_t(running->destinationIndex) < States.size())
                if (LogicState* destination = States[size_t(running->destinationIndex)].GetPtr())
                    if (name == destination->StateName)
                        return progress_;
    return 0;
}

} // namespace g
