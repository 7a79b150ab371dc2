// The scene's registry of game objects: names found relative to a current path, the
// messages of registering and finding (with "/debuginfo" only), the keep-alive list,
// duplicates, nodes that change scenes, and references resolved by name.
#include "tests/game/objects/ObjectsFixture.h"

#include "base/xStr.h"
#include "game/objects/game_obj_registry.h"
#include "game/objects/game_object_reference.h"
#include "tests/support/LogCapture.h"

namespace {

using objtest::NodeWithObject;
using objtest::ObjectOf;

// registry_ is a plain pointer to the registry that scene_ holds, so whoever replaces scene_ must
// fetch it again, as the table test does for each case.
class Registry : public objtest::ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        scene_ = new zo::Scene;
        registry_ = g::GetGameObjRegistry(scene_.GetPtr());
        ASSERT_NE(registry_, nullptr);
    }
    void TearDown() override
    {
        // The scene goes before the base fixture is torn down, so its objects leave while the rest
        // of the set-up still stands.
        scene_ = nullptr;
        ObjectsTest::TearDown();
    }
    // Joining the scene's root is what registers the object; nothing here calls the registry
    // directly. The caller keeps the returned handle to reach the object later.
    x::H<zo::Node> Add(const std::u16string& maxName)
    {
        x::H<zo::Node> node = NodeWithObject(maxName);
        scene_->GetRoot()->AddChild(node.GetPtr());
        return node;
    }

    x::H<zo::Scene> scene_;
    g::GameObjRegistry* registry_ = nullptr;
};

TEST_F(Registry, NamesAreTriedInTheCurrentFolderThenInEachEnclosingOne)
{
    struct Case {
        const char16_t* why;
        const char16_t* pathFrom;   // the name whose folder becomes the current path
        std::vector<std::u16string> registered;
        const char16_t* name;
        const char16_t* found;      // the maxName of the object found, or null
        const char16_t* message;
    };
    const Case cases[] = {
        {u"first try", u"A\\B\\self", {u"A\\B\\X", u"A\\X", u"X"}, u"X", u"A\\B\\X",
         u"^2GameObjRegistry::FindGameObject() - Successfully name = A\\B\\X"},
        {u"second try", u"A\\B\\self", {u"A\\X", u"X"}, u"X", u"A\\X",
         u"^2GameObjRegistry::FindGameObject() - Successfully name = A\\X"},
        {u"third try", u"A\\B\\self", {u"X"}, u"X", u"X",
         u"^2GameObjRegistry::FindGameObject() - Successfully name = X"},
        {u"..\\ starts a folder higher", u"A\\B\\self", {u"A\\B\\X", u"A\\X"}, u"..\\X", u"A\\X",
         u"^2GameObjRegistry::FindGameObject() - Successfully name = A\\X"},
        {u"..\\ twice reaches the top", u"A\\B\\self", {u"A\\X", u"X"}, u"..\\..\\X", u"X",
         u"^2GameObjRegistry::FindGameObject() - Successfully name = X"},
        {u"..\\ above the top stays there", u"A\\self", {u"X"}, u"..\\..\\..\\X", u"X",
         u"^2GameObjRegistry::FindGameObject() - Successfully name = X"},
        {u"the name's own folders go like the path's", u"A\\self", {u"C\\X", u"A\\X"}, u"C\\X", u"A\\X",
         u"^2GameObjRegistry::FindGameObject() - Successfully name = A\\X"},
        {u"so its own folder is never tried alone", u"A\\self", {u"C\\X"}, u"C\\X", nullptr,
         u"^1GameObjRegistry::FindGameObject() - Object not found: X"},
        {u"no current path", u"self", {u"A\\X"}, u"A\\X", u"A\\X",
         u"^2GameObjRegistry::FindGameObject() - Successfully name = A\\X"},
        {u"case matters", u"A\\self", {u"a\\x"}, u"X", nullptr,
         u"^1GameObjRegistry::FindGameObject() - Object not found: X"},
        {u"the empty name", u"A\\self", {u"X"}, u"", nullptr,
         u"^1GameObjRegistry::FindGameObject() - Object not found: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.why));
        // A new scene for each case keeps names registered by one row from being found by the
        // next.
        scene_ = new zo::Scene;
        registry_ = g::GetGameObjRegistry(scene_.GetPtr());
        std::vector<x::H<zo::Node>> nodes;
        for (const std::u16string& name : c.registered)
            nodes.push_back(Add(name));
        // This must follow the registrations, because each of them sets the current path from its
        // own name.
        registry_->SetCurrentPath(c.pathFrom);
        // Empties the log of the registration messages, so that the search must account for
        // exactly one line below.
        TakeProgramLog();
        g::GameObject* found = registry_->FindGameObject(c.name);
        if (c.found) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(x::ToNarrow(found->GetNode()->maxName), x::ToNarrow(c.found));
        } else {
            EXPECT_EQ(found, nullptr);
        }
        EXPECT_EQ(TakeProgramLog(), (std::vector<std::u16string>{c.message}));
    }
}

