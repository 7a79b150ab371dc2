// Logic state machines: time in a state, transitions begun by their start time, their
// control or the state's end, the weights of the source and the destination while one
// runs, and the debug lines with "/debuginfo"; machines read from object files.
#include "tests/game/objects/LogicFakes.h"

#include "engine/frame/zoFrameTime.h"
#include "game/objects/state_machine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingDebugPanel.h"

namespace {

using objtest::FakeElement;

x::H<g::LogicTransition> To(const std::u16string& destination, float time, float startTime = 0, bool endOfState = false,
                            g::ILogicElement* control = nullptr)
{
    x::H<g::LogicTransition> t(new g::LogicTransition);
    t->Destination = destination;
    t->Time = time;
    t->StartTime = startTime;
    t->EndOfState = endOfState;
    t->Control = control;
    return t;
}

x::H<g::LogicState> State(const std::u16string& name, std::vector<x::H<g::LogicTransition>> transitions = {})
{
    x::H<g::LogicState> s(new g::LogicState);
    s->StateName = name;
    s->Transitions = std::move(transitions);
    return s;
}

// A machine of those states starting in the initial one, loaded and initialised.
x::H<g::SingleStateMachine> Machine(std::vector<x::H<g::LogicState>> states, const std::u16string& initial)
{
    x::H<g::SingleStateMachine> m(new g::SingleStateMachine);
    m->States = std::move(states);
    m->InitialState = initial;
    m->OnLoaded();
    m->Init();
    return m;
}

class Machines : public objtest::ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        zo::FrameTime = 0.25f;
    }
    void TearDown() override
    {
        zo::FrameTime = 0;
        ObjectsTest::TearDown();
    }
    // The weights of A and B after each of a run of updates.
    static void ExpectWeights(g::SingleStateMachine& m, float a, float b)
    {
        EXPECT_FLOAT_EQ(m.GetStateWeight(u"A"), a);
        EXPECT_FLOAT_EQ(m.GetStateWeight(u"B"), b);
    }
};

TEST_F(Machines, ATimedTransitionBeginsAfterItsStartTimeAndWeighsBothStatesWhileItRuns)
{
    x::H<g::SingleStateMachine> m = Machine({State(u"A", {To(u"B", 0.5f, 2)}), State(u"B")}, u"A");
    ASSERT_EQ(m->GetCurrentState(), 0);
    EXPECT_TRUE(m->IsInitialised());
    ExpectWeights(*m, 1, 0);
    for (int frame = 1; frame < 8; ++frame)
        m->Update();
    EXPECT_EQ(m->GetActiveTransition(), -1);   // 1.75 s
    m->Update();                                // 2 s: it begins, the time starts again
    EXPECT_EQ(m->GetActiveTransition(), 0);
    EXPECT_FLOAT_EQ(m->GetTime(), 0);
    ExpectWeights(*m, 1, 0);
    m->Update();                                // 2.25 s
    ExpectWeights(*m, 0.5f, 0.5f);
    m->Update();                                // 2.5 s: B entered
    EXPECT_EQ(m->GetCurrentState(), 1);
    EXPECT_EQ(m->GetActiveTransition(), -1);
    EXPECT_FLOAT_EQ(m->GetTime(), 0);
    ExpectWeights(*m, 0, 1);
    EXPECT_FLOAT_EQ(m->GetStateWeight(u"b"), 0);   // names compare exactly
}

TEST_F(Machines, AnInstantTransitionAtTheEndOfTheStateBeginsAfterTheFlagAndCompletesAtTheNextUpdate)
{
    x::H<g::SingleStateMachine> m = Machine({State(u"A", {To(u"B", 0, 0, true)}), State(u"B")}, u"A");
    m->Update();
    m->Update();
    EXPECT_EQ(m->GetActiveTransition(), -1);   // not finished yet
    m->SetStateFinished(true);
    m->Update();
    EXPECT_EQ(m->GetActiveTransition(), 0);
    EXPECT_FALSE(m->IsStateFinished());   // beginning clears it
    EXPECT_EQ(m->GetCurrentState(), 0);
    m->Update();
    EXPECT_EQ(m->GetCurrentState(), 1);
    ExpectWeights(*m, 0, 1);
}

