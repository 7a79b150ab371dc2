// Actors on a fixture skeleton: the error before any change, the folder's backslash, the
// skeleton, colliders and box handed over at Init, channel weights that switch when a
// transition completes, moves along the spline child, colliders' resolution on entering
// a state, the offset matrix, monsters and bonuses.
#include "tests/game/objects/ActorFixture.h"

#include "base/xRand.h"
#include "engine/frame/zoFrameTime.h"
#include "game/objects/game_obj_matrix_control.h"
#include "tests/support/LogCapture.h"

#include <cmath>

namespace {

using objtest::Translate;
using objtest::V3;

// Times are in seconds of state time. With this suite's frames of 0.25, a StartTime of 0.25 and a
// Time of 0.5 begin the transition at the first update and complete it at the third. startMove and
// resetPhase stay off unless a test asks for them, and a plain self-transition then leaves the
// running move and the channel's phase as they are.
x::H<g::AnimationTransition> ATo(const std::u16string& destination, float time, float startTime, bool startMove = false,
                                 bool resetPhase = false)
{
    x::H<g::AnimationTransition> t(new g::AnimationTransition);
    t->Destination = destination;
    t->Time = time;
    t->StartTime = startTime;
    t->StartMoveState = startMove;
    t->ResetPhase = resetPhase;
    return t;
}

// A null move makes a state that does not travel. A test that reads the move later keeps its own
// handle and passes the pointer, so both look at one object.
x::H<g::AnimationState> AState(const std::u16string& name, const std::u16string& channel,
                               std::vector<x::H<g::LogicTransition>> transitions = {}, g::MoveState* move = nullptr)
{
    x::H<g::AnimationState> s(new g::AnimationState);
    s->StateName = name;
    s->AnimChannelName = channel;
    s->Transitions = std::move(transitions);
    s->MoveState = move;
    return s;
}

// loops chooses the ending: -1 and 1 finish after one pass, 2 after two, and 0 goes round without
// finishing. speed is in units per second, so 4 with a frame of 0.25 is one unit an update.
x::H<g::MoveBySplineState> Walking(int32_t loops, float speed)
{
    x::H<g::MoveBySplineState> move(new g::MoveBySplineState);
    move->Loops = loops;
    move->MoveSpeed = speed;
    return move;
}

// OnLoaded runs last, once the states and the initial state are in place. The returned actor has
// no node and is not initialised: a caller puts it on one with ActorNode and then calls Init. The
// folder is given without its closing backslash, which Init appends.
x::H<g::Actor> Hero(std::vector<x::H<g::LogicState>> states, const std::u16string& initial)
{
    x::H<g::Actor> actor(new g::Actor);
    actor->FolderName = u"chars\\hero";
    actor->States = std::move(states);
    actor->InitialState = initial;
    actor->OnLoaded();
    return actor;
}

// The frame is fixed at a quarter of a second, which a float holds exactly, so state times given
// in quarters fall on whole updates.
class Actors : public objtest::ActorsTest {
protected:
    void SetUp() override
    {
        ActorsTest::SetUp();
        zo::FrameTime = 0.25f;
    }
    void TearDown() override
    {
        // The frame time is global and would otherwise carry over into the next test.
        zo::FrameTime = 0;
        ActorsTest::TearDown();
    }
    // The name must be one of the fixture blender's channels, Idle, Walk or Fight: FindChannel has
    // no channel to return for another.
    static float Target(g::Actor& actor, const char16_t* channel)
    {
        return actor.GetBlender()->FindChannel(channel)->GetTargetWeight();
    }
};

TEST_F(Actors, ANodeWithoutMatrixControllerIsRefusedBeforeAnythingChanges)
{
    x::H<g::Actor> actor = Hero({AState(u"Idle", u"Idle")}, u"Idle");
    x::H<zo::Node> node = ActorNode(actor.GetPtr(), false);
    try {
        actor->Init();
        ADD_FAILURE() << "no exception";
    } catch (const x::Exception& error) {
        EXPECT_EQ(error.GetText(), u"В узле типа Actor отсутствует контроллер матрицы");
    }
    EXPECT_EQ(node->GetControl(), nullptr);
    EXPECT_EQ(node->GetChildren().size(), 1u);   // the path alone
    // The folder still lacks the backslash that Init appends, so the controller was checked before
    // the folder was touched.
    EXPECT_EQ(actor->FolderName, u"chars\\hero");
    EXPECT_FALSE(actor->IsInitialised());
    EXPECT_EQ(actor->GetSkeleton(), nullptr);
    // Updating the refused actor must do no harm: no state is entered.
    node->Update();
    EXPECT_EQ(actor->GetCurrentAnimationState(), nullptr);
}

TEST_F(Actors, TheFolderGetsItsBackslashAndNamesTheSameFilesEitherWay)
{
    zo::SkeletonManager::Install();
    for (const char16_t* folder : {u"chars\\hero", u"chars\\hero\\"}) {
        x::H<g::Actor> actor = Hero({AState(u"Idle", u"Idle")}, u"Idle");
        // This replaces the folder after Hero has run OnLoaded, so the backslash seen below does
        // not come from loading.
        actor->FolderName = folder;
        x::H<zo::Node> node = ActorNode(actor.GetPtr());
        actor->Init();
        EXPECT_EQ(actor->FolderName, u"chars\\hero\\");
        EXPECT_NE(actor->GetSkeleton(), nullptr);
    }
    // Masters are keyed by the skin and blender paths joined with a comma. A missing or doubled
    // backslash would give the second actor another key, and the size would be 2.
    ASSERT_EQ(zo::SkeletonManager::Get()->masters.size(), 1u);
    EXPECT_EQ(zo::SkeletonManager::Get()->masters.begin()->first, u"chars\\hero\\skin.sff, chars\\hero\\animations.xml");

    // A folder outside the data folders makes nothing.
    test::LogCapture log;
    x::H<g::Actor> outsider = Hero({AState(u"Idle", u"Idle")}, u"Idle");
    outsider->FolderName = u"..\\..\\elsewhere";
    x::H<zo::Node> node = ActorNode(outsider.GetPtr());
    // Unlike the missing controller, this failure does not throw: Init returns, writes to the log
    // and leaves the actor without a skeleton.
    outsider->Init();
    EXPECT_FALSE(outsider->IsInitialised());
    EXPECT_EQ(outsider->GetSkeleton(), nullptr);
    EXPECT_EQ(dynamic_cast<g::GameObjMatrixControl*>(node->GetControl()), nullptr);
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(Actors, InitMakesTheSkeletonBindsTheStatesAndHandsOverCollidersAndBox)
{
    // Odd names a channel the blender lacks. Init accepts that and leaves the state's channel
    // null.
    x::H<g::Actor> actor = Hero({AState(u"Idle", u"Idle"), AState(u"Odd", u"NoSuchChannel")}, u"Idle");
    actor->SetBoundingBox(new g::BoundingBox);
    actor->BBox->Center = {0, 1, 0};
    actor->BBox->Radius = {0.5f, 1, 0.5f};
    // The pointer is taken now because Init empties BBox; later it shows that the culling box is
    // the same object and not a copy.
    g::BoundingBox* box = actor->BBox.GetPtr();
    x::H<zo::Node> node = ActorNode(actor.GetPtr());
    actor->Init();
    EXPECT_TRUE(actor->IsInitialised());

    auto* taken = dynamic_cast<g::GameObjMatrixControl*>(node->GetControl());
    // The actor's own controller replaces the plain one and must carry its matrix over, or the
    // character would jump from (1, 0, 3) at Init.
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetMatrix(), Translate(1, 0, 3));
    zo::SkeletonNode* skeleton = actor->GetSkeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->GetParent(), node.GetPtr());
    EXPECT_FALSE(skeleton->saveable);
    EXPECT_EQ(actor->GetBlender(), skeleton->GetBlender());

