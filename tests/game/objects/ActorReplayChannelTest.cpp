// The replay of an actor on the fixture character: bound to the skeleton's blender and
// node once the actor has them, recording and clearing both parts, and a played frame
// after which the actor's own next update does nothing.
#include "tests/game/objects/ActorFixture.h"

#include "engine/frame/zoFrameTime.h"
#include "game/objects/actor_replay_channel.h"
#include "tests/support/MathTestSupport.h"

namespace {

class ActorReplay : public objtest::ActorsTest {
protected:
    void SetUp() override
    {
        ActorsTest::SetUp();
        x::H<g::AnimationState> idle(new g::AnimationState);
        idle->StateName = u"Idle";
        idle->AnimChannelName = u"Idle";
        actor->States.push_back(x::H<g::LogicState>(idle.GetPtr()));
        actor->FolderName = u"chars\\hero";
        actor->InitialState = u"Idle";
        actor->OnLoaded();
        node = ActorNode(actor.GetPtr());
        zo::FrameTime = 0.25f;
    }
    void TearDown() override
    {
        zo::FrameTime = 0;
        ActorsTest::TearDown();
    }
    float IdleTarget() const { return actor->GetBlender()->FindChannel(u"Idle")->GetTargetWeight(); }

    x::H<g::Actor> actor{new g::Actor};
    x::H<zo::Node> node;
    x::H<g::ActorReplayChannel> channel{new g::ActorReplayChannel};
};

TEST_F(ActorReplay, TheSkeletonsBlenderAndNodeBecomeTheInnerTargets)
{
    // Before Init the actor has no skeleton: the inner channels stay unbound.
    channel->SetTarget(actor.GetPtr());
    EXPECT_EQ(channel->GetActor(), actor.GetPtr());
    EXPECT_EQ(channel->GetBlenderChannel().GetTarget(), nullptr);
    EXPECT_EQ(channel->GetTransformChannel().GetTarget(), nullptr);

    actor->Init();
    channel->SetTarget(actor.GetPtr());
    ASSERT_NE(actor->GetSkeleton(), nullptr);
    EXPECT_EQ(channel->GetBlenderChannel().GetTarget(), actor->GetBlender());
    EXPECT_EQ(channel->GetTransformChannel().GetTarget(), actor->GetSkeleton());

    // Another object drops the actor and keeps the inner targets.
    channel->SetTarget(node.GetPtr());
    EXPECT_EQ(channel->GetActor(), nullptr);
    EXPECT_EQ(channel->GetTransformChannel().GetTarget(), actor->GetSkeleton());
}

TEST_F(ActorReplay, BothPartsRecordSeekAndClearTogether)
{
    actor->Init();
    channel->SetTarget(actor.GetPtr());
    ASSERT_NE(actor->GetSkeleton()->GetControl(), nullptr);
    for (int frame = 0; frame < 4; ++frame) {
        actor->GetSkeleton()->GetControl()->SetMatrix(objtest::Translate(float(frame), 0, 0));
        channel->Record(0.1f);
    }
    const auto& blenderKeys = channel->GetBlenderChannel().GetTrack().GetKeys();
    const auto& placementKeys = channel->GetTransformChannel().GetTrack().GetKeys();
    ASSERT_EQ(blenderKeys.size(), 4u);
    ASSERT_EQ(placementKeys.size(), 4u);
    EXPECT_EQ(blenderKeys[0].samples.size(), actor->GetBlender()->GetChannelList().size());
    EXPECT_EQ(placementKeys[3].position.x, 3.0f);

    channel->Seek(placementKeys[2].time);
    EXPECT_EQ(channel->GetBlenderChannel().GetTrack().GetCurrent(), 1u);
    EXPECT_EQ(channel->GetTransformChannel().GetTrack().GetCurrent(), 1u);
    channel->Play(0);
    test::ExpectNear(actor->GetSkeleton()->GetControl()->GetMatrix(), objtest::Translate(2, 0, 0));

    channel->Clear();
    EXPECT_TRUE(blenderKeys.empty());
    EXPECT_TRUE(placementKeys.empty());
}

TEST_F(ActorReplay, AfterAPlayedFrameTheActorsNextUpdateDoesNothing)
{
    actor->Init();
    node->Update();
    ASSERT_EQ(IdleTarget(), 1.0f);
    channel->SetTarget(actor.GetPtr());
    channel->Play(0.1f);
    EXPECT_TRUE(actor->GetSkipUpdate());

    actor->GetBlender()->FindChannel(u"Idle")->SetTargetWeight(0);
    actor->Update();
    EXPECT_FALSE(actor->GetSkipUpdate());
    EXPECT_EQ(IdleTarget(), 0.0f);
    // The frame after is the actor's own again.
    actor->Update();
    EXPECT_EQ(IdleTarget(), 1.0f);

    // Without an actor nothing is flagged.
    x::H<g::ActorReplayChannel> unbound(new g::ActorReplayChannel);
    unbound->Play(0.1f);
    EXPECT_FALSE(actor->GetSkipUpdate());
}

} // namespace
