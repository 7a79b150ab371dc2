// Actor files as the program meets them: named by a node's props in a room scene, read
// through x::LoadObject, registered, initialised and run; children of the wrong class
// refused with the reflection's warning; the fixtures read by xmllint too.
#include "tests/game/objects/ActorFixture.h"

#include "base/xObjectXml.h"
#include "engine/frame/zoFrameTime.h"
#include "game/objects/game_obj_registry.h"
#include "game/objects/boolean_gates.h"
#include "game/objects/sensor.h"
#include "tests/support/LogCapture.h"
#include "tests/support/XmlLint.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

std::string FixturePath(const std::string& name)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tests/game/objects/data/" + name;
}

std::string FixtureText(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ActorFiles : public objtest::ActorsTest {
protected:
    void SetUp() override
    {
        ActorsTest::SetUp();
        for (const char* name : {"hero.xml", "monster.xml", "machine.xml", "bonus.xml", "wrong_child.xml"})
            folder_.Write(std::string("chars/") + name, FixtureText(name));
        zo::FrameTime = 0.25f;
    }
    void TearDown() override
    {
        zo::FrameTime = 0;
        ActorsTest::TearDown();
    }
    // A room whose node "Room\Hero" names the file in its props, with a path child.
    x::H<zo::Scene> Room(const std::u16string& props)
    {
        x::H<zo::Scene> room(new zo::Scene);
        room->fileName = u"scene\\room.sff";
        x::H<zo::Node> hero(new zo::Node);
        hero->name = u"Hero";
        hero->maxName = u"Room\\Hero";
        hero->props = props;
        hero->SetControl(new zo::MatrixC);
        hero->AddChild(objtest::StraightPath(u"Path").GetPtr());
        room->GetRoot()->AddChild(hero.GetPtr());
        zo::SaveSceneFile(room.GetPtr());
        return zo::LoadSceneFile(u"scene\\room.sff");
    }
};

TEST_F(ActorFiles, AnActorNamedByItsNodesPropsLoadsRegistersInitialisesAndRuns)
{
    test::LogCapture log;
    x::H<zo::Scene> room = Room(u"chars\\hero.xml");
    ASSERT_TRUE(room);
    zo::Node* node = room->GetRoot()->FindChildByMaxName(u"Room\\Hero");
    ASSERT_NE(node, nullptr);
    auto* actor = x::DynamicCast<g::Actor>(node->GetNodeControl());
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(g::GetGameObjRegistry(room.GetPtr())->FindGameObject(u"Room\\Hero"), actor);
    EXPECT_EQ(actor->Name, u"hero");
    ASSERT_EQ(actor->States.size(), 3u);
    EXPECT_EQ(actor->GetCurrentState(), 0);
    ASSERT_TRUE(actor->OffsetTransform);
    EXPECT_NEAR(actor->OffsetTransform->GetMatrix().m[0][2], -1, 1e-5f);   // turned a right angle about Y

    // The sensor that controls the first transition belongs to the hero's node.
    auto* idle = static_cast<g::AnimationState*>(actor->States[0].GetPtr());
    auto* sensor = x::DynamicCast<g::Sensor>(idle->Transitions.at(0)->Control.GetPtr());
    ASSERT_NE(sensor, nullptr);
    EXPECT_NE(x::DynamicCast<g::BooleanOR>(idle->Transitions.at(1)->Control.GetPtr()), nullptr);
    EXPECT_EQ(sensor->GetBoundNode(), node);

    actor->Init();
    ASSERT_TRUE(actor->IsInitialised());
    EXPECT_EQ(actor->FolderName, u"chars\\hero\\");
    // The sensor watches the actor's collider objects: a contact on the leg reaches it.
    ASSERT_EQ(actor->GetColliderObjects().size(), 1u);
    zo::Node* leg = actor->GetColliderObjects()[0]->GetNode();
    program_->frameCount = 7;
    x::H<zo::Node> toucher(new zo::Node);
    toucher->SetNodeControl(new g::Actor);
    sensor->StateName.clear();
    EXPECT_TRUE(leg->Notify(g::ContactNotification(toucher.GetPtr())));
    EXPECT_TRUE(sensor->GetValue());

    // Still within its frame, the sensor lets the first transition begin once its start
    // time has passed; the walk is entered half a second later.
    for (int frame = 0; frame < 8; ++frame)
        room->Update();
    EXPECT_EQ(actor->GetCurrentState(), 1);
    auto* walk = static_cast<g::AnimationState*>(actor->States[1].GetPtr());
    EXPECT_EQ(actor->GetCurrentAnimationState(), walk);
    EXPECT_FALSE(actor->GetColliderObjects()[0]->GetNode()->GetCollider()->needResolve);
    EXPECT_EQ(actor->GetBlender()->FindChannel(u"Walk")->GetTargetWeight(), 1);
    // Read without an error or a warning.
    EXPECT_EQ(log.Text().find("^1"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("^3"), std::string::npos) << log.Text();
}

TEST_F(ActorFiles, ObjectFilesLoadTheirValuesAndRefuseChildrenOfTheWrongClass)
{
    x::H<g::Monster> monster = x::LoadObject<g::Monster>(u"chars\\monster.xml");
    ASSERT_TRUE(monster);
    EXPECT_EQ(monster->GetReactionText(), u"Scary");
    EXPECT_FALSE(monster->EarlyReaction);
    EXPECT_FLOAT_EQ(monster->FearIncrement, 0.25f);

    x::H<g::Bonus> bonus = x::LoadObject<g::Bonus>(u"chars\\bonus.xml");
    ASSERT_TRUE(bonus);
    bonus->Init();
    for (int frame = 0; frame < 4; ++frame)
        bonus->Update();
    EXPECT_EQ(bonus->GetCurrentState(), 0);

    x::H<g::SingleStateMachine> door = x::LoadObject<g::SingleStateMachine>(u"chars\\machine.xml");
    ASSERT_TRUE(door);
    door->Init();
    door->Update();
    door->Update();
    EXPECT_FLOAT_EQ(door->GetStateWeight(u"Open"), 0.5f);

    test::LogCapture log;
    x::H<g::Actor> wrong = x::LoadObject<g::Actor>(u"chars\\wrong_child.xml");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->States.size(), 1u);
    const std::string warning = "^3'LogicState' : expected, but 'AnimationTransition' found\n";
    ASSERT_GE(log.Text().size(), warning.size());
    EXPECT_EQ(log.Text().substr(log.Text().size() - warning.size()), warning) << log.Text();
}

TEST(ActorFixtures, PassXmlLint)
{
    for (const char* name : {"hero.xml", "monster.xml", "machine.xml", "bonus.xml", "wrong_child.xml"})
        EXPECT_EQ(test::RunXmlLint("--noout", FixturePath(name)), 0) << name;
}

} // namespace