    auto* idle = static_cast<g::AnimationState*>(actor->States[0].GetPtr());
    auto* odd = static_cast<g::AnimationState*>(actor->States[1].GetPtr());
    EXPECT_EQ(idle->GetChannel(), actor->GetBlender()->FindChannel(u"Idle"));
    EXPECT_NE(idle->GetChannel(), nullptr);
    EXPECT_EQ(odd->GetChannel(), nullptr);

    // The leg's collider got a game object owned by the actor.
    ASSERT_EQ(actor->GetColliderObjects().size(), 1u);
    g::GameObject* legObject = actor->GetColliderObjects()[0].GetPtr();
    EXPECT_EQ(legObject->GetParent(), actor.GetPtr());
    ASSERT_NE(legObject->GetNode(), nullptr);
    EXPECT_EQ(legObject->GetNode()->name, u"Root\\Leg");
    EXPECT_EQ(legObject->GetNode()->GetNodeControl(), legObject);
    x::H<g::GameObject> extra(new g::GameObject);
    actor->AddChildToColliderObjects(extra.GetPtr());
    EXPECT_EQ(legObject->GetChildren().at(0).Get(), extra.GetPtr());

    // The box culls the first bone in its own space; the actor culls nothing itself.
    EXPECT_FALSE(actor->BBox);
    EXPECT_EQ(actor->GetCullingBox(), box);
    auto* bone = x::DynamicCast<zo::BoneNode>(skeleton->GetChildren().at(0).GetPtr());
    ASSERT_NE(bone, nullptr);
    // Centre minus and plus radius: y runs from 1 - 1 = 0 to 1 + 1 = 2, x and z from -0.5 to 0.5.
    EXPECT_EQ(bone->GetLocalBox(), (x::Box_<float>{{-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}}));
    EXPECT_TRUE(bone->GetCullUpdate());
    // Set by hand first, so that a PreRender which culled the node would show as false.
    node->visible = true;
    actor->PreRender();
    EXPECT_TRUE(node->visible);
}

