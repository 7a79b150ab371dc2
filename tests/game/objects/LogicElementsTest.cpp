// Logic elements as sequences of values: the gates with their short cuts, the flip-flop's
// priorities and clock, the detector's hysteresis, the sensor's contacts and its window
// of two frames, the register element; their reflected members and the interfaces.
#include "tests/game/objects/LogicFakes.h"

#include "base/xStr.h"
#include "game/objects/boolean_gates.h"
#include "game/objects/boolean_uni.h"
#include "game/objects/d_trigger.h"
#include "game/objects/sensor.h"
#include "game/objects/state_detector.h"
#include "game/objects/state_machine.h"
#include "tests/support/LogCapture.h"

namespace {

using objtest::FakeElement;
using objtest::FakeMachine;

// The returned handle keeps the element alive beside the gate that holds it, so a test can change
// its value or look at its read count after wiring it up.
x::H<FakeElement> Fake(bool value) { return x::H<FakeElement>(new FakeElement(value)); }

TEST(LogicGates, EmptyListsAndShortCuts)
{
    // A gate starts out false and its first Update settles it. With no inputs AND becomes true, as
    // no input is false, while OR stays false, as no input is true.
    x::H<g::BooleanAND> all(new g::BooleanAND);
    EXPECT_FALSE(all->GetValue());   // before its first update
    all->Update();
    EXPECT_TRUE(all->GetValue());
    x::H<g::BooleanOR> any(new g::BooleanOR);
    any->Update();
    EXPECT_FALSE(any->GetValue());

    // AND stops at the first false input, OR at the first true one.
    x::H<FakeElement> unread = Fake(true);
    // The second input settles both results: true, false makes AND false, and false, true makes OR
    // true. The third element is shared by both gates, so its read count of zero covers them
    // together.
    all->Input = {Fake(true), Fake(false), unread};
    any->Inputs = {Fake(false), Fake(true), unread};
    all->Update();
    any->Update();
    EXPECT_FALSE(all->GetValue());
    EXPECT_TRUE(any->GetValue());
    EXPECT_EQ(unread->reads, 0);

    // Values are stored: reading a gate reads nothing below it.
    x::H<FakeElement> below = Fake(true);
    all->Input = {below};
    all->Update();
    // The input turns false after the gate has been updated. The gate still answers true and the
    // count stays at one, so a change below shows up only with the next Update.
    below->value = false;
    EXPECT_TRUE(all->GetValue());
    EXPECT_EQ(below->reads, 1);
}

TEST(LogicGates, ExclusiveOrReadsBothInputsAndTakesMissingOnesAsFalse)
{
    // A missing input leaves the gate's pointer null, which Update must tolerate. For example -1,
    // 1 is taken as false, true and gives true, while 1, 1 gives false.
    struct Case {
        int input0, input1;   // -1 missing, else the value
        bool value;
    };
    const Case cases[] = {{-1, -1, false}, {-1, 1, true}, {1, -1, true}, {1, 1, false}, {0, 1, true}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.input0) + "," + std::to_string(c.input1));
        x::H<g::BooleanXOR> gate(new g::BooleanXOR);
        if (c.input0 >= 0)
            gate->Input0 = Fake(c.input0 == 1);
        if (c.input1 >= 0)
            gate->Input1 = Fake(c.input1 == 1);
        gate->Update();
        EXPECT_EQ(gate->GetValue(), c.value);
    }
}