TEST_F(Registry, TheCurrentPathIsTheNameUpToItsLastBackslash)
{
    // The last backslash itself belongs to the path, and a name without one gives an empty path,
    // which makes a search start at the top.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"A\\B\\C", u"A\\B\\"}, {u"A\\", u"A\\"}, {u"C", u""}, {u"", u""}, {u"\\C", u"\\"},
    };
    for (const auto& [name, path] : cases) {
        registry_->SetCurrentPath(name);
        EXPECT_EQ(registry_->GetCurrentPath(), path) << x::ToNarrow(name);
    }
}

TEST_F(Registry, RegistrationKeepsObjectsAliveAndReportsNamesThatCannotBeUsed)
{
    // Joining the scene registers under the node's maxName, the path taken from it.
    x::H<zo::Node> first = Add(u"Room\\Door");
    EXPECT_EQ(registry_->GetCurrentPath(), u"Room\\");
    EXPECT_EQ(TakeProgramLog(), (std::vector<std::u16string>{u"^2GameObjRegistry::RegisterGameObject-> Name = \"Room\\Door"}));

    // A node without a maxName: its object is kept alive without a name.
    x::H<zo::Node> unnamed = NodeWithObject(u"");
    // A weak handle watches the object without holding it, so it tells whether something else
    // keeps the object alive.
    x::WH<g::GameObject> nameless(ObjectOf(unnamed.GetPtr()));
    ObjectOf(unnamed.GetPtr())->Name = u"lamp";
    scene_->GetRoot()->AddChild(unnamed.GetPtr());
    EXPECT_EQ(TakeProgramLog(), (std::vector<std::u16string>{
                               u"^1GameObjRegistry::RegisterGameObject() - Game object \"lamp\" has no node or node has no name"}));
    // The node lets go of its object here. The handle is still set afterwards, so the registry's
    // list is what keeps the object.
    unnamed->SetNodeControl(nullptr);
    ASSERT_TRUE(nameless);
    EXPECT_EQ(registry_->CountKept(nameless.Get()), 1u);

    // An object without a node at all, registered by hand.
    x::H<g::GameObject> loose(new g::GameObject);
    loose->Name = u"loose";
    // Without a node there is no maxName to register under; the message falls back on the object's
    // own Name.
    registry_->RegisterGameObject(loose.GetPtr());
    EXPECT_EQ(TakeProgramLog(), (std::vector<std::u16string>{
                               u"^1GameObjRegistry::RegisterGameObject() - Game object \"loose\" has no node or node has no name"}));

    // A second object under the same maxName keeps no name; unregistering it leaves the
    // first one's entry alone, so the first stays findable.
    x::H<zo::Node> second = Add(u"Room\\Door");
    EXPECT_EQ(TakeProgramLog(), (std::vector<std::u16string>{u"^1GameObjRegistry::RegisterGameObject-> Name - \"Room\\Door\" not unique"}));
    EXPECT_EQ(registry_->FindGameObject(u"Room\\Door"), ObjectOf(first.GetPtr()));
    // Unregistering has to check whose entry the name is. Removing it by name alone would take
    // away the first door, which the search below must still find.
    registry_->UnregisterGameObject(ObjectOf(second.GetPtr()));
    EXPECT_EQ(registry_->CountKept(ObjectOf(second.GetPtr())), 0u);
    EXPECT_EQ(registry_->FindGameObject(u"Room\\Door"), ObjectOf(first.GetPtr()));

    // One object registered twice is listed twice and reported once; one unregistration
    // takes both entries and the name.
    TakeProgramLog();
    g::GameObject* door = ObjectOf(first.GetPtr());
    registry_->RegisterGameObject(door);
    // The name already belongs to this same object, so it is no duplicate and no message is
    // written.
    EXPECT_TRUE(TakeProgramLog().empty());
    EXPECT_EQ(registry_->CountKept(door), 2u);
    // Both list entries must go in one call: one left behind would keep alive an object that has
    // left the scene.
    registry_->UnregisterGameObject(door);
    EXPECT_EQ(registry_->CountKept(door), 0u);
    EXPECT_EQ(registry_->FindGameObject(u"Room\\Door"), nullptr);
}