TEST_F(Actors, ChannelWeightsSwitchWhenTheTransitionCompletes)
{
    x::H<g::Actor> actor =
        Hero({AState(u"Idle", u"Idle", {ATo(u"Walk", 0.5f, 0.25f)}), AState(u"Walk", u"Walk"), AState(u"Fight", u"Fight")},
             u"Idle");
    x::H<zo::Node> node = ActorNode(actor.GetPtr());
    actor->Init();
    struct Step {
        float idle, walk, fight;
    };
    // The transition begins at the first update and runs for two more.
    const Step steps[] = {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    for (const Step& s : steps) {
        node->Update();
        EXPECT_EQ(Target(*actor, u"Idle"), s.idle);
        EXPECT_EQ(Target(*actor, u"Walk"), s.walk);
        EXPECT_EQ(Target(*actor, u"Fight"), s.fight);
    }
    EXPECT_EQ(actor->GetCurrentAnimationState(), actor->States[1].GetPtr());
    // Skipped once, then running again.
    actor->SetSkipUpdate(true);
    // The zero is a marker: an update that runs writes 1 over it, and a skipped one leaves it.
    actor->GetBlender()->FindChannel(u"Walk")->SetTargetWeight(0);
    actor->Update();
    EXPECT_FALSE(actor->GetSkipUpdate());
    EXPECT_EQ(Target(*actor, u"Walk"), 0);
    actor->Update();
    EXPECT_EQ(Target(*actor, u"Walk"), 1);
}

TEST_F(Actors, ASelfTransitionWithStartMoveStateRestartsTheMoveOnANewlyDrawnSpline)
{
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart);
        // At one unit an update, six updates stay well inside the ten-unit path, so no wrap at its
        // end disturbs the distances.
        x::H<g::MoveBySplineState> move = Walking(0, 4);
        x::H<g::Actor> actor = Hero({AState(u"Walk", u"Walk", {ATo(u"Walk", 0.5f, 1, restart, restart)}, move.GetPtr())},
                                    u"Walk");
        x::H<zo::Node> node = ActorNode(actor.GetPtr());
        actor->Init();
        ASSERT_EQ(move->GetSplines().size(), 1u);
        zo::AnimBlenderChannel* walk = actor->GetBlender()->FindChannel(u"Walk");
        for (int frame = 0; frame < 5; ++frame)
            node->Update();
        EXPECT_FLOAT_EQ(move->GetDistance(), 4);   // started at the first frame
        walk->SetPhase(0.5f);
        // With a single spline the chosen index cannot show that a new draw took place, but a
        // changed generator state can.
        const uint32_t before = x::Rand::Shared().GetState();
        node->Update();   // the transition completes
        // The restart sets the distance to 0 and the same update then moves one unit, giving 1.
        // Without it the move goes on from 4 to 5.
        EXPECT_FLOAT_EQ(move->GetDistance(), restart ? 1 : 5);
        EXPECT_EQ(x::Rand::Shared().GetState() != before, restart);
        EXPECT_FLOAT_EQ(walk->GetPhase(), restart ? 0 : 0.5f);
    }
}