// The order tested is set, reset, inverted set, and an inverted reset that acts when the others do
// not. An input that is missing, or not at its acting level, lets the next one decide; if none
// acts, the stored output remains.
TEST(LogicGates, TheFlipFlopsSetAndResetInputsComeFirstInTheirOrder)
{
    struct Case {
        const char* why;
        int set, reset, invSet, invReset;   // -1 missing, else the value
        bool before;                        // the output before the update
        bool after;
    };
    const Case cases[] = {
        {"set wins over reset", 1, 1, -1, -1, false, true},
        {"reset", 0, 1, -1, -1, true, false},
        {"an inverted set that is false sets", -1, -1, 0, -1, false, true},
        {"an inverted set that is true does not", -1, -1, 1, -1, false, false},
        {"reset before the inverted set", -1, 1, 0, -1, true, false},
        {"an inverted reset that is false resets", -1, -1, -1, 0, true, false},
        {"nothing applies: the output stays", 0, 0, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        x::H<g::DTrigger> flop(new g::DTrigger);
        // A new flip-flop is false, so a true starting output has to be produced by one update
        // with a true set input.
        if (c.before) {
            flop->InputSet = Fake(true);
            flop->Update();
        }
        // Assigned even when the case has no set input: null must replace the input used for
        // preparation, or that one would win over whatever the case is about.
        flop->InputSet = c.set < 0 ? nullptr : Fake(c.set == 1);
        if (c.reset >= 0)
            flop->InputReset = Fake(c.reset == 1);
        if (c.invSet >= 0)
            flop->InputInvSet = Fake(c.invSet == 1);
        if (c.invReset >= 0)
            flop->InputInvReset = Fake(c.invReset == 1);
        // Swapping inputs leaves the stored output as it was until the next Update. If preparation
        // failed, the case would prove nothing, hence the assertion.
        ASSERT_EQ(flop->GetValue(), c.before);
        flop->Update();
        EXPECT_EQ(flop->GetValue(), c.after);
    }
}

// Data counts at the moment the clock goes from false to true between two updates. At other times
// the output holds, whatever the data does.
TEST(LogicGates, TheFlipFlopSamplesItsDataOnTheClocksRisingEdge)
{
    x::H<FakeElement> clock = Fake(false);
    x::H<FakeElement> data = Fake(false);
    x::H<g::DTrigger> flop(new g::DTrigger);
    flop->InputC = clock;
    flop->InputD = data;
    // Step 1 rises with data true, so the output turns true. Step 2 has a high clock without an
    // edge and step 3 a falling one, so their false data is ignored. Step 4 rises again with data
    // false and clears the output.
    const bool clocks[] = {false, true, true, false, true};
    const bool datas[] = {false, true, false, false, false};
    const bool outputs[] = {false, true, true, true, false};
    for (int step = 0; step < 5; ++step) {
        clock->value = clocks[step];
        data->value = datas[step];
        flop->Update();
        EXPECT_EQ(flop->GetValue(), outputs[step]) << step;
    }

    // A clock that rises during a set is taken as rising once the set ends.
    clock->value = false;
    // This update makes the flip-flop remember a low clock, which the later edge is measured
    // against.
    flop->Update();
    x::H<FakeElement> set = Fake(true);
    flop->InputSet = set;
    clock->value = true;
    // The set decides this update, and the high clock is not remembered. Had it been, the update
    // after the set ends would see no edge and the output would stay true instead of taking the
    // false data.
    flop->Update();
    EXPECT_TRUE(flop->GetValue());
    set->value = false;
    data->value = false;
    flop->Update();
    EXPECT_FALSE(flop->GetValue());

    // Without data the clock changes nothing.
    x::H<g::DTrigger> dataless(new g::DTrigger);
    dataless->InputC = clock;
    for (bool c : clocks) {
        clock->value = c;
        dataless->Update();
        EXPECT_FALSE(dataless->GetValue());
    }
}

// Above the top threshold the detector switches on, below the bottom one it switches off, and in
// between it keeps its last value. The work happens in GetValue, so there is no Update here and
// each read can change the state.
TEST(LogicGates, TheDetectorSwitchesWithHysteresisEachTimeItIsRead)
{
    x::H<FakeMachine> machine(new FakeMachine);
    x::H<g::StateDetector> detector(new g::StateDetector);
    EXPECT_FALSE(detector->GetValue());   // nothing to watch: it keeps its value
    detector->Input = machine;
    detector->StateName = u"Walk";
    // The two readings of 0.25 differ by history: the first follows 0.2 and stays off, the second
    // follows 0.27 and stays on. Then 0.23 lies under the bottom threshold of 0.24 and switches it
    // off.
    const float weights[] = {0.2f, 0.25f, 0.27f, 0.25f, 0.23f};
    const bool values[] = {false, false, true, true, false};
    for (int i = 0; i < 5; ++i) {
        machine->weight = weights[i];
        EXPECT_EQ(detector->GetValue(), values[i]) << weights[i];
    }
    // Five names for five reads: the machine is asked once per read, and the earlier read without
    // an input asked nothing.
    EXPECT_EQ(machine->names, std::vector<std::u16string>(5, u"Walk"));

    // A plain machine weighs every state 0: the detector stays off.
    detector->Input = new g::IStateMachine;
    // With a top threshold of -1 even a weight of 0 switches the detector on. The read after the
    // thresholds are restored then shows a real switch to off, since 0 is below 0.24, and not
    // merely a value that was never set.
    detector->TopThreshold = -1;
    EXPECT_TRUE(detector->GetValue());
    detector->TopThreshold = 0.26f;
    detector->BottomThreshold = 0.24f;
    EXPECT_FALSE(detector->GetValue());
    EXPECT_EQ(detector->Input->Query(7), 0u);
}

// The inputs are chosen so that the formula and the first input disagree: false | true would be
// true, yet the element answers false. Changing the first input then changes the answer.
TEST(LogicGates, TheRegisterElementCopiesItsFirstInputWhateverItsFormula)
{
    x::H<g::BooleanUni> uni(new g::BooleanUni);
    uni->Formula = u"a | b";
    uni->Inputs = {Fake(false), Fake(true)};
    uni->Update();
    EXPECT_FALSE(uni->GetValue());   // no program before Init
    uni->Init();
    // Two input bits and one result bit.
    EXPECT_EQ(uni->GetRegister().count, 3u);
    EXPECT_EQ(uni->GetOperationCount(), 1u);
    uni->Update();
    EXPECT_FALSE(uni->GetValue());
    // The list holds its elements by a more general type, so the cast is needed to reach the
    // fake's value; it holds because this test put a fake there.
    static_cast<FakeElement*>(uni->Inputs[0].GetPtr())->value = true;
    uni->Update();
    EXPECT_TRUE(uni->GetValue());

    // Each Init appends a result bit; without inputs nothing is built.
    uni->Init();
    EXPECT_EQ(uni->GetRegister().count, 4u);
    x::H<g::BooleanUni> empty(new g::BooleanUni);
    empty->Init();
    empty->Update();
    EXPECT_FALSE(empty->GetValue());
    EXPECT_EQ(empty->GetRegister().count, 0u);
}

// Sensors judge the age of a trigger by the program's frame count. The tests set that count by
// hand, so a window of frames can be stepped through exactly, even backwards.
class Sensors : public objtest::ObjectsTest {
protected:
    // A touching node carrying a game object of that name (and parent).
    x::H<zo::Node> Toucher(g::GameObject* object)
    {
        x::H<zo::Node> node(new zo::Node);
        node->SetNodeControl(object);
        return node;
    }
    void Frame(uint32_t n) { program_->frameCount = n; }
};

// Fired in frame 10, the sensor reads true in 10 and 11. The read in frame 12 finds the trigger
// expired and drops it, so going back to 11 does not revive it: reading has a side effect.
TEST_F(Sensors, ATriggerReadsTrueInItsFrameAndTheNextOnly)
{
    x::H<g::Sensor> sensor(new g::Sensor);
    Frame(10);
    EXPECT_FALSE(sensor->GetValue());
    sensor->Fire();
    EXPECT_TRUE(sensor->GetValue());
    Frame(11);
    EXPECT_TRUE(sensor->GetValue());
    Frame(12);
    EXPECT_FALSE(sensor->GetValue());
    Frame(11);   // gone, even if asked again
    EXPECT_FALSE(sensor->GetValue());
    // A new trigger within the window extends it.
    Frame(20);
    // Fired in 20 and again in 21, the window is counted from the later trigger: 22 is still
    // inside it and 23 is not. The first trigger alone would have ended after 21.
    sensor->Fire();
    Frame(21);
    sensor->Fire();
    Frame(22);
    EXPECT_TRUE(sensor->GetValue());
    Frame(23);
    EXPECT_FALSE(sensor->GetValue());
}

// A contact goes from the sensor's own node to the sensor, which takes the game object from the
// touching node and compares its class, name and state weight. Notify returns true whether or not
// the sensor fires, so the result has to be read from GetValue.
TEST_F(Sensors, ContactsArriveThroughTheNodeAndAreJudgedByTheToucherOrItsParent)
{
    x::H<g::Sensor> sensor(new g::Sensor);
    x::H<zo::Node> own(new zo::Node);
    own->SetNodeControl(sensor.GetPtr());
    sensor->InputClass = u"SingleStateMachine";
    sensor->InputName = u"hero";
    sensor->StateName = u"Walk";

    struct Case {
        const char* why;
        bool machine;           // the judged object is a machine (or a plain game object)
        const char16_t* name;
        float weight;
        bool viaParent;         // the toucher is a part whose parent is judged
        bool fires;
    };
    const Case cases[] = {
        {"a machine in the window", true, u"hero", 0.5f, false, true},
        {"at the top", true, u"hero", 1.0f, false, true},
        {"below the bottom", true, u"hero", 0.05f, false, false},
        {"another name", true, u"villain", 0.5f, false, false},
        {"judged by its parent", true, u"hero", 0.5f, true, true},
        {"another class", false, u"hero", 0, false, false},
    };
    uint32_t frame = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Ten frames between cases exceed the two-frame window, so a case that must not fire
        // cannot read true from the case before it.
        Frame(frame += 10);
        x::H<g::GameObject> judged(c.machine ? static_cast<g::GameObject*>(new g::SingleStateMachine) : new g::GameObject);
        judged->Name = c.name;
        if (c.machine) {
            auto* m = static_cast<g::SingleStateMachine*>(judged.GetPtr());
            x::H<g::LogicState> walk(new g::LogicState), stand(new g::LogicState);
            walk->StateName = u"Walk";
            stand->StateName = u"Stand";
            x::H<g::LogicTransition> t(new g::LogicTransition);
            t->Destination = u"Walk";
            // A transition time of 1 makes the elapsed time equal to the weight of the destination
            // state: a step of 0.5 gives Walk a weight of 0.5.
            t->Time = 1;
            stand->Transitions = {t};
            m->States = {stand, walk};
            // Full weight needs no transition: the machine starts in Walk, which has no
            // transitions of its own, and stays there at 1.
            m->InitialState = c.weight == 1.0f ? u"Walk" : u"Stand";
            m->OnLoaded();
            m->Init();
            // The first update runs with no elapsed time, so the transition starts without
            // progress and the second update alone sets the weight. The frame time is global and
            // is put back to zero afterwards.
            zo::FrameTime = 0;
            m->Update();   // the transition begins
            zo::FrameTime = c.weight == 1.0f ? 0 : c.weight;
            m->Update();
            zo::FrameTime = 0;
            ASSERT_FLOAT_EQ(m->GetStateWeight(u"Walk"), c.weight);
        }
        // The part knows its parent but has a name that the sensor does not accept, so in the
        // parent case firing proves that the parent was judged.
        x::H<g::GameObject> part(new g::GameObject(judged.GetPtr()));
        part->Name = u"nobody";
        x::H<zo::Node> toucher = Toucher(c.viaParent ? part.GetPtr() : judged.GetPtr());
        EXPECT_TRUE(own->Notify(g::ContactNotification(toucher.GetPtr())));
        EXPECT_EQ(sensor->GetValue(), c.fires);
    }

    // Any toucher passes a test that is not asked; a toucher without a game object, or
    // no toucher, fires nothing but is still answered.
    sensor->InputClass.clear();
    sensor->InputName.clear();
    // The old window must have run out here, so that the false reading after the two empty
    // contacts is caused by them and not left over. StateName is still Walk, yet the plain game
    // object below fires.
    Frame(frame += 10);
    x::H<zo::Node> bare(new zo::Node);
    EXPECT_TRUE(own->Notify(g::ContactNotification(bare.GetPtr())));
    EXPECT_TRUE(own->Notify(g::ContactNotification(nullptr)));
    EXPECT_FALSE(sensor->GetValue());
    x::H<zo::Node> plain = Toucher(new g::GameObject);
    EXPECT_TRUE(own->Notify(g::ContactNotification(plain.GetPtr())));
    EXPECT_TRUE(sensor->GetValue());
}