TEST_F(Machines, TransitionsThatMayBegin)
{
    struct Case {
        const char* why;
        std::vector<x::H<g::LogicTransition>> transitions;
        int32_t begun;   // the index of the transition running after one update, or -1
    };
    const Case cases[] = {
        {"the first of two ready ones", {To(u"B", 1), To(u"C", 1)}, 0},
        {"a later one when the first must wait", {To(u"B", 1, 5), To(u"C", 1)}, 1},
        {"a true control once its start time passed", {To(u"B", 0, 0, false, new FakeElement(true))}, 0},
        {"a false control never", {To(u"B", 1, 0, true, new FakeElement(false))}, -1},
        {"an instant one without the state's end", {To(u"B", 0.0001f, 0, true)}, -1},
        {"a timed one even with EndOfState", {To(u"B", 0.001f, 0, true)}, 0},
        {"empty entries are skipped", {nullptr, To(u"B", 1)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        x::H<g::SingleStateMachine> m = Machine({State(u"A", c.transitions), State(u"B"), State(u"C")}, u"A");
        m->Update();
        EXPECT_EQ(m->GetActiveTransition(), c.begun);
    }
}

TEST_F(Machines, ControlsAreInitialisedAndReadOnlyUntilOneTransitionBegins)
{
    x::H<FakeElement> closed(new FakeElement(false));
    x::H<FakeElement> open(new FakeElement(true));
    x::H<FakeElement> later(new FakeElement(true));
    x::H<g::SingleStateMachine> m = Machine(
        {State(u"A", {To(u"B", 1, 0, false, closed.GetPtr()), To(u"B", 1, 0, false, open.GetPtr()),
                      To(u"B", 1, 0, false, later.GetPtr())}),
         State(u"B")},
        u"A");
    EXPECT_EQ(closed->inits + open->inits + later->inits, 3);
    m->Update();
    EXPECT_EQ(m->GetActiveTransition(), 1);
    EXPECT_EQ(later->reads, 0);
    m->Update();   // while it runs nothing is read
    EXPECT_EQ(closed->reads + open->reads, 2);
}

TEST_F(Machines, ATransitionToItselfWeighsOneLessItsProgressThenOne)
{
    x::H<g::SingleStateMachine> m = Machine({State(u"A", {To(u"A", 1, 1)})}, u"A");
    const float weights[] = {1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 1};
    for (float w : weights) {
        m->Update();
        EXPECT_FLOAT_EQ(m->GetStateWeight(u"A"), w);
    }
}

TEST_F(Machines, NamesNoStateHasLeaveTheMachineStill)
{
    x::H<g::SingleStateMachine> lost = Machine({State(u"A", {To(u"B", 1)})}, u"Z");
    lost->Update();
    EXPECT_EQ(lost->GetCurrentState(), -1);
    EXPECT_FLOAT_EQ(lost->GetTime(), 0);
    EXPECT_FLOAT_EQ(lost->GetStateWeight(u"A"), 0);
    EXPECT_FLOAT_EQ(lost->GetStateWeight(u"Z"), 0);

    // Two states of one name: the first is found. A destination nobody has ends still.
    x::H<g::SingleStateMachine> m = Machine({State(u"A", {To(u"Nowhere", 0.25f)}), State(u"A")}, u"A");
    EXPECT_EQ(m->FindState(u"A"), 0);
    EXPECT_EQ(m->States[0]->Transitions[0]->destinationIndex, -1);
    m->Update();
    m->Update();
    EXPECT_EQ(m->GetCurrentState(), -1);
    EXPECT_FLOAT_EQ(m->GetStateWeight(u"A"), 0);
}

TEST_F(Machines, WithDebugInfoEachFrameNamesTheStateAndEachChangeIsWritten)
{
    test::RecordingDebugPanel panel;
    x::H<zo::Node> node = objtest::NodeWithObject(
        u"Room\\Door",
        Machine({State(u"A", {To(u"B", 0.5f)}), State(u"B", {To(u"A", 0, 0, true)})}, u"A").GetPtr());
    auto* m = static_cast<g::SingleStateMachine*>(node->GetNodeControl());
    m->Update();   // A begins to B
    m->Update();
    m->Update();   // B entered
    m->SetStateFinished(true);
    m->Update();   // B begins to A, instantly: no line
    m->Update();   // A entered, and at once A begins to B again
    EXPECT_EQ(panel.texts, (std::vector<std::u16string>{
                               u"STATE = A", u"Room\\Door: transition (^3B, ^70.500000)", u"STATE = A", u"STATE = A",
                               u"Room\\Door: state (^2B)", u"STATE = B", u"STATE = B", u"Room\\Door: state (^2A)",
                               u"Room\\Door: transition (^3B, ^70.500000)"}));

    program_->debugInfo = false;
    panel.Clear();
    m->Update();
    m->Update();
    EXPECT_TRUE(panel.texts.empty());
}

TEST_F(Machines, MachinesLoadFromObjectFilesAndRefuseChildrenOfOtherClasses)
{
    test::LogCapture log;
    x::H<g::SingleStateMachine> m = objtest::LoadTextAs<g::SingleStateMachine>(uR"(<SingleStateMachine InitialState="Idle">
    <States>
        <LogicState StateName="Walk"/>
        <LogicTransition Destination="Walk"/>
        <LogicState StateName="Idle">
            <Transitions>
                <LogicTransition Destination="Walk" Time="0.5" StartTime="2" EndOfState="true">
                    <Control><ILogicElement/></Control>
                </LogicTransition>
            </Transitions>
        </LogicState>
    </States>
</SingleStateMachine>
)");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->States.size(), 2u);
    EXPECT_EQ(m->GetCurrentState(), 1);   // chosen by the loaded notice
    EXPECT_EQ(log.Text(), "^3'LogicState' : expected, but 'LogicTransition' found\n");
    const g::LogicTransition& t = *m->States[1]->Transitions.at(0);
    EXPECT_EQ(t.Destination, u"Walk");
    EXPECT_FLOAT_EQ(t.Time, 0.5f);
    EXPECT_FLOAT_EQ(t.StartTime, 2);
    EXPECT_TRUE(t.EndOfState);
    ASSERT_TRUE(t.Control);
    EXPECT_EQ(t.destinationIndex, -1);   // until Init
    m->Init();
    EXPECT_EQ(t.destinationIndex, 0);
    // A plain element is always false: the transition never begins through it.
    for (int frame = 0; frame < 20; ++frame)
        m->Update();
    EXPECT_EQ(m->GetCurrentState(), 1);
    EXPECT_EQ(m->GetActiveTransition(), -1);
}

} // namespace