TEST_F(Actors, SplineMovesPassTheirLoopsAndFaceAlongThePath)
{
    x::H<zo::Node> parent(new zo::Node);
    parent->AddChild(objtest::StraightPath(u"Path").GetPtr());
    parent->SetControl(new zo::MatrixC);
    parent->SetWorldMatrix(Translate(1, 0, 3));
    x::H<zo::Node> skeleton(new zo::Node);
    skeleton->SetControl(new zo::MatrixC);
    parent->AddChild(skeleton.GetPtr());

    struct Case {
        int32_t loops;
        int finishedAt;   // the frame from which it is finished; 0 never
        float distanceAt6;
    };
    // A step of 0.45 lengths a frame: the end is passed at frames 3 and 5 (a pass each).
    const Case cases[] = {{-1, 3, 1.0f}, {0, 0, 0.7f}, {2, 5, 1.0f}, {1, 3, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        x::H<g::MoveBySplineState> move = Walking(c.loops, 0);
        // Bind collects the spline children alone: the skeleton is a child of this parent too, yet
        // one spline is found.
        move->Bind(parent.GetPtr());
        ASSERT_EQ(move->GetSplines().size(), 1u);
        const float length = move->GetSplines()[0]->m_fLength;
        ASSERT_GT(length, 9.9f);
        // The speed is derived from the measured length, so a step is 0.45 of the path whatever
        // the curve's length comes to. Three steps make 1.35, one pass; five make 2.25, two
        // passes; six make 2.7, which leaves 0.7 for the endless case. A finished move stays at
        // the end, 1.0.
        move->MoveSpeed = 0.45f * length / zo::FrameTime;
        EXPECT_FALSE(move->IsFinished());   // not started
        move->Start();
        for (int frame = 1; frame <= 8; ++frame) {
            move->Move(skeleton.GetPtr());
            // Checked up to frame 8, past the last finish, so a finished move that started again
            // would be caught.
            EXPECT_EQ(move->IsFinished(), c.finishedAt != 0 && frame >= c.finishedAt) << frame;
            if (frame == 6) {
                EXPECT_NEAR(move->GetDistance(), c.distanceAt6 * length, 1e-3f * length);
            }
        }
        // Placed under the parent, facing +x: turned about the vertical only.
        const x::Matrix4x4 m = skeleton->GetControl()->GetMatrix();
        // Points are row vectors here, so the third row is where the skeleton's z axis goes: (1,
        // 0, 0), along the path.
        EXPECT_NEAR(m.m[0][2], -1, 1e-5f);
        EXPECT_NEAR(m.m[2][0], 1, 1e-5f);
        EXPECT_NEAR(m.m[1][1], 1, 1e-5f);
        // The path's z of 2 less the parent's world z of 3 gives a local z of -1.
        EXPECT_NEAR(m.m[3][2], 2 - 3, 1e-4f);
    }

    // Without spline children nothing moves and nothing finishes.
    x::H<g::MoveBySplineState> idle = Walking(-1, 1);
    // The skeleton has no children, so there is no spline to choose and the index stays -1. Loops
    // of -1 would finish after one pass, but no pass is ever made.
    idle->Bind(skeleton.GetPtr());
    idle->Start();
    idle->Move(skeleton.GetPtr());
    EXPECT_EQ(idle->GetCurrentSpline(), -1);
    EXPECT_FALSE(idle->IsFinished());
}

TEST_F(Actors, CollidersTakeTheirResolutionOnlyWhenAStateIsEntered)
{
    x::H<g::AnimationState> idle = AState(u"Idle", u"Idle", {ATo(u"Walk", 0.25f, 0.5f)});
    // The initial state's flag is off from the start, yet the collider still resolves after two
    // updates in Idle: being the initial state does not count as entering it.
    idle->ResolveCollisions = false;
    x::H<g::AnimationState> walk = AState(u"Walk", u"Walk", {ATo(u"Idle", 0.25f, 0.5f)});
    walk->ResolveCollisions = false;
    x::H<g::Actor> actor = Hero({idle, walk}, u"Idle");
    x::H<zo::Node> node = ActorNode(actor.GetPtr());
    actor->Init();
    ce::Object* collider = actor->GetColliderObjects().at(0)->GetNode()->GetCollider();
    ASSERT_NE(collider, nullptr);
    node->Update();
    node->Update();   // the transition begins
    EXPECT_TRUE(collider->needResolve);
    node->Update();   // Walk entered
    EXPECT_EQ(actor->GetCurrentState(), 1);
    EXPECT_FALSE(collider->needResolve);
    walk->ResolveCollisions = true;
    idle->ResolveCollisions = true;
    // Two updates reach Walk's StartTime of 0.5 and the third completes the 0.25 transition, which
    // enters Idle and applies its flag.
    for (int frame = 0; frame < 3; ++frame)
        node->Update();
    EXPECT_EQ(actor->GetCurrentState(), 0);
    EXPECT_TRUE(collider->needResolve);
}

TEST_F(Actors, TheOffsetTurnsMovesAndScalesTheSkeletonOnce)
{
    x::H<g::OffsetTransform> offset(new g::OffsetTransform);
    offset->Angle = {0, 0, 90};
    offset->Position = {1, 2, 3};
    offset->Scale = {2, 1, 1};
    offset->OnLoaded();
    // The order is turn, move, scale. The 90 degree turn makes the rows (0, 1, 0) and (-1, 0, 0),
    // the move adds (1, 2, 3), and the scale then doubles the x column, position included: -1
    // becomes -2 and 1 becomes 2. Scaling first would leave the position at (1, 2, 3).
    const x::Matrix4x4 expected{0, 1, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 2, 2, 3, 1};
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(offset->GetMatrix().m[r][col], expected.m[r][col], 1e-5f) << r << "," << col;

    x::H<g::Actor> actor = Hero({AState(u"Idle", u"Idle")}, u"Idle");
    actor->OffsetTransform = offset;
    x::H<zo::Node> node = ActorNode(actor.GetPtr());
    actor->Init();
    ASSERT_TRUE(actor->GetSkeleton()->GetControl()->IsChanged());
    // Two updates are needed to tell once from twice: a second application would carry the
    // position (2, 2, 3) on to (-2, 4, 6).
    node->Update();
    node->Update();   // the node took the matrix: it applies once
    const x::Matrix4x4 placed = actor->GetSkeleton()->GetControl()->GetMatrix();
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(placed.m[r][col], expected.m[r][col], 1e-5f) << r << "," << col;
}

TEST_F(Actors, MonstersKeepTheirReactionAgainstOtherTextsAndBonusesKeepTheirState)
{
    x::H<g::Monster> monster(new g::Monster);
    x::ClassProperty* reaction = monster->GetClass()->FindProperty(u"Reaction");
    ASSERT_NE(reaction, nullptr);
    EXPECT_EQ(reaction->GetText(monster.GetPtr()), u"StepOver");
    // The cases share one monster, so their order matters. The second and fourth read back what
    // the case before them left, not the StepOver the monster began with.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Fight", u"Fight"}, {u"fight", u"Fight"}, {u"Scary", u"Scary"}, {u"", u"Scary"}, {u"StepOver", u"StepOver"},
    };
    for (const auto& [text, kept] : cases) {
        reaction->SetText(monster.GetPtr(), text);
        EXPECT_EQ(reaction->GetText(monster.GetPtr()), kept) << x::ToNarrow(text);
    }
    EXPECT_TRUE(monster->EarlyReaction);
    EXPECT_FLOAT_EQ(monster->FearIncrement, 0);

    x::H<g::Bonus> bonus(new g::Bonus);
    x::H<g::LogicState> shown(new g::LogicState), gone(new g::LogicState);
    shown->StateName = u"Shown";
    gone->StateName = u"Gone";
    x::H<g::LogicTransition> t(new g::LogicTransition);
    t->Destination = u"Gone";
    t->Time = 0.25f;
    shown->Transitions = {t};
    bonus->States = {shown, gone};
    bonus->InitialState = u"Shown";
    bonus->OnLoaded();
    bonus->Init();
    // Ten updates are 2.5 seconds, ten times the transition's length, and the bonus is still in
    // its first state at full weight.
    for (int frame = 0; frame < 10; ++frame)
        bonus->Update();
    EXPECT_EQ(bonus->GetCurrentState(), 0);
    EXPECT_FLOAT_EQ(bonus->GetStateWeight(u"Shown"), 1);
}

} // namespace