TEST_F(Sensors, OtherKindsAreRefusedAndContactsReachSensorsAsChildrenOfTheirCollider)
{
    struct OtherKind : x::Notification {
        uint32_t GetKind() const override { return 0x10002; }
    };
    x::H<g::GameObject> collider(new g::GameObject);
    x::H<g::Sensor> sensor(new g::Sensor);
    // The collider is what receives contacts. Init adds the sensor to the collider's children, so
    // a notification that the collider passes down arrives at the sensor.
    sensor->Collider = collider;
    x::H<g::GameObject> behind(new g::GameObject);
    sensor->AddChild(behind.GetPtr());
    sensor->Init();
    ASSERT_EQ(collider->GetChildren().size(), 1u);
    EXPECT_EQ(collider->GetChildren()[0].Get(), sensor.GetPtr());
    // Init makes the link without setting the initialised flag, so that flag says nothing about
    // whether the sensor is attached.
    EXPECT_FALSE(sensor->IsInitialised());

    x::H<zo::Node> colliding(new zo::Node);
    colliding->SetNodeControl(collider.GetPtr());
    x::H<zo::Node> toucher = Toucher(new g::GameObject);
    Frame(5);
    // Asked directly, the sensor refuses a foreign kind with false. The collider answers true for
    // the same kind, so a child's refusal does not show in its result.
    EXPECT_FALSE(sensor->Notify(OtherKind()));
    EXPECT_TRUE(colliding->Notify(OtherKind()));   // the game object passes anything on
    EXPECT_FALSE(sensor->GetValue());
    EXPECT_TRUE(colliding->Notify(g::ContactNotification(toucher.GetPtr())));
    EXPECT_TRUE(sensor->GetValue());
}