TEST_F(Registry, ANodeMovedToAnotherSceneRegistersThereUnderItsNameOfThatTime)
{
    x::H<zo::Node> node = Add(u"Hall\\Lamp");
    g::GameObject* lamp = ObjectOf(node.GetPtr());
    x::H<zo::Scene> other(new zo::Scene);
    g::GameObjRegistry* there = g::GetGameObjRegistry(other.GetPtr());
    scene_->GetRoot()->RemoveChild(node.GetPtr());
    EXPECT_EQ(lamp->GetScene(), nullptr);
    EXPECT_EQ(registry_->CountKept(lamp), 0u);
    // The name changes while the node is in no scene. The new registry reads maxName on joining,
    // so it knows the lamp as Yard\Lamp and has no use for the old name.
    node->maxName = u"Yard\\Lamp";
    other->GetRoot()->AddChild(node.GetPtr());
    EXPECT_EQ(lamp->GetScene(), other.GetPtr());
    // The current path is still Hall\, so the search tries Hall\Hall\Lamp and then Hall\Lamp, the
    // very name the lamp had. Null shows that leaving the scene removed that entry.
    EXPECT_EQ(registry_->FindGameObject(u"Hall\\Lamp"), nullptr);
    EXPECT_EQ(there->FindGameObject(u"Yard\\Lamp"), lamp);
    EXPECT_EQ(there->CountKept(lamp), 1u);

    // A scene that dies first clears its objects' scene handles: they outlive it quietly.
    other->GetRoot()->RemoveChild(node.GetPtr());
    other->GetRoot()->AddChild(node.GetPtr());
    // The node is in the scene again when the last handle to the scene goes, so the object does
    // not leave by RemoveChild: its scene handle has to be cleared by the scene's end.
    other = nullptr;
    EXPECT_EQ(lamp->GetScene(), nullptr);
}

TEST_F(Registry, WithoutDebugInfoNothingIsWritten)
{
    // The three nodes below would each write a different message: a success, a duplicate and a
    // missing name. The two searches add a find and a failure.
    program_->debugInfo = false;
    test::LogCapture capture;
    TakeProgramLog();
    x::H<zo::Node> a = Add(u"A\\X");
    x::H<zo::Node> b = Add(u"A\\X");
    x::H<zo::Node> c = Add(u"");
    registry_->SetCurrentPath(u"A\\B\\C");
    // Found at the second try: A\B\X is not registered, A\X is.
    EXPECT_NE(registry_->FindGameObject(u"X"), nullptr);
    EXPECT_EQ(registry_->FindGameObject(u"Y"), nullptr);
    EXPECT_TRUE(TakeProgramLog().empty());
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
}

TEST_F(Registry, ANullFactoryGivesScenesTheEnginesEmptyRegistry)
{
    zo::SetGameObjectsFactory(nullptr);
    x::H<zo::Scene> plain(new zo::Scene);
    // The factory is global, so it is put back at once. The scene made in between keeps what it
    // was given when constructed; restoring the factory does not change it.
    zo::SetGameObjectsFactory(&g::NewGameObjRegistry);
    // The scene does have a registry, but not one of the game's kind, and g::GetGameObjRegistry
    // answers null for it. Code that uses that function must allow for this.
    ASSERT_NE(plain->GetGameObjRegistry(), nullptr);
    EXPECT_EQ(g::GetGameObjRegistry(plain.GetPtr()), nullptr);
    // Its objects join and leave it without a registry.
    x::H<zo::Node> node = NodeWithObject(u"A\\X");
    plain->GetRoot()->AddChild(node.GetPtr());
    EXPECT_EQ(ObjectOf(node.GetPtr())->GetScene(), plain.GetPtr());
    plain->GetRoot()->RemoveChild(node.GetPtr());
    EXPECT_TRUE(TakeProgramLog().empty());
    // Scenes made afterwards have the game's registry again.
    x::H<zo::Scene> again(new zo::Scene);
    EXPECT_NE(g::GetGameObjRegistry(again.GetPtr()), nullptr);
}

TEST_F(Registry, ReferencesResolveFromTheirOwnerNodeInTheCurrentScene)
{
    x::H<zo::Node> target = Add(u"Room\\Table\\Cue");
    x::H<zo::Node> other = Add(u"Room\\Lamp");
    x::H<zo::Node> owner(new zo::Node);
    owner->maxName = u"Room\\Table";
    // A reference takes its owner from loadingNode while it is being constructed, so the node is
    // set around that one line and cleared before the ownerless reference is made.
    zo::Node::loadingNode = owner.GetPtr();
    x::H<g::GameObjectReference> reference(new g::GameObjectReference);
    zo::Node::loadingNode = nullptr;
    x::H<g::GameObjectReference> ownerless(new g::GameObjectReference);
    EXPECT_EQ(reference->GetOwner(), owner.GetPtr());
    EXPECT_EQ(ownerless->GetOwner(), nullptr);

    reference->name = u"Cue";
    ownerless->name = u"Lamp";
    EXPECT_EQ(reference->Resolve(), nullptr);   // no current scene
    zo::Scene::current = scene_;
    EXPECT_EQ(reference->Resolve(), ObjectOf(target.GetPtr()));
    // The owner's whole name becomes the folder, closing backslash included, and not the folder
    // the owner lies in. Cue is therefore found at the first try as Room\Table\Cue.
    EXPECT_EQ(registry_->GetCurrentPath(), u"Room\\Table\\");
    EXPECT_EQ(ownerless->Resolve(), nullptr);   // from the top, "Lamp" alone
    ownerless->name = u"Room\\Lamp";
    EXPECT_EQ(ownerless->Resolve(), ObjectOf(other.GetPtr()));
}

} // namespace