// The sensor hangs below the machine through state, transition, gate and input list. Init of the
// machine does not reach that far, so the collider gets no child and would pass no contact on to
// this sensor.
TEST_F(Sensors, ASensorHeldOnlyAsAnInputIsNeverInitialised)
{
    x::H<g::GameObject> collider(new g::GameObject);
    x::H<g::Sensor> sensor(new g::Sensor);
    sensor->Collider = collider;
    x::H<g::BooleanAND> gate(new g::BooleanAND);
    gate->Input = {sensor};
    x::H<g::LogicState> state(new g::LogicState);
    x::H<g::LogicTransition> t(new g::LogicTransition);
    t->Control = gate;
    state->Transitions = {t};
    x::H<g::SingleStateMachine> m(new g::SingleStateMachine);
    m->States = {state};
    m->Init();
    EXPECT_TRUE(collider->GetChildren().empty());
}

TEST(LogicReflection, MembersComeBeforeOrAfterTheBaseAsEachClassGivesThem)
{
    // Both lists are compared in order and include inherited members. BooleanAND lists its own
    // Input ahead of the inherited BBox, while BooleanXOR lists BBox first. Moving a registration
    // before or after the base changes these expectations.
    struct Case {
        const char16_t* cls;
        std::vector<std::u16string> children;
        std::vector<std::u16string> properties;
    };
    const Case cases[] = {
        {u"ILogicElement", {u"BBox"}, {u"Name"}},
        {u"IStateMachine", {u"BBox"}, {u"Name"}},
        {u"Sensor", {u"BBox", u"Collider"}, {u"Name", u"InputClass", u"InputName", u"StateName", u"TopThreshold", u"BottomThreshold"}},
        {u"TimeDelay", {u"BBox"}, {u"Name"}},
        {u"BooleanAND", {u"Input", u"BBox"}, {u"Name"}},
        {u"BooleanOR", {u"Inputs", u"BBox"}, {u"Name"}},
        {u"BooleanXOR", {u"BBox", u"Input0", u"Input1"}, {u"Name"}},
        {u"BooleanUni", {u"Inputs", u"BBox"}, {u"Formula", u"Name"}},
        {u"DTrigger", {u"InputSet", u"InputReset", u"InputInvSet", u"InputInvReset", u"InputC", u"InputD", u"BBox"}, {u"Name"}},
        {u"StateDetector", {u"Input", u"BBox"}, {u"StateName", u"TopThreshold", u"BottomThreshold", u"Name"}},
        {u"SingleStateMachine", {u"BBox", u"States"}, {u"Name", u"InitialState"}},
        {u"LogicState", {u"Transitions"}, {u"StateName"}},
        {u"LogicTransition", {u"Control"}, {u"Destination", u"Time", u"StartTime", u"EndOfState"}},
        {u"GameObject", {u"BBox"}, {u"Name"}},
        {u"BoundingBox", {}, {u"Center", u"Radius"}},
        {u"GameObjectReference", {}, {u"name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.cls));
        x::Class* cls = x::ClassRegistry::Instance().FindClass(c.cls);
        ASSERT_NE(cls, nullptr);
        std::vector<std::u16string> children, properties;
        for (int32_t i = 0; i < cls->GetChildPropertyCount(); ++i) {
            children.push_back(cls->GetChildProperty(i)->GetName());
            // Each child property needs a method named after it, such as AddInput for Input.
            EXPECT_NE(cls->FindMethod(u"Add" + children.back()), nullptr);
        }
        for (int32_t i = 0; i < cls->GetPropertyCount(); ++i)
            properties.push_back(cls->GetProperty(i)->GetName());
        EXPECT_EQ(children, c.children);
        EXPECT_EQ(properties, c.properties);
    }
}

TEST(LogicReflection, ElementsAndMachinesLoadAsTheirInterfacesAccept)
{
    test::LogCapture log;
    x::H<g::StateDetector> detector = objtest::LoadTextAs<g::StateDetector>(
        u"<StateDetector StateName=\"Run\" TopThreshold=\"0.6\"><Input><SingleStateMachine/></Input></StateDetector>");
    ASSERT_TRUE(detector);
    // A SingleStateMachine is accepted where an IStateMachine is expected, so derived classes fit.
    // The bottom threshold is absent from the text and keeps its default.
    EXPECT_TRUE(detector->Input);
    EXPECT_FLOAT_EQ(detector->TopThreshold, 0.6f);
    EXPECT_FLOAT_EQ(detector->BottomThreshold, 0.24f);
    EXPECT_TRUE(log.Lines().empty()) << log.Text();

    // A child of the wrong class is left out and logged, but the element around it still loads.
    // The log is compared whole, so any extra message fails the test.
    x::H<g::StateDetector> wrong = objtest::LoadTextAs<g::StateDetector>(
        u"<StateDetector><Input><BooleanAND/></Input></StateDetector>");
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->Input);
    EXPECT_EQ(log.Text(), "^3'IStateMachine' : expected, but 'BooleanAND' found\n");

    // Cleared so that the next comparison sees messages from the following load alone.
    log.Clear();
    x::H<g::BooleanAND> gate = objtest::LoadTextAs<g::BooleanAND>(
        u"<BooleanAND Name=\"gate\"><Input><Sensor/><TimeDelay/><BooleanUni Formula=\"x\"/><DTrigger/>"
        u"<StateDetector/><BooleanOR/><BooleanXOR/><ILogicElement/><GameObject/></Input></BooleanAND>");
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->Name, u"gate");
    // Nine children are given and eight kept: the plain GameObject is refused without stopping the
    // children around it from loading.
    EXPECT_EQ(gate->Input.size(), 8u);
    EXPECT_EQ(log.Text(), "^3'ILogicElement' : expected, but 'GameObject' found\n");
    // The sensor is the first input and reads false, which already settles the AND.
    gate->Update();
    EXPECT_FALSE(gate->GetValue());   // the sensor never fired
}

} // namespace
